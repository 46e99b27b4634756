#include "traffic/parked_creation.h"
#include "traffic/sim_event_handling.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/week_slot.h"
#include "simlink/flight_plan.h"
#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kMinStaticCg_ft = 1.0;
constexpr double kMaxStaticCg_ft = 35.0;
constexpr double kMinStaticPitch_rad = -0.017453292519943295;  // -1°
constexpr double kMaxStaticPitch_rad = 0.04363323129985824;    // 2.5°
constexpr double kDefaultStaticPitch_rad = 0.012217304763960306;  // 0.7°
constexpr std::uint32_t kFirstLiveId = 10000;

template <typename List, typename Pred>
bool lf_eraseFirst(List& list, Pred pred) {
    const auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// A plan file that cannot be deleted is left behind: the simulator may hold it open.
void lf_deleteFlightPlan(std::uint32_t objectId) {
    const auto path = simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(objectId);
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) core::g_logger.logErrorf("{}: {}", path.string(), error.message());
}

// Created again (under a new callsign, or where the feed jumped to), the aircraft is a new object:
// it is created as its records then are, on the ground or in the air, and moves on from there;
// what it keeps is what belongs to the aircraft, not to the old object's motion. Created again
// climbing 165 ft above the runway, a departure removed on its take-off roll kept the old
// object's on-ground flag: it was put back on the runway in one frame (-37,953 ft/min), rolled
// from 1.5 to 159.5 kt within a second and lifted off a second time.
void lf_startAsANewObject(SimAircraft& aircraft) {
    const MotionState old = aircraft.motion;
    MotionState& fresh = aircraft.motion = MotionState{};
    fresh.fixedHeading_rad = old.fixedHeading_rad;
    fresh.staticCgHeight_ft = old.staticCgHeight_ft;
    fresh.staticPitch_rad = old.staticPitch_rad;
    fresh.towed = old.towed;
    fresh.topSpeedSinceStand_kt = old.topSpeedSinceStand_kt;
    fresh.feedSmoothing = old.feedSmoothing;
    aircraft.vehicle = GroundVehicle{};
    aircraft.onGround = false;  // set again at its creation when its first record is on the ground
    aircraft.curveCounter = 0;
}

void lf_liveRemovedBySim(SimAircraft& aircraft) {
    if (aircraft.state == StateLiveryChange) {
        lf_startAsANewObject(aircraft);
        aircraft.state = StateNew;
        aircraft.objectId = 0;
        aircraft.smallCounterA = 5;
        aircraft.smallCounterB = 4;
        aircraft.recreated = true;
        // Its own stand is free for it again: held, the stand look-up of its reconciliation
        // would pass it by and put the aircraft on a neighbouring stand or let it taxi.
        lf_releaseStand(aircraft.standId);
        aircraft.standId = 0;
        return;
    }
    if (aircraft.hasFlightPlan) lf_deleteFlightPlan(aircraft.objectId);
    lf_freeStandOnErase(aircraft);
    if (aircraft.state == StateInSim || aircraft.state == StateRemoving) ++g_trafficCounts.removed;
    const std::uint32_t objectId = aircraft.objectId;
    lf_eraseFirst(g_liveAircraft, [&](const SimAircraft& a) { return a.objectId == objectId; });
}

void lf_refusedBySim(std::uint32_t id) {
    try {
        if (id > kFirstLiveId) {
            SimAircraft* aircraft = lf_liveByHexId(id);
            if (aircraft == nullptr) return;
            // Erased first: a user error below must not leave it behind.
            const SimAircraft refused = *aircraft;
            lf_freeStandOnErase(refused);
            lf_eraseFirst(g_liveAircraft, [&](const SimAircraft& a) { return &a == aircraft; });
            lf_reportSimCreateFailure(refused);
        } else {
            ParkedAircraft* aircraft = lf_parkedById(id);
            if (aircraft == nullptr) return;
            const ParkedAircraft refused = *aircraft;
            lf_freeStandOnErase(refused);
            lf_eraseFirst(g_parkedAircraft, [&](const ParkedAircraft& a) { return &a == aircraft; });
            lf_reportSimCreateFailure(refused);
        }
    } catch (const nwk::UserErrorException& error) {
        // Too many refused liveries: the run ends in order, so the aircraft leave the simulator.
        core::g_mainWindow.showError(error.what());
        core::gf_requestExit(core::kExitSystemError, 0);
    }
}

void lf_applyRestingAttitude(SimAircraft& aircraft, double cg_ft, double pitch_rad) {
    if (cg_ft >= kMinStaticCg_ft && cg_ft <= kMaxStaticCg_ft)
        aircraft.motion.staticCgHeight_ft = cg_ft;
    else
        core::g_logger.logErrorf("{}: static CG {:.1F}ft wrong?", core::gf_recordLine(aircraft), cg_ft);
    aircraft.motion.staticPitch_rad =
        (pitch_rad <= kMinStaticPitch_rad || pitch_rad > kMaxStaticPitch_rad) ? kDefaultStaticPitch_rad : pitch_rad;
}

