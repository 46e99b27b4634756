// What the motion steps share: the clock, removal, the curve cut, heights, the client events
// they send, and the prolonging of a track when the feed falls silent.
#include <algorithm>
#include <cmath>
#include <optional>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/aircraft_category.h"
#include "core/geo.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kRangeEdgeMargin_nm = 0.5;
constexpr std::int32_t kGroundProlongTicks = 300;
constexpr std::int32_t kAirProlongTicks = 800;
constexpr std::int32_t kPushedBackProlongTicks = 30000;
constexpr std::int32_t kStandProlongTicks = 60480000;  // a week
constexpr double kMinObjectId = 3;
constexpr double kOwnAirportReach_nm = 10.0;  // an airport's elevation holds around its runways
constexpr double kTaxiOnAbove_kt = 5.0;        // slower, a taxi that stops at its last record
constexpr std::int32_t kTaxiOnUntilCounter = 10;  // one prolonged sample: some 3 s
constexpr double kSilentTaxi_kt = kTaxiCornerPace_kt;  // a taxi whose records stop goes on no faster
constexpr double kTaxiRunOn_s = 3.0;     // the run-on of a taxi whose records stop
constexpr std::size_t kScatterLookAhead = 6;                    // samples: 12 s at the service's cadence

bool lf_hasObject(const SimAircraft& aircraft) { return aircraft.objectId >= kMinObjectId; }

bool lf_categoryOff(std::uint32_t category) {
    switch (category) {
        case core::Light: return !core::LIGHT_AIRCRAFT.value();
        case core::HighPerf: return !core::HIGH_PERF_AIRCRAFT.value();
        case core::Rotorcraft: return !core::HELICOPTERS.value();
        default: return false;
    }
}

bool lf_userKnown() { return g_userState.lat_deg != 0.0 || g_userState.lon_deg != 0.0; }

// The curve counter at the start of a silent stretch; false removes the aircraft.
bool lf_startProlonging(SimAircraft& aircraft) {
    if (lf_categoryOff(aircraft.category)) return false;
    if (aircraft.onGround) {
        aircraft.curveCounter = aircraft.phase == PhaseAtStand || aircraft.phase == PhasePushedBack ? 1 : 10;
        return true;
    }
    if (lf_userKnown()) {
        const double toUser_nm = core::gf_distanceNm(aircraft.position(), gf_userPosition());
        if (toUser_nm >= core::g_rtRangeNm.load() - kRangeEdgeMargin_nm) return false;
    }
    aircraft.curveCounter = 8;
    return true;
}

// A taxi whose records stop goes on along its course for the first few seconds of the silence,
// as a taxiing airliner does, before it is held where it got to; no faster than an ordinary taxi,
// for the records that come back may lie anywhere, and the way it ran on is way to come back. Stopped
// at once, a departure taxiing at 9 kt whose next record came 35 s later rolling down the runway
// stood still, then crawled after it and lifted off 13 s late. Run on at its 30 kt, a taxi whose
// records stopped for 40 s stopped 220 m past its last record and came back across the grass.
// Three seconds of it: run on for 9 s, a departure whose records stopped 31 m before the runway
// crossed it and held 39 m beyond its centre line, off the runway its records came back rolling
// down 42 s later.
bool lf_taxisOnInSilence(const SimAircraft& aircraft, const TrackSample& last) {
    return aircraft.phase == PhaseTaxi && !last.stationary && last.groundSpeed_kt >= kTaxiOnAbove_kt &&
           aircraft.curveCounter >= kTaxiOnUntilCounter;
}

// Past its last record an aircraft in the air (not on an approach) flies on as it was flying:
// the record's speed and the vertical speed it flies are kept. Slowed by 5 % a prolonged sample
// and held at the last record's altitude, real climb-outs pitched from 11.8° to 3° within a
// second at their last record, lost 11-16 kt within a second and turned their climb into a
// descent of 1,180 ft/min.
void lf_flyOnAsItFlies(const SimAircraft& aircraft, TrackSample& s, double seconds) {
    s.verticalRate_fpm = aircraft.motion.verticalSpeed_fpm;
    s.alt_ft = aircraft.alt_ft + s.verticalRate_fpm * seconds / 60.0;
}

