#include "traffic/parked_creation.h"
#include "traffic/parking_state.h"
#include "traffic/stand_choice.h"
#include "traffic/stand_events.h"
#include "traffic/live_lifecycle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "catalogue/livery_matching.h"
#include "catalogue/model_fixes.h"
#include "core/errors.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/week_slot.h"
#include "simlink/flight_plan.h"
#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "traffic/creation_clearance.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kHoldUserSpeed_kt = 8.0;
constexpr double kHoldUserDistance_nm = 500.0 / core::kMetresPerNm;
constexpr double kUserGroundClearance_nm = 0.08099352051835854;  // 150 m
constexpr double kParkAirportReach_nm = 5.0;
constexpr double kStandMoveLimit_nm = 0.018898488120950324;  // 35 m
constexpr std::string_view kNoCallsign = "@@@@@@@@";
constexpr double kQueueAgainstTrack_rad = 90.0 * core::kRadiansPerDegree;  // the queue turns back

bool lf_endsWithUnderscore(std::string_view text) { return !text.empty() && text.back() == '_'; }

// Drops the oldest sample; the aircraft is tried again on the next tick.
void lf_dropOldest(SimAircraft& aircraft) { aircraft.samples.pop_front(); }

// Distance in feet from a line through `from` along course_rad to the point at dist_nm and
// bearing_rad from `from`.
double lf_offLine_ft(double dist_nm, double bearing_rad, double course_rad) {
    return std::fabs(dist_nm * std::sin(bearing_rad - course_rad)) * core::kFeetPerNm;
}

// Steps 6 and 7: aircraft that would appear in the user's way wait. True: wait this tick.
bool lf_holdForUser(SimAircraft& aircraft) {
    const TrackSample& s = aircraft.oldest();
    const core::Position user = gf_userPosition();
    const double toUser_nm = core::gf_distanceNm(s.position(), user);
    if (simlink::g_userOnGround.load()) {
        if (aircraft.held && g_userState.groundVelocity_kt > kHoldUserSpeed_kt) {
            lf_dropOldest(aircraft);
            return true;
        }
        if (aircraft.held && !s.airborne && (s.groundSpeed_kt > kHoldUserSpeed_kt || toUser_nm < kHoldUserDistance_nm)) {
            lf_dropOldest(aircraft);
            return true;
        }
        if (core::COLLISION_USER_GND.value() && !s.airborne && toUser_nm < kUserGroundClearance_nm) {
            lf_dropOldest(aircraft);
            return true;
        }
        return false;
    }
    if (!core::COLLISION_USER_AIR.value()) return false;
    if (!s.airborne) {
        if (aircraft.held) {
            lf_dropOldest(aircraft);
            return true;
        }
        const double bearing = core::gf_initialBearing(user, s.position());
        if (toUser_nm <= 1.5 && g_userState.altAboveGround_ft < 1000.0 &&
            lf_offLine_ft(toUser_nm, bearing, g_userState.heading_rad) <= 500.0) {
            aircraft.held = true;
            lf_dropOldest(aircraft);
            return true;
        }
        return false;
    }
    const double course = s.track_deg * core::kRadiansPerDegree;
    const double bearing = core::gf_initialBearing(user, s.position());
    if (toUser_nm <= 6.0 && std::fabs(s.alt_ft - g_userState.alt_ft) <= 3000.0 &&
        lf_offLine_ft(toUser_nm, bearing, course) <= 4000.0) {
        aircraft.held = true;
        lf_dropOldest(aircraft);
        return true;
    }
    return false;
}

// An arrival first seen shortly before its touchdown has air samples followed by ground
// samples. It appears in the air and lands as the feed shows it: dropping its air samples put
// a real one, first seen about 30 s before its touchdown, on the runway at 122 kt. (A departure
// seen on its roll: lf_isDepartureOnItsRoll.)
bool lf_isArrivalInTheAir(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (!samples.front().airborne) return false;
    bool landed = false;
    for (const TrackSample& s : samples) {
        if (landed && s.airborne) return false;
        landed = landed || !s.airborne;
    }
    return true;
}

// A departure first seen on its take-off roll has ground samples, the first at a roll's speed,
// followed by air samples. It appears on its roll and lifts off as its records do. The service's
// first answer is due on the regular answers' clock, 30 s after its records' time, by when a
// lift-off within those 30 s is queued too: dropped down to its air samples, a departure of the
// first answer seen 28 s before its lift-off beside the user's field was never shown.
bool lf_isDepartureOnItsRoll(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrackSample& first = samples.front();
    if (first.airborne || first.stationary || first.groundSpeed_kt < kTakeOffRollSpeed_kt) return false;
    // Its ground samples all before its air samples: none on the ground again.
    return std::is_partitioned(samples.begin(), samples.end(), [](const TrackSample& s) { return !s.airborne; });
}