void lf_sendAllLightsToggle(std::uint32_t objectId) {
    std::lock_guard lock(simlink::g_simQueueMutex);
    if (simlink::g_simConnect == nullptr ||
        SimConnect_TransmitClientEvent(simlink::g_simConnect, objectId, simlink::kAllLightsToggle, 0,
                                       simlink::kGroupAi, 0) < 0)
        core::g_logger.logError("SimConnect gf_allLightsToggle fails");
}

// The lights of a take-off roll (NAV, BEACON, LANDING, TAXI, STROBES, LOGO, CABIN), as the
// roll's own set-up sends them.
constexpr std::array<std::uint32_t, 7> kTakeOffRollLights = {1, 1, 1, 1, 1, 1, 0};

// The aircraft's engines, lights, flaps and throttle, 2 s after it appeared: set up as it now
// moves, not as it was created. It has moved since its creation, on the ground or in the air,
// and may have begun a runway's roll: set up from its first record, a departure that began its
// roll meanwhile rolled with its landing lights off and its flaps up, and an arrival that had
// touched down had its spoilers taken in on the runway.
void lf_firstSetUp(SimAircraft& aircraft) {
    const std::uint32_t id = aircraft.objectId;
    const std::uint32_t category = aircraft.category;
    const MotionState& motion = aircraft.motion;
    const bool rotorcraft = category == core::Rotorcraft;
    std::array<std::uint32_t, 7> lights{};  // NAV, BEACON, LANDING, TAXI, STROBES, LOGO, CABIN
    if (aircraft.onGround) {
        const bool atStand = aircraft.phase == PhaseAtStand;
        if (!motion.landingRoll) simlink::gf_queueSpoilers(id, category, false);
        if (atStand)
            simlink::gf_queueEngineShutdown(id);
        else
            simlink::gf_queueEngineStart(id);
        lights = {atStand ? static_cast<std::uint32_t>(core::NAV_LIGHTS_WHILE_PARKED.value()) : 1u,
                  atStand ? 0u : 1u,
                  0u,
                  aircraft.phase == PhaseTaxi ? 1u : 0u,
                  0u,
                  1u,
                  1u};
        if (motion.takeOffRoll) lights = kTakeOffRollLights;
        // The roll's throttle is its steps'.
        if (!motion.takeOffRoll)
            simlink::gf_queueThrottle(id, aircraft.motion.lastThrottleStep, rotorcraft ? 4 : 0);
        simlink::gf_queueFlaps(id, category, aircraft.motion.lastFlapsStep,
                               aircraft.phase == PhaseTaxi || motion.takeOffRoll ? 1 : 0);
    } else {
        const bool low = aircraft.alt_ft <= 10000.0;
        simlink::gf_queueEngineStart(id);
        simlink::gf_queueSpoilers(id, category, false);
        lights = {1u, 1u, low ? 1u : 0u, 0u, 1u, low ? 1u : 0u,
                  aircraft.motion.heightAboveGround_ft >= 2000.0 ? 1u : 0u};
    }
    simlink::gf_queueLights(id, lights);
}

// Created on the ground, the aircraft stands where the simulator put it: on the ground the report
// gives, as high above it as the report says, until the simulator's answer about its centre of
// gravity comes. A first record in the air that the simulator finds on or under the ground (a
// helicopter's on-ground flag is slow to clear) is on the ground from the report, as the next
// in-range answer would find it. Moved from the report on at its record's altitude, an aircraft
// stood in the ground of a field at 356 ft for 0.2 s, then rose to it within a frame.
void lf_standWhereCreated(SimAircraft& aircraft, const simlink::SimEvent& event) {
    if (!aircraft.onGround && event.v2 < kMinStaticCg_ft && aircraft.motion.takeOffCounter <= 1) {
        lf_landed(aircraft);
        // Its nose turns onto the way it goes as it lifts off, as on the ground: created along
        // its record's track, a helicopter lifting off at 40 kt flew on 10° off its way.
        aircraft.motion.headingRate_rad = aircraft.angleStepDefault;
    }
    if (!aircraft.onGround) return;
    aircraft.motion.simGroundKnown = true;
    aircraft.alt_ft = event.v1 + std::max(event.v2, 0.0);
    aircraft.motion.heightAboveGround_ft = std::max(event.v2, 0.0);
    if (event.v2 >= kMinStaticCg_ft && event.v2 <= kMaxStaticCg_ft) aircraft.motion.staticCgHeight_ft = event.v2;
}

// The aircraft is in the simulator, and moved, from the simulator's report on: the light event
// waits its 2 s for the lights, engines and flaps alone. Moved only once that wait was over,
// every aircraft stood 2 s where it appeared, then was at its records' speed within a frame: a
// taxi from 0 to 30 kt, a take-off roll to 145 kt, a climb-out from level to 2,463 ft/min.
// It sets off on its next tick, from where it was created (creation_set_off.h).
void lf_inSimulatorFromItsReport(SimAircraft& aircraft) {
    aircraft.state = StateInSim;
    if (!aircraft.creationTick) aircraft.creationTick = g_trafficTickCount.load() - 1;
    if (aircraft.removeWhenCreated) gf_markForRemoval(aircraft);
}

}  // namespace

