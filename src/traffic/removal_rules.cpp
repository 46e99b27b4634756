/*
 * Settles who stays when two aircraft claim the same stand, the same identity or overlapping
 * space. Live aircraft are judged against each other, and parked ones against live ones, by stand
 * number, callsign, address, registration or wingspan. What is already in the simulator goes
 * through gf_markForRemoval, while an aircraft not yet there is flagged for erasing, dropped from
 * the create queue or flagged to go once created. The rules share g_liveAircraft,
 * g_parkedAircraft, g_parkedCreateQueue and the stand list, whose numbers tie an aircraft to its
 * stand.
 */
#include "traffic/removal_rules.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "catalogue/aircraft_types.h"
#include "core/geo.h"
#include "core/main_window.h"
#include "core/week_slot.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "traffic/live_lifecycle.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

// Each rule that removes or refuses something says so in the log, when LOG is on.
template <typename... Args>
void lf_ruleLog(fmt::format_string<Args...> format, Args&&... args) {
    // The caller's arguments are evaluated even when LOG is off, so an expression passed in must
    // not change anything.
    if (core::LOG.value()) core::g_logger.logf(format, std::forward<Args>(args)...);
}

// A trailing underscore marks a ghost. The empty test comes first because back() on an empty view
// is undefined.
bool lf_isGhostCallsign(std::string_view callsign) { return !callsign.empty() && callsign.back() == '_'; }

// "AB12_" gives "AB12", and an unmarked callsign comes back as it is. The result points into the
// caller's characters and must not outlive them.
std::string_view lf_withoutGhostMark(std::string_view callsign) {
    return lf_isGhostCallsign(callsign) ? callsign.substr(0, callsign.size() - 1) : callsign;
}

std::string_view lf_groundWord(const SimAircraft& aircraft) { return aircraft.onGround ? "on ground" : "airborne"; }

// An aircraft that is new or already being removed does not count as holding the stand, so the
// rules built on this don't mark it a second time.
bool lf_parksAt(const SimAircraft& aircraft, std::uint32_t standId) {
    return aircraft.phase == PhaseAtStand && aircraft.state == StateInSim && aircraft.standId == standId;
}

// Wingspans of the two types against the distance from the wanted stand to the other.
bool lf_wingspansCollide(const airports::Stand& wanted, std::string_view typeA, std::string_view typeB,
                         const core::Position& other) {
    // Measured from the wanted stand, as the newcomer need not be there yet. Both spans have to be
    // in nautical miles to compare with the distance: 0.02 + 0.02 = 0.04 nm collides with an
    // aircraft 0.03 nm away and fits at 0.05 nm.
    const double span_nm = catalogue::gf_wingspanOf(typeA) + catalogue::gf_wingspanOf(typeB);
    return span_nm > core::gf_distanceNm({wanted.latitude, wanted.longitude}, other);
}

core::Position lf_standPosition(const ParkedAircraft& aircraft) { return {aircraft.standLat_deg, aircraft.standLon_deg}; }

// The parked aircraft's creation still waits in the queue: dropped from it. True then.
bool lf_dropQueuedParkedCreate(const ParkedAircraft& parked) {
    const auto it = std::find_if(g_parkedCreateQueue.begin(), g_parkedCreateQueue.end(),
                                 [&](const simlink::CreateRequest& r) { return r.id == parked.id; });
    // The request has left the queue and can't be taken back here, so callers keep the aircraft's
    // entry and set removeWhenCreated instead of erasing it.
    if (it == g_parkedCreateQueue.end()) return false;
    g_parkedCreateQueue.erase(it);
    return true;
}

// An address counts only when it is known, and an empty registration matches nothing; otherwise
// two aircraft without data would pass for the same one. The answer only chooses words for the
// log.
bool lf_sameAircraft(const ParkedAircraft& parked, const SimAircraft& live) {
    return (parked.addressKnown && parked.hexId == live.hexId) ||
           (!parked.registration.empty() && parked.registration == live.registration);
}

}  // namespace

