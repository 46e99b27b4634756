#include "traffic/parked_creation.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_tick.h"

#include <algorithm>

#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_registry.h"
#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/creation_set_off.h"
#include "traffic/feed_handover.h"
#include "traffic/ground_separation.h"
#include "traffic/ground_vehicle.h"
#include "traffic/live_lifecycle.h"
#include "traffic/parked_make_place.h"
#include "traffic/motion.h"
#include "traffic/parking_tick.h"
#include "traffic/sim_event_handling.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr float kWaitForSwapAbove_fps = 50.0F;
constexpr std::int32_t kCreationEveryTicks = 50;  // one creation goes out to the simulator at a time

// The pose sent is the last stage's (on the ground the vehicle that follows the motion), and
// so is the speed on the ground.
void lf_appendPosition(const SimAircraft& aircraft, std::int32_t tick) {
    const SentPose pose = lf_sentPose(aircraft);
    const double speed_kt = aircraft.vehicle.active ? lf_vehicleSpeed_kt(aircraft) : aircraft.airspeedToSend_kt;
    simlink::PositionUpdate update;
    update.block = {pose.lat_deg,      pose.lon_deg, aircraft.pitch_rad,
                    aircraft.bank_rad, pose.heading_rad, aircraft.alt_ft,
                    aircraft.verticalSpeedToSend_fps, speed_kt};
    update.objectId = aircraft.objectId;
    update.tick = tick;
    g_pendingPositions->push_back(update);
}

// The positions go to the link; when it is sending and the simulator runs slowly this
// tick's positions are dropped rather than waited for.
void lf_handOverPositions() {
    std::unique_lock lock(simlink::g_simQueueMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (simlink::g_frameRate.load() <= kWaitForSwapAbove_fps) {
            g_pendingPositions->clear();
            return;
        }
        lock.lock();
    }
    simlink::gf_swapPositionUpdates(g_pendingPositions);
}

void lf_releaseQueues(std::int32_t tick) {
    if (tick % 10 != 0) return;
    if (!g_removeQueue.empty()) {
        simlink::gf_queueRemoveObject(g_removeQueue.front());
        g_removeQueue.pop_front();
    }
    if (tick % kCreationEveryTicks != 0) return;
    if (!g_liveCreateQueue.empty()) {
        if (SimAircraft* aircraft = lf_liveByHexId(g_liveCreateQueue.front().id)) aircraft->creationTick = tick;
        g_liveCreateQueue.front().tick = tick;
        simlink::gf_queueCreateRequest(g_liveCreateQueue.front());
        g_liveCreateQueue.pop_front();
        return;
    }
    if (!g_parkedCreateQueue.empty()) {
        simlink::gf_queueCreateRequest(g_parkedCreateQueue.front());
        g_parkedCreateQueue.pop_front();
    }
    // The next static parked aircraft waits in the queue for the next 50th tick.
    if (g_parkedCreateQueue.empty() && !g_staticPositions.empty()) lf_fillStaticParking();
}

void lf_requestAircraftInRange() {
    if (simlink::g_simRequestsStopped.load()) return;
    std::lock_guard lock(simlink::g_simQueueMutex);
    if (simlink::g_simConnect == nullptr ||
        SimConnect_RequestDataOnSimObjectType(simlink::g_simConnect, simlink::kReqAircraftInRange,
                                              simlink::kDefInRange,
                                              static_cast<DWORD>(core::g_rtRangeMetres.load()),
                                              SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) < 0) {
        core::g_logger.logError("SimConnect request ac within range fails");
        simlink::gf_reportSimRequestError();
    }
}

// One tick of an aircraft in the simulator: its sample step when its oldest sample is due, then
// the per-tick motion and the ground vehicle that follows it.
void lf_moveOneTick(SimAircraft& aircraft, std::int32_t tick) {
    if (aircraft.samples.empty()) {
        gf_markForRemoval(aircraft);  // nothing left to follow
        return;
    }
    if (tick >= aircraft.oldest().dueTick) {
        lf_updateAircraft(aircraft, tick);
        aircraft.verticalSpeedToSend_fps = aircraft.motion.verticalSpeed_fpm / 60.0;
        aircraft.airspeedToSend_kt = lf_speedToSend(aircraft);
    }
    if (aircraft.state != StateInSim || aircraft.samples.empty()) return;
    if (!aircraft.oldest().stationary)
        lf_followCurve(aircraft);
    else
        lf_turnWhileStanding(aircraft);
    lf_driveGroundVehicle(aircraft);
    lf_makePlaceForOverrun(aircraft, tick);
}