std::size_t lf_countInState(std::uint32_t state) {
    return static_cast<std::size_t>(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                                  [&](const SimAircraft& a) { return a.state == state; }));
}

bool lf_isMissingCallsign(std::string_view callsign) { return callsign.empty() || callsign == kNoCallsign; }

std::optional<core::Position> lf_parkAirportPosition() {
    if (airports::g_parkAirportCode.empty()) return std::nullopt;
    const auto airport = airports::gf_findAirport(airports::g_parkAirportCode);
    if (!airport) return std::nullopt;
    return core::Position{airport->lat, airport->lon};
}

enum class StandOutcome { Taxi, Wait, Erase, Taken };

// Step 3 on the ground: the stand the aircraft stands at, if any.
StandOutcome lf_takeStand(SimAircraft& aircraft) {
    const auto parkAirport = lf_parkAirportPosition();
    if (airports::g_stands.empty() || !parkAirport ||
        core::gf_distanceNm(aircraft.oldest().position(), *parkAirport) > kParkAirportReach_nm)
        return StandOutcome::Taxi;
    const bool secondStationary = aircraft.samples.size() > 1 && aircraft.samples[1].stationary;
    core::Position at = aircraft.oldest().position();
    if (!aircraft.oldest().stationary) {
        if ((aircraft.samples.size() > 1 && aircraft.samples[1].groundSpeed_kt > 5.0) ||
            core::gf_distanceNm(aircraft.samples.back().position(), at) > kStandMoveLimit_nm)
            return StandOutcome::Taxi;
        at = aircraft.samples.back().position();
    }
    airports::Stand* stand = lf_standAtPosition(at, aircraft, kStandSearchRadius_nm, true);
    if (stand == nullptr) {
        if (secondStationary) {
            lf_dropOldest(aircraft);
            return StandOutcome::Wait;
        }
        return StandOutcome::Taxi;
    }
    const core::Position user = gf_userPosition();
    const std::string reserved = lf_reservedStand();
    if ((!reserved.empty() && reserved == stand->id) ||
        airports::gf_nearestStandName(user, simlink::g_userOnGround.load()) == stand->id)
        return StandOutcome::Erase;
    bool refused = false;
    for (SimAircraft& other : g_liveAircraft)
        if (lf_resolveCallsignConflict(*stand, aircraft, other, refused)) break;
    for (const std::uint32_t adjacentId : stand->adjacentStands)
        for (const SimAircraft& other : g_liveAircraft)
            if (!refused && lf_checkAdjacentStand(*stand, adjacentId, aircraft, other, refused)) break;
    if (refused) return StandOutcome::Erase;
    lf_clearStandForArrival(*stand, aircraft);  // static parked aircraft make place

    TrackSample first = aircraft.oldest();
    first.stationary = true;
    first.groundSpeed_kt = 0.0;
    first.lat_deg = stand->latitude;
    first.lon_deg = stand->longitude;
    first.track_deg = stand->heading * core::kDegreesPerRadian;
    aircraft.samples.clear();
    aircraft.samples.push_back(first);
    aircraft.standLat_deg = stand->latitude;
    aircraft.standLon_deg = stand->longitude;
    aircraft.standHeading_rad = stand->heading;
    aircraft.standId = stand->number;
    aircraft.cargoStand = stand->cargo;
    aircraft.setPhase(PhaseAtStand);
    stand->occupied = true;
    aircraft.arrivalTime = std::chrono::steady_clock::now().time_since_epoch().count();
    lf_updateCargoAttribute(aircraft);
    lf_recordRealOption(aircraft);
    lf_enforceStandLimit(true);
    return StandOutcome::Taken;
}

// Step 5: pitch from the vertical rate, as the motion code steers it.
double lf_initialPitch(const TrackSample& s) {
    if (!s.airborne) return 0.010471975511965976;  // 0.6°
    return lf_airPitch(s.verticalRate_fpm);  // the rule of the air step
}

double lf_wrap(double heading_rad) {
    heading_rad = std::fmod(heading_rad, core::kTwoPi);
    return heading_rad < 0.0 ? heading_rad + core::kTwoPi : heading_rad;
}