// Gives the nearest unoccupied stand within the radius, or null. It does not mark the stand
// occupied, and the pointer goes into g_stands, so it holds only until that list is reloaded.
airports::Stand* lf_freeStandNear(const core::Position& position, double radius_nm) {
    airports::Stand* best = nullptr;
    // Starting at the radius, this one value is both the limit and the best so far. With a radius
    // of 0.05 nm and stands at 0.06, 0.04 and 0.03 nm, the first fails and the third wins. At
    // equal distance the later stand wins.
    double best_nm = radius_nm;
    for (airports::Stand& stand : airports::g_stands) {
        if (stand.occupied) continue;
        const double dist_nm = core::gf_distanceNm(position, {stand.latitude, stand.longitude});
        if (dist_nm <= best_nm) {
            best_nm = dist_nm;
            best = &stand;
        }
    }
    return best;
}

// Stand numbers start at 1 and 0 means no stand, so number 5 sits at index 4. The stand's own
// number is compared as well, which gives null rather than a wrong stand if the list is ever out
// of that order.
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

// Number 0 or an unknown number does nothing, so callers need not check first.
void lf_releaseStand(std::uint32_t number) {
    if (airports::Stand* stand = lf_standByNumber(number)) stand->occupied = false;
}

// Takes the callsign without the mark and looks for its ghost: "AB12" removes "AB12_". At most one
// ghost goes per call, and one already being removed is passed over.
void lf_removeGhost(std::string_view callsign) {
    const std::string ghost = std::string(callsign) + "_";
    const auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const SimAircraft& a) {
        return a.callsign == ghost && a.state != StateRemoving;
    });
    if (it == g_liveAircraft.end()) return;
    if (core::LOG.value()) {
        if (it->standId != 0)
            lf_ruleLog("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                lf_standName(it->standId), ghost, callsign);
        else
            lf_ruleLog("          {:8} is a ghost and will be removed, continue with {}", ghost, callsign);
    }
    g_ghostList.push_back(ghost);
    // A ghost still in StateNew is only flagged with erase; in other states it goes through
    // gf_markForRemoval. Neither branch erases from g_liveAircraft here.
    if (it->state != StateNew)
        gf_markForRemoval(*it);
    else
        it->erase = true;
}

// The counterpart of lf_removeGhost: asks whether the aircraft behind a ghost callsign is present.
// A callsign without the mark gives false, even if that aircraft exists.
bool lf_hasRealAircraft(std::string_view ghostCallsign) {
    if (!lf_isGhostCallsign(ghostCallsign)) return false;
    const std::string_view real = ghostCallsign.substr(0, ghostCallsign.size() - 1);
    return std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(),
                       [&](const SimAircraft& a) { return a.callsign == real && a.state != StateRemoving; });
}

// True means the address matched, not that something was removed: in states other than new and in
// the simulator the aircraft is left as it is.
bool lf_removeBlocked(std::uint32_t hexId, SimAircraft& aircraft) {
    if (aircraft.hexId != hexId) return false;
    if (aircraft.state == StateNew) {
        aircraft.erase = true;
        lf_ruleLog("{} will be removed from buffer while blocked", aircraft.callsign);
    } else if (aircraft.state == StateInSim) {
        lf_ruleLog("{} removed from simulator immediately while blocked", aircraft.callsign);
        gf_markForRemoval(aircraft);
    }
    return true;
}