// Reported by the simulator, the aircraft moves on from its creation: the ticks since the
// simulator showed it are made up before the first update goes out, so that the first update
// lies where the aircraft has got to from its creation pose at its records' pace. Moved from the
// report on, it stood where it appeared until the simulator's next poll of the aircraft in range
// reported it (0.1-0.24 s), then went on at its records' speed. False while its first update
// waits for the simulator's answer about its centre of gravity.
bool lf_setOffFromTheCreation(SimAircraft& aircraft, std::int32_t tick) {
    if (lf_waitsForItsRestingAttitude(aircraft)) return false;
    const std::optional<std::int32_t> setOff = lf_takeSetOffTick(aircraft, tick);
    if (!setOff) return true;
    lf_standOnItsGround(aircraft);
    lf_timeRecordsFromSetOff(aircraft, *setOff);
    // Created on the ground, the vehicle that drives it starts on its creation pose at its
    // record's speed (a roll rolls on at it).
    if (!aircraft.samples.empty() && !aircraft.oldest().airborne) lf_driveGroundVehicle(aircraft);
    for (std::int32_t t = *setOff; t < tick && aircraft.state == StateInSim; ++t) lf_moveOneTick(aircraft, t);
    return true;
}

// An aircraft whose first record is on the ground is created on the simulator's ground, as a
// static parked aircraft is: its records' altitude is the transponder's, not where it stands.
// Created at the record's 0 ft over a field at 356 ft, an aircraft stood in the ground until the
// simulator's first report of the ground under it, and then rose to it within a frame.
bool lf_createdOnItsGround(const SimAircraft& aircraft) {
    return !aircraft.samples.empty() && !aircraft.oldest().airborne;
}

// The tick a creation built now goes out to the simulator: the next release of the live
// creations after those queued before it.
std::int32_t lf_expectedCreationTick(std::int32_t tick) {
    const auto queued = static_cast<std::int32_t>(g_liveCreateQueue.size());
    return (tick / kCreationEveryTicks + 1 + queued) * kCreationEveryTicks;
}

}  // namespace

void lf_updateAllAi(std::int32_t tick) {
    bool anyErase = false;
    lf_noteRoomAhead(g_liveAircraft);
    for (SimAircraft& aircraft : g_liveAircraft) {
        if (aircraft.state == StateInSim) {
            if (lf_setOffFromTheCreation(aircraft, tick)) {
                if (aircraft.state == StateInSim) lf_moveOneTick(aircraft, tick);
                if (aircraft.state == StateInSim && !aircraft.samples.empty()) lf_appendPosition(aircraft, tick);
            }
        } else if (aircraft.state == StateNew) {
            lf_reconcileWithTraffic(aircraft, tick);
        }
        anyErase = anyErase || aircraft.erase;
    }
    if (anyErase) {
        std::erase_if(g_liveAircraft, [](const SimAircraft& a) {
            if (a.erase) lf_freeStandOnErase(a);
            return a.erase;
        });
    }
    lf_handOverPositions();
}

void lf_buildCreateRequest() {
    if (g_createHexIds.empty()) return;
    const std::uint32_t hexId = g_createHexIds.back();
    g_createHexIds.pop_back();
    SimAircraft* aircraft = lf_liveByHexId(hexId);
    if (aircraft == nullptr) return;
    lf_placeOnItsRecordsAt(*aircraft, lf_expectedCreationTick(g_trafficTickCount.load()));
    simlink::CreateRequest request;
    request.position.Latitude = aircraft->lat_deg;
    request.position.Longitude = aircraft->lon_deg;
    request.position.Altitude = aircraft->alt_ft;
    request.position.Pitch = aircraft->pitch_rad * core::kDegreesPerRadian;
    request.position.Bank = aircraft->bank_rad * core::kDegreesPerRadian;
    request.position.Heading = aircraft->heading_rad * core::kDegreesPerRadian;
    request.position.OnGround = lf_createdOnItsGround(*aircraft) ? 1 : 0;
    request.position.Airspeed = 0;
    request.tailNumber = aircraft->callsign;
    request.title = aircraft->liveryTitle;
    request.id = aircraft->hexId;
    g_liveCreateQueue.push_back(std::move(request));
}

void lf_trafficSimTick() {
    const std::int32_t tick = g_trafficTickCount.load();
    lf_matchHandedBatches();
    lf_processSimEvents();
    lf_serveParkedFetch();
    lf_updateAllAi(tick);
    lf_releaseQueues(tick);
    lf_endStaticParkingOnceHandedOver();
    lf_drainTrafficBuffer();
    lf_buildCreateRequest();
    if (tick % 20 == 0) lf_requestAircraftInRange();
    if (tick % 100 == 0) g_userState = simlink::gf_requestUserPosition();
    g_trafficTickCount.store(tick + 1);
}

}  // namespace traffic