// The heading at creation away from a stand: the way the queue goes, from the first sample to
// the first one far enough away to tell a direction. Standing, the feed's positions scatter
// within its noise and tell none: its track does. Taken from the first two records, an
// aircraft waiting at the runway was created facing 065° for a take-off on 250°, turned
// where it stood while its records rolled away, and lifted off 39 s late.
// A moving aircraft's own track is believed over a queue that turns back within the look: a
// taxi whose records reversed at once a few seconds on was created facing the way they came
// back, and ran 8 s backwards to the turning point.
double lf_creationHeading_rad(const std::deque<TrackSample>& samples) {
    const TrackSample& s = samples.front();
    const double track_rad = s.track_deg * core::kRadiansPerDegree;
    if (!s.airborne && (s.stationary || s.groundSpeed_kt <= 0.0)) return track_rad;
    const auto beyond = lf_firstBeyondScatter(samples, s.position());
    if (!beyond) return track_rad;
    const double bearing_rad = core::gf_initialBearing(s.position(), *beyond);
    return std::fabs(core::gf_angleDifference(bearing_rad, track_rad)) <= kQueueAgainstTrack_rad ? bearing_rad : track_rad;
}

}  // namespace

std::string lf_unmatchedLine(const SimAircraft& aircraft) {
    std::string line = core::gf_keyText(aircraft);
    if (!aircraft.registration.empty()) line += " " + aircraft.registration;
    return line;
}

namespace {

// An arrival first seen on its landing roll (its first records fast on the ground, and slowing)
// rolls out as one that touched down: along the runway at the feed's speed, braking as an
// airliner does. Taken for a taxi, one created from the service's trail of records 6 s apart ran
// each record's leg at one speed and braked from 85 to 58 kt within a second. It has landed, as
// one that touched down: once slowed to a taxi it taxis no faster (not counted landed, the demo's
// KLM1366, its records back after an outage 390 m off on a taxiway, slowed to 20 kt at the
// runway's end and then taxied to them at 64 kt). Its runway is the line it is seen rolling
// along, refined once three of its roll's records are queued (with two queued, then the outage,
// the same KLM1366 had no runway to roll out along and was led straight at its record 94 m right
// of it 480 m on, 11° off the runway at 78 kt).
void lf_rollOutIfFirstSeenRolling(SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (samples.size() < 2) return;
    const TrackSample& first = samples[0];
    const TrackSample& next = samples[1];
    if (first.airborne || next.airborne || first.stationary || next.stationary) return;
    if (first.groundSpeed_kt < kTakeOffRollSpeed_kt || next.groundSpeed_kt >= first.groundSpeed_kt) return;
    aircraft.motion.landingRoll = true;
    aircraft.motion.landed = true;
    aircraft.motion.touchdownHeading_rad = aircraft.heading_rad;
    aircraft.motion.runwayPoint = aircraft.position();
    aircraft.motion.runwayHeading_rad = aircraft.heading_rad;
}

}  // namespace

// How many ticks before its first position is due an aircraft is prepared: 1 s when it stands;
// one that moves when its first position is due. It is moved from the simulator's report on, at
// its records' pace, so it is created where its records are when it appears: prepared 3 s ahead
// (for a wait of 2 s before it moved), a taxi created 2.5 s early stood where it appeared until
// its first record fell due, then set off at the record's 30 kt within a frame.
namespace {
std::int32_t lf_creationLead(const TrackSample& first) { return first.groundSpeed_kt == 0.0 ? 100 : 0; }
}  // namespace