void lf_handleSimEvent(const simlink::SimEvent& event) {
    switch (event.kind) {
        case simlink::kLiveCreated: {
            SimAircraft* aircraft = lf_liveByHexId(event.id);
            if (aircraft == nullptr) return;
            if (aircraft->state == StateRemoving && aircraft->objectId == 0 && event.objectId >= 3) {
                // Marked for removal while its creation was on the way: without its object id
                // nothing was queued then, and the new object would stay in the simulator.
                aircraft->objectId = event.objectId;
                g_removeQueue.push_back(event.objectId);
                return;
            }
            liveAIAdded(*aircraft, event);
            if (aircraft->objectId != event.objectId) return;  // refused as invalid
            ++g_trafficCounts.created;
            g_lightEvents.push_back(event);
            g_lightEvents.back().counter = 0;
            lf_standWhereCreated(*aircraft, event);
            lf_inSimulatorFromItsReport(*aircraft);
            return;
        }
        case simlink::kParkedCreated:
            g_lightEvents.push_back(event);
            g_lightEvents.back().counter = 0;
            return;
        case simlink::kRemovedBySim:
            if (SimAircraft* aircraft = lf_liveByObjectId(event.objectId)) {
                lf_liveRemovedBySim(*aircraft);
            } else if (ParkedAircraft* parked = lf_parkedByObjectId(event.objectId)) {
                lf_freeStandOnErase(*parked);
                lf_eraseFirst(g_parkedAircraft, [&](const ParkedAircraft& a) { return &a == parked; });
            }
            return;
        case simlink::kInRange: {
            SimAircraft* aircraft = lf_liveByObjectId(event.objectId);
            if (aircraft == nullptr) return;
            if (event.id == 1 && !aircraft->onGround && aircraft->motion.takeOffCounter <= 1) lf_landed(*aircraft);
            aircraft->motion.heightAboveGround_ft = event.v2;
            aircraft->motion.simGroundKnown = true;
            if (aircraft->onGround || aircraft->motion.takeOffCounter >= 2)
                aircraft->alt_ft = event.v1 + aircraft->motion.staticCgHeight_ft;
            return;
        }
        case simlink::kRestingAttitude:
            if (SimAircraft* aircraft = lf_liveByObjectId(event.objectId)) {
                lf_applyRestingAttitude(*aircraft, event.v1, event.v2);
                aircraft->motion.restingAttitudeKnown = true;
            }
            return;
        case simlink::kCallsignBlocked:
            for (SimAircraft& aircraft : g_liveAircraft)
                if (lf_removeBlocked(event.id, aircraft)) break;
            return;
        case simlink::kCreateRefused: lf_refusedBySim(event.id); return;
        default: return;
    }
}

bool lf_setParkedInSim(simlink::SimEvent& entry, ParkedAircraft& aircraft) {
    if (aircraft.id != entry.id || aircraft.state != StateCreateRequested) return false;
    aircraft.state = StateInSim;
    aircraft.objectId = entry.objectId;
    entry.counter = kLightEventDone;
    lf_parkedSetUp(aircraft);
    if (core::LOG.value())
        core::g_logger.logf("{:8}: {:8} parked {}", core::gf_logTimePrefix(), aircraft.callsign,
                            lf_standName(aircraft.standId));
    if (aircraft.removeWhenCreated) gf_markForRemoval(aircraft);
    return true;
}

void gf_allLightsToggle(bool& finished, simlink::SimEvent& entry) {
    if (entry.counter < kLightWaitTicks) {
        ++entry.counter;
        if (entry.kind == simlink::kLiveCreated && (entry.counter == 50 || entry.counter == 100))
            lf_sendAllLightsToggle(entry.objectId);
        return;
    }
    // An entry is settled now, found or not: a stale entry would later match another aircraft.
    entry.counter = kLightEventDone;
    finished = true;
    if (entry.kind == simlink::kParkedCreated) {
        for (ParkedAircraft& aircraft : g_parkedAircraft)
            if (lf_setParkedInSim(entry, aircraft)) break;
        return;
    }
    SimAircraft* aircraft = lf_liveByHexId(entry.id);
    if (aircraft == nullptr || aircraft->objectId != entry.objectId || aircraft->state != StateInSim) return;
    lf_firstSetUp(*aircraft);
}

void lf_processSimEvents() {
    // Swapped out under the link's lock and handled without it: the link never waits for the drain.
    static std::vector<simlink::SimEvent> drained;
    drained.clear();
    {
        std::lock_guard lock(simlink::g_simEventMutex);
        drained.swap(simlink::g_simEvents);
    }
    for (const simlink::SimEvent& event : drained) lf_handleSimEvent(event);
    bool finished = false;
    for (simlink::SimEvent& entry : g_lightEvents) gf_allLightsToggle(finished, entry);
    if (finished) std::erase_if(g_lightEvents, [](const simlink::SimEvent& e) { return e.counter < 0; });
}

}  // namespace traffic
