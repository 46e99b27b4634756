// Identity and route changes of a live aircraft, tested before a record is applied.
#include "airports/park_airport.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/week_slot.h"
#include "traffic/motion.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

bool lf_isGhost(std::string_view callsign) { return !callsign.empty() && callsign.back() == '_'; }

// Only empty fields are filled, so a value set earlier outlives whatever later records say.
void lf_fillNew(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    if (aircraft.registration.empty()) aircraft.registration = record.registration;
    if (aircraft.callsign.empty()) aircraft.callsign = record.callsign;
    if (aircraft.origin.empty()) aircraft.origin = record.origin;
    if (aircraft.destination.empty()) aircraft.destination = record.destination;
}

// True when the route changed.
bool lf_routeChange(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    // Filling the gaps first makes a missing end equal to the record's, so the comparison below
    // does not take it for a route change.
    if (aircraft.origin.empty()) aircraft.origin = record.origin;
    if (aircraft.destination.empty()) aircraft.destination = record.destination;
    if (record.origin.empty() || record.destination.empty()) return false;
    // Both ends must differ: with A to B stored, a record of A to C leaves the route as it is.
    if (record.origin == aircraft.origin || record.destination == aircraft.destination) return false;
    // A flight out of the park airport whose record now names that airport as destination keeps
    // its stored route and is not recreated.
    const bool returnFlight =
        aircraft.origin == airports::g_parkAirportCode && record.destination == aircraft.origin;
    if (returnFlight) return false;
    aircraft.origin = record.origin;
    aircraft.destination = record.destination;
    if (aircraft.onGround && aircraft.phase != PhaseAtStand && aircraft.phase != PhaseToStand) {
        aircraft.setPhase(PhaseTaxi);
        // The present heading becomes the target, replacing one set under the old route.
        aircraft.motion.targetHeading_rad = aircraft.heading_rad;
    }
    return true;
}

// Out of the simulator under the old callsign, back under the new one.
void lf_prepareRecreation(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    if (core::LOG.value()) core::g_logger.logf("          {}", core::gf_recordLine(record));
    if (aircraft.phase != PhaseAtStand) {
        // A copy of the oldest sample, moved to the present position and due on the next tick,
        // goes to the front of the queue, ahead of the older track.
        TrackSample here = aircraft.oldest();
        here.lat_deg = aircraft.lat_deg;
        here.lon_deg = aircraft.lon_deg;
        here.alt_ft = aircraft.alt_ft;
        here.dueTick = lf_currentTick() + 1;
        aircraft.samples.push_front(here);
    } else if (aircraft.samples.size() >= 2) {
        core::g_logger.logf("{:8}: {} {} livery change stream.size: {} !", lf_standName(aircraft.standId),
                            aircraft.callsign, core::gf_logTimePrefix(), aircraft.samples.size());
    }
    aircraft.state = StateLiveryChange;
    aircraft.motion.fixedHeading_rad = aircraft.heading_rad;
    // Id 0 means no object is queried. The caller has already stored any new callsign, so the
    // parameter shows that one.
    if (g_queriedObjectId != 0 && g_queriedObjectId == aircraft.objectId) {
        core::CALLSIGN_2_OBJECTID.setValue(aircraft.callsign);
        core::gf_showTextParameter(core::CALLSIGN_2_OBJECTID);
    }
    g_removeQueue.push_back(aircraft.objectId);
}

}  // namespace

// False means the aircraft was queued for recreation or a ghost callsign, one ending in an
// underscore, was refused; true covers every other case, including changes ignored for now.
bool lf_checkIdentityChange(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    if (aircraft.motion.takeOffRoll || aircraft.motion.approach) return true;
    if (aircraft.state == StateNew) {
        lf_fillNew(record, aircraft);
        return true;
    }
    // Nothing is stored in these states, so a later record that still differs is compared afresh.
    if (aircraft.state != StateInSim || aircraft.phase == PhasePushBack || aircraft.phase == PhasePushedBack ||
        aircraft.phase == PhaseNew)
        return true;
    const bool routeChanged = lf_routeChange(record, aircraft);
    bool callsignChanged = false;
    // A record that gives the registration as callsign does not count as a change.
    if (!record.callsign.empty() && record.callsign != aircraft.callsign && record.callsign != aircraft.registration) {
        if (lf_isGhost(record.callsign) && lf_hasRealAircraft(record.callsign)) return false;
        aircraft.callsign = record.callsign;
        aircraft.coupleFirst = record.callsign;
        aircraft.coupleSecond.clear();
        callsignChanged = true;
        if (!lf_isGhost(record.callsign)) lf_removeGhost(record.callsign);
    }
    if (!routeChanged && !callsignChanged) return true;
    // With the parameter off, the new route and callsign stay stored but the simulator object is
    // kept.
    if (!core::GUID_CHANGES.value()) return true;
    lf_prepareRecreation(record, aircraft);
    return false;
}

}  // namespace traffic