void lf_reconcileWithTraffic(SimAircraft& aircraft, std::int32_t tick) {
    if (aircraft.samples.empty()) {
        aircraft.erase = true;
        return;
    }
    const TrackSample& s = aircraft.oldest();
    if (tick < s.dueTick - lf_creationLead(s)) return;
    if (aircraft.samples.size() == 1) {
        aircraft.erase = true;
        return;
    }
    if (lf_endsWithUnderscore(aircraft.callsign) &&
        std::find(g_ghostList.begin(), g_ghostList.end(), aircraft.callsign) != g_ghostList.end()) {
        aircraft.erase = true;
        return;
    }
    const bool anyAirborne = std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                                         [](const TrackSample& t) { return t.airborne; });
    const bool anyGround = std::any_of(aircraft.samples.begin(), aircraft.samples.end(),
                                       [](const TrackSample& t) { return !t.airborne; });
    if (anyAirborne && anyGround && !lf_isArrivalInTheAir(aircraft) && !lf_isDepartureOnItsRoll(aircraft)) {
        lf_dropOldest(aircraft);
        return;
    }
    if (lf_holdForUser(aircraft)) return;
    if (lf_waitForClearGround(aircraft, tick)) return;
    if (g_liveCreateQueue.size() > kMaxQueuedLiveCreates && aircraft.phase == PhaseNew) {
        lf_dropOldest(aircraft);
        return;
    }
    const std::int32_t maxLive = core::MAX_LIVE.value();
    if (maxLive != core::MAX_LIVE.defaultValue) {
        const std::size_t live = lf_countInState(StateInSim) + g_createHexIds.size() + g_liveCreateQueue.size();
        if (live >= static_cast<std::size_t>(maxLive) &&
            lf_removeFarthestLive(core::gf_distanceNm(aircraft.oldest().position(), gf_userPosition()))) {
            aircraft.erase = true;
            return;
        }
    }
    // An empty block text blocks nothing: an aircraft without callsign may still take its
    // registration as callsign below.
    if (const std::string blocked = core::BLOCK_CALLSIGN.value(); !blocked.empty() && aircraft.callsign == blocked) {
        aircraft.erase = true;
        return;
    }
    if (!aircraft.registration.empty()) {
        if (const auto entry = catalogue::gf_lookupRegistration(aircraft.registration)) {
            aircraft.airline = entry->airline;
            if (!entry->model.empty()) aircraft.model = entry->model;
            if (!entry->operatorCode.empty()) aircraft.airline = entry->operatorCode;
            aircraft.cargo = entry->cargo ? 1 : 0;
            if (lf_isMissingCallsign(aircraft.callsign)) aircraft.callsign = aircraft.registration;
        }
    }
    if (lf_isMissingCallsign(aircraft.callsign) || aircraft.callsign.size() > 8) {
        aircraft.erase = true;
        return;
    }
    if (aircraft.airline.empty() && !core::isIcaoFlightCallsign(aircraft)) aircraft.airline = "PVT";
    if (g_unmatchedList.contains(lf_unmatchedLine(aircraft))) {
        aircraft.erase = true;
        return;
    }
    if (lf_endsWithUnderscore(aircraft.callsign) && lf_hasRealAircraft(aircraft.callsign)) {
        aircraft.erase = true;
        return;
    }
    lf_reconcileRecord(aircraft);
}

namespace {

// Created in the air, an aircraft points along the feed's track where the feed has one: the
// bearing to the next record is the track midway along the leg, and swings with the records'
// scatter. A glider circling at 10°/s appeared 14° off the feed's track.
std::optional<double> lf_airborneCreationTrack_rad(const std::deque<TrackSample>& samples) {
    if (samples.size() < 2 || !samples[0].airborne || samples[1].position() == samples[0].position()) return std::nullopt;
    return lf_feedTrack_rad(samples[0].track_deg, core::gf_initialBearing(samples[0].position(), samples[1].position()));
}
}  // namespace

