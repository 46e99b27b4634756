#include "traffic/removal_rules.h"

#include <algorithm>

#include "airports/stand_list.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "traffic/live_lifecycle.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

bool lf_isGhostCallsign(std::string_view callsign) { return !callsign.empty() && callsign.back() == '_'; }

}  // namespace

airports::Stand* lf_standByNumber(std::uint32_t number) {
    if (number == 0 || number > airports::g_stands.size()) return nullptr;
    airports::Stand& stand = airports::g_stands[number - 1];
    return stand.number == number ? &stand : nullptr;
}

std::string lf_standName(std::uint32_t number) {
    if (number == 0) return "sid==0?";
    const airports::Stand* stand = lf_standByNumber(number);
    return stand != nullptr ? stand->id : "unknown";
}

void lf_releaseStand(std::uint32_t number) {
    if (airports::Stand* stand = lf_standByNumber(number)) stand->occupied = false;
}

void lf_removeGhost(std::string_view callsign) {
    const std::string ghost = std::string(callsign) + "_";
    const auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const SimAircraft& a) {
        return a.callsign == ghost && a.state != StateRemoving;
    });
    if (it == g_liveAircraft.end()) return;
    if (core::LOG.value()) {
        if (it->standId != 0)
            core::g_logger.logf("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                lf_standName(it->standId), ghost, callsign);
        else
            core::g_logger.logf("          {:8} is a ghost and will be removed, continue with {}", ghost, callsign);
    }
    g_ghostList.push_back(ghost);
    if (it->state != StateNew)
        gf_markForRemoval(*it);
    else
        it->erase = true;
}

bool lf_hasRealAircraft(std::string_view ghostCallsign) {
    if (!lf_isGhostCallsign(ghostCallsign)) return false;
    const std::string_view real = ghostCallsign.substr(0, ghostCallsign.size() - 1);
    return std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(),
                       [&](const SimAircraft& a) { return a.callsign == real && a.state != StateRemoving; });
}

bool lf_removeBlocked(std::uint32_t hexId, SimAircraft& aircraft) {
    if (aircraft.hexId != hexId) return false;
    if (aircraft.state == StateNew) {
        aircraft.erase = true;
        core::g_logger.logf("{} will be removed from buffer while blocked", aircraft.callsign);
    } else if (aircraft.state == StateInSim) {
        core::g_logger.logf("{} removed from simulator immediately while blocked", aircraft.callsign);
        gf_markForRemoval(aircraft);
    }
    return true;
}

bool lf_resolveCallsignConflict(const airports::Stand& stand, const SimAircraft& newAircraft, SimAircraft& other,
                                bool& refused) {
    if (&other == &newAircraft || other.phase != PhaseAtStand || other.state != StateInSim ||
        other.standId != stand.number)
        return false;
    const std::string& name = stand.id;
    if (other.callsign == newAircraft.callsign) {
        core::g_logger.logf("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", name,
                            other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return true;
    }
    if (other.callsign == newAircraft.callsign + "_") {
        core::g_logger.logf("{:8}: {:8} ghost, replace by {}", name, other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return false;
    }
    if (newAircraft.callsign == other.callsign + "_") {
        core::g_logger.logf("{:8}: {:8} ghost {} wants it, but don't do it ... ", name, other.callsign,
                            newAircraft.callsign);
        refused = true;
        return true;
    }
    const bool otherGhost = lf_isGhostCallsign(other.callsign);
    const bool newGhost = lf_isGhostCallsign(newAircraft.callsign);
    if (otherGhost && !newGhost) {
        core::g_logger.logf("{:8}: {:8} ghost, replace by {}", name, other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return false;
    }
    if (newGhost && !otherGhost) {
        core::g_logger.logf("{:8}: {:8} ghost {} wants it, refused ", name, other.callsign, newAircraft.callsign);
        refused = true;
        return true;
    }
    if (other.reportedAtStand) {
        core::g_logger.logf("{:8}: {:8} other live {} wants it? {} ", name, other.callsign, newAircraft.callsign,
                            core::gf_recordLine(newAircraft));
        refused = true;
        return true;
    }
    core::g_logger.logf("{:8}: {:8} removed because of new {}", name, other.callsign, newAircraft.callsign);
    gf_markForRemoval(other);
    return false;
}

}  // namespace traffic