// The copy of the oldest sample, moved ahead as the aircraft would go on.
TrackSample lf_prolongedSample(SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    TrackSample s = aircraft.oldest();
    const bool atStand = aircraft.phase == PhaseAtStand;
    double seconds = 8.0;
    std::int32_t ticks = kAirProlongTicks;
    if (aircraft.phase == PhasePushedBack) {
        ticks = kPushedBackProlongTicks;
    } else if (atStand) {
        ticks = kStandProlongTicks;
    } else if (aircraft.onGround) {
        seconds = kTaxiRunOn_s;
        ticks = kGroundProlongTicks;
    }
    if (aircraft.phase == PhasePushedBack || atStand) aircraft.reportedAtStand = false;
    // An aircraft standing at its stand gets no new records for hours: the stand stays occupied
    // while it stands there, or the next arrival would be given the same stand.
    if (aircraft.phase == PhasePushedBack) lf_releaseStand(aircraft.standId);
    s.dueTick = std::max(s.dueTick, lf_currentTick()) + ticks;
    if (atStand || s.stationary) {
        s.groundSpeed_kt = atStand ? 0.0 : s.groundSpeed_kt;
        return s;
    }
    std::optional<double> runOn_kts;  // how far it runs on, when not at its new speed
    if (aircraft.onGround) {
        if (lf_silentOnADeparturesRoll(aircraft, s)) {
            lf_rollOnPastItsRecords(aircraft, s, seconds);
        } else if (const std::optional<RunOn> rollOut = lf_rollOutInSilence(aircraft, s, seconds)) {
            s.groundSpeed_kt = rollOut->speed_kt;
            runOn_kts = rollOut->travel_kts;
        } else if (motion.landingRoll) {
            s.groundSpeed_kt = lf_rollOnInSilence_kt(s.groundSpeed_kt, seconds);
        } else if (!lf_taxisOnInSilence(aircraft, s) || lf_silentWhereItsRecordsTurn(aircraft, s)) {
            s.groundSpeed_kt = 0.0;
            s.stationary = true;
            return s;
        } else {
            s.groundSpeed_kt = std::min(s.groundSpeed_kt, kSilentTaxi_kt);
        }
    } else if (motion.approach) {
        s.groundSpeed_kt = lf_prolongAir(s.groundSpeed_kt, motion.approach);
        s.alt_ft -= 10.005 * seconds;
        s.verticalRate_fpm = -667.0;
    } else {
        lf_flyOnAsItFlies(aircraft, s, seconds);
    }
    const double dist_ft = runOn_kts.value_or(s.groundSpeed_kt * seconds) * core::kFeetPerNm / 3600.0;
    const core::Position ahead = core::gf_destinationPoint(s.position(), aircraft.heading_rad, dist_ft);
    s.lat_deg = ahead.lat_deg;
    s.lon_deg = lf_wrapLongitude(ahead.lon_deg);
    s.stationary = false;
    return s;
}

}  // namespace

// The run-on of a taxi whose records fell silent ends in a hold (the sample prolonged after it
// stands where it ends), and the taxi covers no more than the silence's reach, the run-on at an
// ordinary taxi's pace (23 m), before it stands: the vehicle that drives it on the ground brakes
// to stop at the run-on's end, or as far beyond it as a slower run-on falls short of that reach.
// Seen only once the motion got there and stood, the stop came too late for the vehicle's
// braking: a departure taxiing at 15 kt whose records stopped 31 m before the runway ran on to
// 8 m before its centre line, and the vehicle stopped 19 m past it, across the centre line, from
// where it turned onto the runway 60 m off its way when its records came back rolling. A slower
// taxi's vehicle still rolls out beyond its run-on's end: braked to stop there, a departure at
// 9 kt whose records came back rolling 5 s into the hold set off 9 m short of where it had
// stood, and trailed them by 30 m.
std::optional<double> lf_runOnsRollOut_m(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (!aircraft.onGround || aircraft.phase != PhaseTaxi || motion.takeOffRoll || motion.landingRoll ||
        aircraft.curveCounter <= 0 || aircraft.curveCounter - 1 >= kTaxiOnUntilCounter || aircraft.samples.empty() ||
        aircraft.samples.back().stationary || lf_runsOnAsADeparturesRoll(aircraft))
        return std::nullopt;
    const double short_kt = std::max(0.0, kSilentTaxi_kt - aircraft.samples.back().groundSpeed_kt);
    return short_kt * kTaxiRunOn_s * core::kMetresPerNm / 3600.0;
}