void lf_reconcileRecord(SimAircraft& aircraft) {
    auto& samples = aircraft.samples;
    if (samples.size() > 1 && samples[1].stationary) {
        samples[0].stationary = true;
        samples[0].groundSpeed_kt = 0.0;
        samples[1].groundSpeed_kt = 0.0;
        if (samples.size() > 2 && samples[2].stationary) samples[2].groundSpeed_kt = 0.0;
    } else {
        samples[0].stationary = false;
    }
    if (aircraft.phase == PhaseNew && (!lf_matchLivery(aircraft) || aircraft.liveryTitle.empty())) {
        g_unmatchedList.insert(lf_unmatchedLine(aircraft));
        ++g_trafficCounts.unmatched;
        return;
    }
    if (aircraft.oldest().airborne) {
        aircraft.setPhase(PhaseAirborne);
    } else {
        switch (lf_takeStand(aircraft)) {
            case StandOutcome::Taxi: aircraft.setPhase(PhaseTaxi); break;
            case StandOutcome::Wait: return;
            case StandOutcome::Erase: aircraft.erase = true; break;
            case StandOutcome::Taken: break;
        }
    }
    if (aircraft.erase) return;
    g_identityCheckList.push_back(aircraft.hexId);

    const TrackSample& s = aircraft.oldest();
    aircraft.lat_deg = s.lat_deg;
    aircraft.lon_deg = s.lon_deg;
    aircraft.pitch_rad = lf_initialPitch(s);
    aircraft.bank_rad = s.bank_rad.value_or(0.0);
    aircraft.alt_ft = s.alt_ft;
    aircraft.motion.pitchTarget_rad = aircraft.pitch_rad;
    aircraft.motion.bankTarget_rad = aircraft.bank_rad;
    aircraft.verticalSpeedToSend_fps = s.airborne ? s.verticalRate_fpm / 60.0 : 0.0;
    aircraft.airspeedToSend_kt = s.airborne ? lf_sentAirspeed_kt(s.airspeed_kt, s.groundSpeed_kt) : 0.0;

    double heading_rad = 0.0;
    if (aircraft.motion.fixedHeading_rad)
        heading_rad = *aircraft.motion.fixedHeading_rad;
    else if (aircraft.phase == PhaseAtStand)
        heading_rad = aircraft.standHeading_rad;
    else if (const auto track = lf_airborneCreationTrack_rad(samples))
        heading_rad = *track;
    else
        heading_rad = lf_creationHeading_rad(samples);
    aircraft.heading_rad = lf_wrap(heading_rad);
    aircraft.motion.targetHeading_rad = aircraft.heading_rad;
    if (s.airborne) aircraft.motion.headingRate_rad = 0.0;
    lf_rollOutIfFirstSeenRolling(aircraft);

    aircraft.state = StateCreateRequested;
    aircraft.held = false;
    g_createHexIds.push_back(aircraft.hexId);
    if (!lf_endsWithUnderscore(aircraft.callsign)) lf_removeGhost(aircraft.callsign);
}

bool lf_matchLivery(SimAircraft& aircraft) {
    if (!aircraft.liveryTitle.empty()) return true;
    bool fromMemory = false;
    if (const auto it = g_liveryMemory.find(aircraft.hexId); it != g_liveryMemory.end()) {
        const auto& refused = catalogue::g_uncreatableTitles;
        if (std::find(refused.begin(), refused.end(), it->second) != refused.end()) {
            g_liveryMemory.erase(it);
        } else {
            aircraft.liveryTitle = it->second;
            fromMemory = true;
        }
    }
    if (!fromMemory) {
        catalogue::gf_matchLivery(aircraft);
        if (aircraft.liveryTitle.empty()) return false;
        g_liveryMemory[aircraft.hexId] = aircraft.liveryTitle;
    }
    if (fromMemory && core::LOG.value() && !aircraft.recreated)
        core::g_logger.logf("          {} =c= {}", core::gf_recordLine(aircraft), aircraft.liveryTitle);
    return true;
}

void liveAIAdded(SimAircraft& aircraft, const simlink::SimEvent& event) {
    if (event.objectId < 3) {
        core::g_logger.logErrorf("{} objectId in liveAIAdded {}", aircraft.callsign, event.objectId);
        return;
    }
    aircraft.objectId = event.objectId;
    aircraft.motion.heightAboveGround_ft = event.v2;
    if (!aircraft.samples.empty() && !aircraft.oldest().airborne) {
        aircraft.onGround = true;
        simlink::gf_queueGear(aircraft.objectId, aircraft.category, true);
        aircraft.motion.climbStep_ft = 0.0;
        aircraft.motion.climbTarget_ft = 0.0;
        if (aircraft.phase == PhaseAtStand) {
            aircraft.parkedSince = core::gf_currentWeekSlot().packed();
            if (core::LOG.value() && !aircraft.recreated)
                core::g_logger.logf("{:8}: {:8} parks {}", core::gf_logTimePrefix(), aircraft.callsign,
                                    lf_standName(aircraft.standId));
            std::erase_if(g_staticPositions,
                          [&](const StaticPosition& p) { return p.standId == aircraft.standId; });
        }
        aircraft.recreated = false;
        aircraft.motion.takeOffCounter = 1;
    }
    lf_setFlightPlan(aircraft);
    std::lock_guard lock(simlink::g_simQueueMutex);
    if (simlink::g_simConnect == nullptr ||
        SimConnect_RequestDataOnSimObject(simlink::g_simConnect, simlink::kReqRestingAttitude,
                                          simlink::kDefRestingAttitude, aircraft.objectId,
                                          SIMCONNECT_PERIOD_ONCE) < 0) {
        core::g_logger.logError("SimConnect request StaticCG fails");
        simlink::gf_reportSimRequestError();
    }
}