// The result and refused are read together. False means no conflict, or one settled by removing
// the other aircraft; true with refused set means the newcomer doesn't get the stand. The same
// callsign gives true without a refusal. refused is only ever set, never cleared, so the caller
// must start it at false.
bool lf_resolveCallsignConflict(const airports::Stand& stand, const SimAircraft& newAircraft, SimAircraft& other,
                                bool& refused) {
    if (&other == &newAircraft || other.phase != PhaseAtStand || other.state != StateInSim ||
        other.standId != stand.number)
        return false;
    const std::string& name = stand.id;
    if (other.callsign == newAircraft.callsign) {
        lf_ruleLog("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", name,
                            other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return true;
    }
    if (other.callsign == newAircraft.callsign + "_") {
        lf_ruleLog("{:8}: {:8} ghost, replace by {}", name, other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return false;
    }
    if (newAircraft.callsign == other.callsign + "_") {
        lf_ruleLog("{:8}: {:8} ghost {} wants it, but don't do it ... ", name, other.callsign,
                            newAircraft.callsign);
        refused = true;
        return true;
    }
    // From here the callsigns are unrelated. A real aircraft displaces a ghost and a ghost never
    // displaces a real one; two ghosts or two real aircraft go on to the next test.
    const bool otherGhost = lf_isGhostCallsign(other.callsign);
    const bool newGhost = lf_isGhostCallsign(newAircraft.callsign);
    if (otherGhost && !newGhost) {
        lf_ruleLog("{:8}: {:8} ghost, replace by {}", name, other.callsign, newAircraft.callsign);
        gf_markForRemoval(other);
        return false;
    }
    if (newGhost && !otherGhost) {
        lf_ruleLog("{:8}: {:8} ghost {} wants it, refused ", name, other.callsign, newAircraft.callsign);
        refused = true;
        return true;
    }
    // Between equals, reportedAtStand decides: with it set the present aircraft keeps the stand,
    // without it the newcomer takes over.
    if (other.reportedAtStand) {
        lf_ruleLog("{:8}: {:8} other live {} wants it? {} ", name, other.callsign, newAircraft.callsign,
                            core::gf_recordLine(newAircraft));
        refused = true;
        return true;
    }
    lf_ruleLog("{:8}: {:8} removed because of new {}", name, other.callsign, newAircraft.callsign);
    gf_markForRemoval(other);
    return false;
}

// Tries address, then registration, then callsigns, and the first match removes the parked
// aircraft. Only one already in the simulator is considered; false leaves it untouched.
bool gf_replaceSameIdentity(const SimAircraft& live, ParkedAircraft& parked) {
    if (parked.state != StateInSim) return false;
    const std::string stand = lf_standName(parked.standId);
    if (parked.addressKnown && parked.hexId == live.hexId) {
        lf_ruleLog("{:8}: {:8} removed, new {} {} has same hexid", stand, parked.callsign, live.callsign,
                            lf_groundWord(live));
    } else if (!parked.registration.empty() && parked.registration == live.registration) {
        lf_ruleLog("{:8}: {:8} {} removed, new {} {} has same regcode {}", stand, parked.callsign,
                            core::gf_keyText(parked), live.callsign, lf_groundWord(live), live.registration);
    } else {
        // Without the mark, a live "AB12_" also replaces a parked "AB12".
        const std::string_view liveCallsign = lf_withoutGhostMark(live.callsign);
        const std::string_view liveCouple = live.coupleSecond;
        const auto matches = [&](std::string_view callsign) {
            // The empty test matters because lf_addLiveAircraft clears coupleSecond: two aircraft
            // without a coupled callsign would otherwise match on empty text. A parked "AB1"
            // coupled with "AB2" does match a live "AB2".
            return !callsign.empty() && (callsign == liveCallsign || callsign == liveCouple);
        };
        if (!matches(parked.callsign) && !matches(parked.coupleSecond)) return false;
        const bool same = parked.callsign == liveCallsign;
        lf_ruleLog("{:8}: {:8} \"{} {}\" removed, new {} {} \"{} {}\" has {} callsign {}", stand,
                            parked.callsign, parked.coupleFirst, parked.coupleSecond, live.callsign,
                            lf_groundWord(live), live.coupleFirst, live.coupleSecond, same ? "same" : "coupled",
                            liveCallsign);
    }
    gf_markForRemoval(parked);
    return true;
}

// Here the newcomer gives way: on a collision it is refused and the neighbour stays.
// lf_clearAdjacentLive makes the same test but removes the neighbour. refused is set only on a
// collision and otherwise keeps its value.
bool lf_checkAdjacentStand(const airports::Stand& wanted, std::uint32_t adjacentId, const SimAircraft& newAircraft,
                           const SimAircraft& other, bool& refused) {
    if (&other == &newAircraft || !lf_parksAt(other, adjacentId) || other.callsign == newAircraft.callsign)
        return false;
    const std::string adjacent = lf_standName(adjacentId);
    if (lf_wingspansCollide(wanted, newAircraft.model, other.model, other.position())) {
        lf_ruleLog("{:8}: {:8} at adjacent and colliding, {} blocks live {} parking", adjacent,
                            other.callsign, wanted.id, newAircraft.callsign);
        refused = true;
        return true;
    }
    lf_ruleLog("{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, is parking, but "
                        "wingspans fit",
                        adjacent, other.callsign, newAircraft.callsign, wanted.id);
    return false;
}

// An aircraft with the arriving one's callsign is left alone, as is the arriving one itself, which
// is in the same list.
void lf_clearAdjacentLive(const airports::Stand& wanted, std::uint32_t adjacentId, const SimAircraft& arriving,
                          SimAircraft& other) {
    if (&other == &arriving || !lf_parksAt(other, adjacentId) || other.callsign == arriving.callsign) return;
    const std::string adjacent = lf_standName(adjacentId);
    if (lf_wingspansCollide(wanted, arriving.model, other.model, other.position())) {
        lf_ruleLog("{:8}: {:8} removed by adjacent parking {} {}", adjacent, other.callsign,
                            arriving.callsign, wanted.id);
        gf_markForRemoval(other);
        return;
    }
    lf_ruleLog("{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, is parking, but "
                        "wingspans fit",
                        adjacent, other.callsign, arriving.callsign, wanted.id);
}

// Clears the stand itself whatever the sizes, and the adjacent stands only where the wingspans
// collide. Live aircraft are handled first, then parked ones.
void lf_clearStandForArrival(const airports::Stand& stand, const SimAircraft& arriving) {
    for (SimAircraft& other : g_liveAircraft) {
        if (&other == &arriving) continue;
        if (lf_parksAt(other, stand.number)) {
            lf_ruleLog("{:8}: {:8} removed {}", stand.id, other.callsign, arriving.callsign);
            gf_markForRemoval(other);
            continue;
        }
        for (const std::uint32_t adjacentId : stand.adjacentStands) lf_clearAdjacentLive(stand, adjacentId, arriving, other);
    }
    std::vector<std::uint32_t> dropped;  // erased after the walk
    for (ParkedAircraft& parked : g_parkedAircraft) {
        if (parked.state == StateRemoving) continue;
        if (parked.standId == stand.number) {
            // The state is tested first, so the queue is searched only for aircraft whose creation
            // was requested. True means the request is now gone from it.
            const bool queued = parked.state == StateCreateRequested && lf_dropQueuedParkedCreate(parked);
            lf_ruleLog("{:8}: {:8} {} makes place for{} {} {} {}", stand.id, parked.callsign,
                                queued ? "queued " : "", lf_sameAircraft(parked, arriving) ? " the same live version" : "",
                                arriving.callsign, core::gf_keyText(arriving), core::gf_logTimePrefix());
            // Three ways out: a request still queued takes its entry with it, an aircraft in the
            // simulator is marked for removal, and one in between is flagged to go as soon as it
            // has been created.
            if (queued)
                dropped.push_back(parked.id);
            else if (parked.state == StateInSim)
                gf_markForRemoval(parked);
            else
                parked.removeWhenCreated = true;
            continue;
        }
        const bool adjacent = std::find(stand.adjacentStands.begin(), stand.adjacentStands.end(), parked.standId) !=
                              stand.adjacentStands.end();
        if (adjacent && parked.state == StateInSim &&
            lf_wingspansCollide(stand, arriving.model, parked.model, lf_standPosition(parked))) {
            lf_ruleLog("{:8}: {:8} removed by adjacent parking {} at {}", lf_standName(parked.standId),
                                parked.callsign, arriving.callsign, stand.id);
            gf_markForRemoval(parked);
        }
    }
    // Erasing inside the loop above would invalidate its iterators, hence the ids. The stand's
    // occupied flag is not touched, unlike in lf_removeAllStaticParked, as the arriving aircraft
    // is to take the stand.
    std::erase_if(g_parkedAircraft, [&](const ParkedAircraft& a) {
        return std::find(dropped.begin(), dropped.end(), a.id) != dropped.end();
    });
}

bool gf_avoidLiveCollision(const SimAircraft& live, ParkedAircraft& parked) {
    if (parked.state != StateInSim) return false;
    // The sum of both sizes plus a tenth: 0.02 and 0.03 give 0.055 nm. The live aircraft's present
    // position counts in any phase, so one taxiing past a stand can clear it too.
    const double limit_nm = (live.size + parked.size) * 1.1;
    if (core::gf_distanceNm(live.position(), lf_standPosition(parked)) > limit_nm) return false;
    lf_ruleLog("{:8}: {:8} removed for collision avoidance with live {}", lf_standName(parked.standId),
                        parked.callsign, live.callsign);
    gf_markForRemoval(parked);
    return true;
}

// The window's text must equal a stand id exactly; empty or unknown text does nothing. At most one
// aircraft goes: a parked one in the simulator first, and a live one only when there is none.
void lf_clearReservedStand() {
    const std::string reserved = core::g_mainWindow.reservedStandText.get();
    if (reserved.empty()) return;
    const auto stand = std::find_if(airports::g_stands.begin(), airports::g_stands.end(),
                                    [&](const airports::Stand& s) { return s.id == reserved; });
    if (stand == airports::g_stands.end()) return;
    for (ParkedAircraft& parked : g_parkedAircraft) {
        if (parked.standId == stand->number && parked.state == StateInSim) {
            gf_markForRemoval(parked);
            return;
        }
    }
    for (SimAircraft& live : g_liveAircraft) {
        if (lf_parksAt(live, stand->number)) {
            gf_markForRemoval(live);
            return;
        }
    }
}

void lf_removeAllStaticParked() {
    std::vector<std::uint32_t> dropped;  // erased after the walk
    for (ParkedAircraft& parked : g_parkedAircraft) {
        if (parked.state == StateInSim) {
            gf_markForRemoval(parked);
        } else if (parked.state == StateCreateRequested) {
            if (lf_dropQueuedParkedCreate(parked)) {
                // No aircraft is coming to take this stand, so it has to be freed here; left
                // occupied, lf_freeStandNear would keep skipping it.
                lf_releaseStand(parked.standId);
                dropped.push_back(parked.id);
            } else {
                // The entry stays in g_parkedAircraft with its stand still occupied, because the
                // aircraft can still appear.
                parked.removeWhenCreated = true;
            }
        }
    }
    std::erase_if(g_parkedAircraft, [&](const ParkedAircraft& a) {
        return std::find(dropped.begin(), dropped.end(), a.id) != dropped.end();
    });
}

// Counts live aircraft standing at a stand in the simulator; those being removed are left out.
// With show false the window is not touched.
std::size_t gf_updateLiveCounter(bool show) {
    const auto count = static_cast<std::size_t>(std::count_if(
        g_liveAircraft.begin(), g_liveAircraft.end(),
        [](const SimAircraft& a) { return a.phase == PhaseAtStand && a.state == StateInSim; }));
    if (show) {
        const auto shown = static_cast<std::int32_t>(count);
        // exchange stores the new count and returns the old one, so the band is redrawn only when
        // the number has changed.
        if (core::g_mainWindow.parkedLive.exchange(shown) != shown) core::g_mainWindow.invalidateBand(core::kParkingBand);
    }
    return count;
}

}  // namespace traffic