double lf_taxiRunOnPastItsRecord_m(const TrackSample& last) {
    if (last.stationary || last.groundSpeed_kt < kTaxiOnAbove_kt) return 0.0;
    return std::min(last.groundSpeed_kt, kSilentTaxi_kt) * kTaxiRunOn_s * core::kMetresPerNm / 3600.0;
}

std::int32_t lf_currentTick() { return g_trafficTickCount.load(); }

void lf_removeAircraft(SimAircraft& aircraft) {
    if (aircraft.state == StateNew)
        aircraft.erase = true;
    else if (aircraft.state != StateRemoving)
        gf_markForRemoval(aircraft);
}

void lf_widenSlack(SimAircraft& aircraft) {
    aircraft.motion.slackEarly = kCutSlackEarly;
    aircraft.motion.slackLate = aircraft.motion.takeOffRoll ? kCutSlackLateInRoll : kCutSlackLate;
}

void lf_startCurve(SimAircraft& aircraft, const core::GroundCurve& curve, std::int32_t ticks) {
    MotionState& motion = aircraft.motion;
    motion.curve = curve;
    motion.curveParam = 0.0;
    motion.curveStep = 1.0 / std::max(ticks, kMinLegTicks);
    motion.curvePace_m = lf_curveLength_m(curve) / std::max(ticks, kMinLegTicks);
    motion.curveBrake_m = 0.0;
    motion.curveEndPace_m = 0.0;
    motion.curveRunning = true;
    motion.smoothStop = false;
    motion.curveOntoTheRunway = false;
}

void lf_cutCurve(SimAircraft& aircraft) {
    aircraft.motion.curveRunning = false;
    lf_widenSlack(aircraft);
    auto& samples = aircraft.samples;
    if (samples.empty()) return;
    if (!aircraft.onGround) {
        samples.front().dueTick = lf_currentTick() + 1;
        return;
    }
    // The end of the turn stays its target, so that what is left of the turn is flown as a turn.
    lf_planAgainFromHere(aircraft);
}

TrackSample& lf_planAgainFromHere(SimAircraft& aircraft) {
    auto& samples = aircraft.samples;
    TrackSample here = samples.front();
    here.lat_deg = aircraft.lat_deg;
    here.lon_deg = aircraft.lon_deg;
    here.stationary = false;
    here.dueTick = std::min(here.dueTick, lf_currentTick() + 1);
    samples.push_front(here);
    return samples.front();
}

std::optional<core::Position> lf_firstBeyondScatter(const std::deque<TrackSample>& samples, const core::Position& from) {
    for (std::size_t i = 1; i < samples.size() && i <= kScatterLookAhead && !samples[i].stationary; ++i)
        if (core::gf_distanceNm(from, samples[i].position()) > kFeedScatter_nm) return samples[i].position();
    return std::nullopt;
}

void lf_putScatterOnTheWay(std::deque<TrackSample>& samples, const core::Position& from, const core::Position& beyond) {
    const double bearing = core::gf_initialBearing(from, beyond);
    for (std::size_t i = 1; i < samples.size() && !samples[i].stationary; ++i) {
        const double dist_nm = core::gf_distanceNm(from, samples[i].position());
        if (dist_nm > kFeedScatter_nm) return;
        // How far along the way: a sample behind the position (the records went the other way
        // first, a taxi reversing at once) stays at it, or the aircraft runs to and fro.
        const double along_nm =
            dist_nm > 0.0
                ? std::max(0.0, dist_nm * std::cos(core::gf_angleDifference(
                                              core::gf_initialBearing(from, samples[i].position()), bearing)))
                : 0.0;
        const core::Position on = core::gf_destinationPoint(from, bearing, along_nm * core::kFeetPerNm);
        samples[i].lat_deg = on.lat_deg;
        samples[i].lon_deg = on.lon_deg;
    }
}

bool lf_isRotorcraft(const SimAircraft& aircraft) { return aircraft.category == core::Rotorcraft; }