void lf_setFlightPlan(SimAircraft& aircraft) {
    if (aircraft.origin.empty() || aircraft.destination.empty()) return;
    const std::filesystem::path path =
        simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(aircraft.objectId);
    bool ok = simlink::gf_writeFlightPlan(path, aircraft) == 1;
    aircraft.hasFlightPlan = ok;
    if (ok) ++g_trafficCounts.flightPlans;
    if (ok && core::MSFS_2020.value()) {
        std::lock_guard lock(simlink::g_simQueueMutex);
        ok = simlink::g_simConnect != nullptr &&
             SimConnect_AISetAircraftFlightPlan(simlink::g_simConnect, aircraft.objectId, path.string().c_str(),
                                                simlink::kReqFlightPlan) >= 0;
    }
    if (!ok) core::g_mainWindow.setStatusLine(core::gf_keyPairText(aircraft) + " creating a flight plan failed !", true);
}

namespace {

void lf_forgetQueriedObject(std::uint32_t objectId) {
    if (objectId == 0 || objectId != g_queriedObjectId) return;
    g_queriedObjectId = 0;
    core::g_mainWindow.callsignQueryText.set("");
    if (!core::CALLSIGN_2_OBJECTID.value().empty()) {
        core::CALLSIGN_2_OBJECTID.setValue("");
        core::gf_showTextParameter(core::CALLSIGN_2_OBJECTID);
    }
}

template <typename Aircraft>
void lf_markForRemoval(Aircraft& aircraft) {
    // A second mark would queue the same object twice.
    if (aircraft.state == StateRemoving) return;
    lf_releaseStand(aircraft.standId);
    aircraft.state = StateRemoving;
    lf_forgetQueriedObject(aircraft.objectId);
    if (aircraft.objectId != 0)
        g_removeQueue.push_back(aircraft.objectId);
    else
        core::g_logger.logErrorf("removing act {} with objectId=0 ?", core::gf_recordLine(aircraft));
}

}  // namespace

void gf_markForRemoval(SimAircraft& aircraft) { lf_markForRemoval(aircraft); }
void gf_markForRemoval(ParkedAircraft& aircraft) { lf_markForRemoval(aircraft); }

void lf_freeStandOnErase(const SimAircraft& aircraft) {
    if (aircraft.state != StateRemoving) lf_releaseStand(aircraft.standId);
}
void lf_freeStandOnErase(const ParkedAircraft& aircraft) {
    if (aircraft.state != StateRemoving) lf_releaseStand(aircraft.standId);
}

bool gf_dropPendingLiveCreates(std::string_view callsign) {
    bool dropped = false;
    std::deque<simlink::CreateRequest> kept;
    for (auto& request : g_liveCreateQueue) {
        if (request.tailNumber != callsign) {
            kept.push_back(std::move(request));
            continue;
        }
        dropped = true;
        // Erased at the end of the next walk over the list, never inside a walk.
        if (SimAircraft* aircraft = lf_liveByHexId(request.id)) aircraft->erase = true;
    }
    g_liveCreateQueue.swap(kept);
    return dropped;
}

void lf_reportSimCreateFailure(const core::InjectedAircraft& aircraft) {
    core::g_mainWindow.setStatusLine(
        fmt::format("{} \"{}\" could not be created by your Sim!", aircraft.callsign, aircraft.liveryTitle), true);
    catalogue::g_uncreatableTitles.push_back(aircraft.liveryTitle);
    {
        std::lock_guard lock(catalogue::g_simCreateFailuresMutex);
        catalogue::g_simCreateFailures.push_back(aircraft.model + " " + aircraft.airline);
    }
    ++g_trafficCounts.refused;
    if (catalogue::g_uncreatableTitles.size() >= 20) {
        const std::string text = fmt::format("there are too many liveries that could not be created by {}!", "MSFS");
        core::g_logger.log(fmt::format("\n{}Error 81, {}\n", "===> ", text));
        throw nwk::UserErrorException(81, fmt::format("{}, see Log.txt", text));
    }
}

bool lf_removeFarthestLive(double dist_nm) {
    const core::Position user = gf_userPosition();
    SimAircraft* farthest = nullptr;
    double best_nm = dist_nm;
    for (SimAircraft& aircraft : g_liveAircraft) {
        if (aircraft.state != StateInSim) continue;
        const double d_nm = core::gf_distanceNm(aircraft.position(), user);
        if (d_nm > best_nm + 0.1) {
            best_nm = d_nm;
            farthest = &aircraft;
        }
    }
    if (farthest == nullptr) return true;
    gf_markForRemoval(*farthest);
    return false;
}

}  // namespace traffic
