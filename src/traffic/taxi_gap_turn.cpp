// A taxi whose records come back after a gap on another way, well off its nose and no corner to
// turn at ahead (taxi_gap_corner.cpp found none): the aircraft turns toward the record after the
// gap at once, as a taxi turns off at a junction, rather than pivoting where it stands.
#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kGapTurnGap_s = 10.0;  // records further apart on the ground: a gap
// Off the nose by more than this the ordinary curve from the heading does not serve; beyond the
// second the record lies behind (the turn round's).
constexpr double kGapTurnOffAbove_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kGapTurnOffAtMost_rad = 135.0 * core::kRadiansPerDegree;
// An airliner's turn at a taxiway junction: some 25 m at the main gear.
constexpr double kGapTurnRadius_m = 25.0;
constexpr double kGapTurnFarAtLeast_m = 60.0;  // nearer, the record is the turn's own end
// The motion's curve toward the record bulges up to half its control's way off the straight one
// (some 15 m); farther off, its target has left that way.
constexpr double kGapTurnTargetWithin_m = 40.0;
// Run on 50-75 m past the junction while braking from 30 kt (the silence's run-on), the vehicle
// cuts back onto the way at 45° at most, as a pilot who overshot a turn-off does (at the 35° of
// a turn round's closing it stayed 25-38 m off its records' way 80-90 m past the junction).
constexpr double kGapTurnClosingAtMost_rad = 45.0 * core::kRadiansPerDegree;

// The vehicle, which braking from the taxi's speed ran on past where the motion turns, closes on
// the records' way across the gap (from the last record to the one after it) as a pilot steers
// back onto a centre line, easing in as it nears (lf_aimClosingOnTheWayBack_rad), not on the
// motion's pose far ahead along it: aiming at that pose it converged by 10° only and ran 30-70 m
// beside that way for 10 s.
void lf_closeOnTheWayToTheRecord(GroundVehicle& v, const core::Position& from, const core::Position& record) {
    if (!v.active) return;
    v.closingOnTheWay = true;
    v.wayBackLat_deg = record.lat_deg;
    v.wayBackLon_deg = record.lon_deg;
    v.wayBack_rad = core::gf_initialBearing(from, record);
    v.wayBackTargetWithin_m = kGapTurnTargetWithin_m;
    v.wayBackClosingAtMost_rad = kGapTurnClosingAtMost_rad;
    v.wayBackEndsThere = true;
}

}  // namespace

// Changed from taking a record at a taxi's 30 kt after the gap for a take-off roll
// (lf_taxiOntoTheRunwayAcrossCutRecords) or pivoting where it stands toward it
// (lf_turnBeforeMoving): the demo's KLM1366 taxiing at 30 kt on 283°, its records back 32 s later
// 417 m away on 38.6° at 30 kt, was driven onto that "runway" on a curve through the two ways'
// meeting 185 m on, at the silence's 15 kt: it swung round on a 120 m radius, 25-100 m off its
// records' way for 35 s. Pivoted instead, its vehicle, braking from 30 kt, overran the pivot by
// 30 m, stood 8 s and swung wide. The curve leaves along the nose and turns on a junction's
// radius toward the record, due when the record is; only records at a taxi's speeds on both
// sides (lf_recordsTaxiAcrossTheGap): a record rolling faster stays the runway's.
bool lf_turnTowardTheRecordAcrossAGap(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary || samples[1].airborne || samples[0].airborne) return false;
    const TrackSample& last = samples[0];
    const TrackSample& record = samples[1];
    if (record.recordTime_s - last.recordTime_s <= kGapTurnGap_s || !lf_recordsTaxiAcrossTheGap(last, record)) return false;
    const core::Position here = aircraft.position();
    const core::Position to = record.position();
    const double dist_m = core::gf_distanceNm(here, to) * core::kMetresPerNm;
    if (dist_m < kGapTurnFarAtLeast_m) return false;
    const double off = std::fabs(core::gf_angleDifference(aircraft.heading_rad, core::gf_initialBearing(here, to)));
    if (off <= kGapTurnOffAbove_rad || off > kGapTurnOffAtMost_rad) return false;
    const double control_m = std::min(kGapTurnRadius_m * std::tan(off / 2.0), dist_m / 3.0);
    const core::Position control =
        core::gf_destinationPoint(here, aircraft.heading_rad, control_m / core::kMetresPerNm * core::kFeetPerNm);
    const core::GroundCurve curve = lf_curveThrough(here, control, to);
    const std::int32_t ticks = std::max(kMinLegTicks, record.dueTick - tick);
    lf_startCurve(aircraft, curve, ticks);
    aircraft.angleStep = std::max(aircraft.angleStepDefault, 4.0 * off / ticks);
    aircraft.motion.targetHeading_rad = record.track_deg * core::kRadiansPerDegree;
    lf_closeOnTheWayToTheRecord(aircraft.vehicle, last.recordPosition.value_or(here), to);
    return true;
}

}  // namespace traffic