// The ground where the aircraft is, not one number for the whole world: with the park
// airport's elevation for every aircraft, 1.5 ft of difference stopped all five real landings
// tried at a runway below it (500 ft below, a probe still flared 508 ft above the runway after
// 200 s). In this order: the simulator's ground under it (reported with its height while it is
// in range and low), its own airport's elevation from the airport list when it is near it,
// else the ground the simulator gave under it when it was created.
double lf_groundElevation_ft(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (!motion.simGroundKnown && motion.airportGround_ft) return *motion.airportGround_ft;
    return aircraft.alt_ft - motion.heightAboveGround_ft;
}

std::optional<double> lf_ownAirportGround_ft(const SimAircraft& aircraft) {
    std::optional<double> nearest_ft;
    double nearest_nm = kOwnAirportReach_nm;
    const std::string* codes[] = {&aircraft.destination, &aircraft.origin, &airports::g_parkAirportCode};
    for (const std::string* code : codes) {
        if (code->empty()) continue;
        const auto airport = airports::gf_findAirport(*code);
        if (!airport) continue;
        const double d_nm = core::gf_distanceNm(aircraft.position(), {airport->lat, airport->lon});
        if (d_nm >= nearest_nm) continue;
        nearest_nm = d_nm;
        nearest_ft = *code == airports::g_parkAirportCode ? airports::g_parkAirportAltitude_ft
                                                          : static_cast<double>(airport->alt);
    }
    return nearest_ft;
}

double lf_groundAltitude(const SimAircraft& aircraft) {
    return lf_groundElevation_ft(aircraft) + aircraft.motion.staticCgHeight_ft;
}

double lf_heightAboveGround(const SimAircraft& aircraft) { return aircraft.alt_ft - lf_groundElevation_ft(aircraft); }

bool lf_prolongTrack(SimAircraft& aircraft) {
    if (aircraft.curveCounter < 0) return false;
    if (aircraft.curveCounter == 1) {
        aircraft.curveCounter = -1;
        return false;
    }
    if (aircraft.curveCounter == 0) {
        if (!lf_startProlonging(aircraft)) return false;
    } else {
        --aircraft.curveCounter;
    }
    aircraft.samples.push_back(lf_prolongedSample(aircraft));
    return true;
}

void lf_sendThrottle(SimAircraft& aircraft, std::uint32_t step) {
    if (lf_hasObject(aircraft)) simlink::gf_queueThrottle(aircraft.objectId, aircraft.motion.lastThrottleStep, step);
}

void lf_sendFlaps(SimAircraft& aircraft, std::uint32_t step) {
    if (lf_hasObject(aircraft))
        simlink::gf_queueFlaps(aircraft.objectId, aircraft.category, aircraft.motion.lastFlapsStep, step);
}

void lf_sendSpoilers(const SimAircraft& aircraft, bool on) {
    if (lf_hasObject(aircraft)) simlink::gf_queueSpoilers(aircraft.objectId, aircraft.category, on);
}

void lf_sendGear(const SimAircraft& aircraft, bool down) {
    if (lf_hasObject(aircraft)) simlink::gf_queueGear(aircraft.objectId, aircraft.category, down);
}

void lf_sendEngines(const SimAircraft& aircraft, bool on) {
    if (!lf_hasObject(aircraft)) return;
    if (on)
        simlink::gf_queueEngineStart(aircraft.objectId);
    else
        simlink::gf_queueEngineShutdown(aircraft.objectId);
}

void lf_sendLights(const SimAircraft& aircraft, const std::array<std::uint32_t, 7>& lights) {
    if (lf_hasObject(aircraft)) simlink::gf_queueLights(aircraft.objectId, lights);
}

void lf_setEngineLevers(const SimAircraft& aircraft, double spoilers_pct, double throttle_pct) {
    if (!lf_hasObject(aircraft)) return;
    const double levers[3] = {spoilers_pct, throttle_pct, throttle_pct};
    std::lock_guard lock(simlink::g_simQueueMutex);
    if (simlink::g_simConnect == nullptr) return;
    SimConnect_SetDataOnSimObject(simlink::g_simConnect, simlink::kDefEngineLevers, aircraft.objectId, 0, 0,
                                  sizeof(levers), const_cast<double*>(levers));
}

}  // namespace traffic
