// The turn of a departure onto the runway across a gap in its records: taxiing toward the runway
// when they stop, the next one rolling down it (it lined up and began its roll in the gap).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/geo.h"
#include "traffic/ground_vehicle.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// A record turned no more than this off the nose is run to straight.
constexpr double kAlignedWithin_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kFastestTurnStep_rad = 0.2 * core::kRadiansPerDegree;  // the quickest category's
// Across a gap in the records, the take-off roll is planned on this gain (an airliner's 3-5 kt/s
// below 40 kt), beginning no nearer the turn onto the runway than this share of the way along it.
constexpr double kGapRollGain_ktps = 3.4;
constexpr double kGapRollStartShare = 0.75;
constexpr double kGapTaxi_kt = 8.0;  // stopped at the last record: sets off at a taxi's speed
constexpr double kGapRollRecord_kt = 30.0;  // a record this fast lies on the runway, rolling
constexpr double kGapRollGainSeen_kt = 5.0;  // faster than the taxi by more than the feed's noise

core::Position lf_ahead(const core::Position& from, double bearing_rad, double metres) {
    return core::gf_destinationPoint(from, bearing_rad, metres / core::kMetresPerNm * core::kFeetPerNm);
}

// The record after the gap rolls down the runway: fast on the ground, more than the feed's
// noise of a gap after the last one.
bool lf_rollsAfterTheGap(const TrackSample& last, const TrackSample& record) {
    return !record.airborne && !record.stationary && record.groundSpeed_kt >= kGapRollRecord_kt &&
           record.recordTime_s - last.recordTime_s > kCutRecordsGap_s;
}

// A departure's roll after the gap: faster than its taxi by more than the feed's noise (an
// arrival's taxi at 30 kt across a gap holds its pace; its corner is the taxi's own).
bool lf_departureRollsAfterTheGap(const TrackSample& last, const TrackSample& record) {
    return record.groundSpeed_kt > last.groundSpeed_kt + kGapRollGainSeen_kt;
}

// The curve onto the runway ends on the runway's line a taxi's corner lead past where the
// course meets it, and the taxi goes on straight along the line to where the roll begins. A
// curve straight to where the roll begins, far down the runway, is no taxi's turn: the demo's
// SAS706, its taxi on 328 meeting the runway on 238 32 m past its last record and its roll
// beginning 95 m down the runway from there, was shown 15-20 m inside that corner, on the grass,
// and joined the runway's line only where its roll began (on the corner's lead, 11 m at most).
// Where the roll begins within that lead, the curve runs to it (nowhere to go straight).
double lf_curveAlongTheRunway_m(double turn_rad, double toTheRollStart_m) {
    return std::min(lf_taxiCornerLead_m(turn_rad), toTheRollStart_m);
}

// An arrival off its landing roll whose records taxi on both sides of the gap, not gaining (a
// fast taxi's 27 kt, back at 30 kt on a taxiway heading back beside the runway): no runway to
// turn onto, the turn toward the record is a taxi's (lf_turnTowardTheRecordAcrossAGap). Taken
// for a roll's runway, the demo's KLM1366 was led to a corner 39 m past its record along their
// way, ran out 27 m beyond it and swung back 25 m off its records' way.
bool lf_arrivalTaxisAcrossTheGap(const SimAircraft& aircraft, const TrackSample& last, const TrackSample& record) {
    return aircraft.motion.landed && lf_recordsTaxiAcrossTheGap(last, record) && !lf_departureRollsAfterTheGap(last, record);
}

// The taxi on down the runway to where an airliner's roll would begin gets there only once the
// record is due: the records rolled off in the gap as soon as they were on the runway, and the
// aircraft, behind them whatever it does, sets off on its roll where it comes onto the runway's
// line. Planned to taxi on at 15 kt for 240 m down the runway first, a departure whose records
// stopped 62 m before the corner and came back 38 s later at 130 kt 1.1 km down the runway was
// given a roll start due after that record (the motion's roll ran on past the record to it), the
// records after it, bunched a tick apart, were run to at 330 kt, and once off the ground it
// gained 9 kt/s, 259 kt and 900 m ahead of its records.
bool lf_rollsFromTheLineBehindTheRecord(std::int32_t rollStartDue, const TrackSample& record) {
    return rollStartDue >= record.dueTick;
}

}  // namespace

std::optional<CourseMeetsTrack> lf_courseMeetsTrack(const core::Position& here, double course_rad,
                                                    const TrackSample& record) {
    const double dist_m = core::gf_distanceNm(here, record.position()) * core::kMetresPerNm;
    const double bearing = core::gf_initialBearing(here, record.position());
    const double toN = dist_m * std::cos(bearing);
    const double toE = dist_m * std::sin(bearing);
    const double track = record.track_deg * core::kRadiansPerDegree;
    const double nN = std::cos(course_rad);
    const double nE = std::sin(course_rad);
    const double tN = std::cos(track);
    const double tE = std::sin(track);
    const double det = nN * tE - nE * tN;
    if (std::fabs(det) < 0.2) return std::nullopt;
    return CourseMeetsTrack{(toN * tE - toE * tN) / det, (nN * toE - nE * toN) / det};
}

bool lf_taxiesToItsRunway(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    return !aircraft.motion.takeOffRoll ||
           (!samples.empty() && !samples[0].airborne && samples[0].groundSpeed_kt < kTakeOffRollSpeed_kt &&
            std::fabs(lf_vehicleSpeed_kt(aircraft)) < kTakeOffRollSpeed_kt);
}

bool lf_turnWaitsForTheGapsRecord(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (aircraft.phase != PhaseTaxi || !lf_taxiesToItsRunway(aircraft) || aircraft.motion.landingRoll ||
        aircraft.motion.landed || samples.size() < 3 || !lf_rollsAfterTheGap(samples[1], samples[2]) ||
        !lf_departureRollsAfterTheGap(samples[1], samples[2]))
        return false;
    const double course_rad = samples[1].track_deg * core::kRadiansPerDegree;
    const double turn = std::fabs(core::gf_angleDifference(course_rad, samples[2].track_deg * core::kRadiansPerDegree));
    if (turn <= kAlignedWithin_rad) return false;
    const std::optional<CourseMeetsTrack> meet = lf_courseMeetsTrack(samples[1].position(), course_rad, samples[2]);
    return meet && meet->ahead_m > 0.0 && meet->back_m > 0.0;
}

// Taxiing toward the runway when the records stop, the next one rolling down it (it lined up
// and began its roll in the gap): the aircraft taxis on along its course, turns onto the runway
// where that record's way back meets its course, and sets off on its roll there, so as to be at
// the record's speed where the record is at its time, gaining as an airliner does. A real
// departure taxiing at 9 kt on 017, 35 s later rolling at 44 kt on 121, was stopped, turned where
// it stood toward the record, crawled 28 s on a diagonal and lifted off 13 s late. True when
// planned: a curve onto the runway to where the roll begins, a sample put there.
bool lf_taxiOntoTheRunwayAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary) return false;
    const TrackSample& from = samples[0];
    const TrackSample& record = samples[1];
    if (!lf_rollsAfterTheGap(from, record) || lf_arrivalTaxisAcrossTheGap(aircraft, from, record)) return false;
    const core::Position here = aircraft.position();
    const double track = record.track_deg * core::kRadiansPerDegree;
    const double turn = std::fabs(core::gf_angleDifference(aircraft.heading_rad, track));
    if (turn <= kAlignedWithin_rad) return false;
    const std::optional<CourseMeetsTrack> meet = lf_courseMeetsTrack(here, aircraft.heading_rad, record);
    if (!meet || meet->ahead_m <= 0.0 || meet->back_m <= 0.0) return false;
    // The roll from the taxi's speed to the record's, on an airliner's gain, ends at the record;
    // it begins on the runway, past the turn onto it.
    const double taxi_kt = std::max(from.groundSpeed_kt, kGapTaxi_kt);
    const double rollFull_kts = (record.groundSpeed_kt * record.groundSpeed_kt - taxi_kt * taxi_kt) / (2.0 * kGapRollGain_ktps);
    double roll_m = std::min(rollFull_kts * core::kMetresPerNm / 3600.0, kGapRollStartShare * meet->back_m);
    const core::Position joint = lf_ahead(here, aircraft.heading_rad, meet->ahead_m);
    const double curveAlong_m = lf_curveAlongTheRunway_m(turn, meet->back_m - roll_m);
    const core::Position curveEnd = lf_ahead(joint, track, curveAlong_m);
    const core::GroundCurve curve = lf_curveThrough(here, joint, curveEnd);
    // Due as soon as the taxi gets there at its speed; the roll from there takes the time left
    // to the record. Timed to begin the roll when an airliner's gain must, the curve was run at
    // a crawl of 4 kt from its first tick, and the vehicle driving it, carried on at 9 kt outside
    // the turn, swung its nose 30° past the runway's heading to meet it again.
    const std::int32_t curveDue = tick + lf_ticksFor(lf_curveLength_m(curve) / core::kMetresPerNm, taxi_kt);
    double straight_m = meet->back_m - roll_m - curveAlong_m;
    std::int32_t due = curveDue + (straight_m > 0.0 ? lf_ticksFor(straight_m / core::kMetresPerNm, taxi_kt) : 0);
    if (lf_rollsFromTheLineBehindTheRecord(due, record)) {
        roll_m = meet->back_m - curveAlong_m;
        straight_m = 0.0;
        due = curveDue;
    }
    const core::Position start = lf_ahead(record.position(), track + core::kPi, roll_m);
    // A departure's: its roll gains on the taxi (an arrival's cut landing roll does not).
    const bool departure = lf_departureRollsAfterTheGap(from, record);
    TrackSample rollStart = record;
    rollStart.lat_deg = start.lat_deg;
    rollStart.lon_deg = start.lon_deg;
    rollStart.groundSpeed_kt = taxi_kt;
    rollStart.recordTime_s = record.recordTime_s - (record.dueTick - due) / 100.0;
    rollStart.dueTick = due;
    samples.insert(samples.begin() + 1, rollStart);
    if (straight_m > 0.0) {
        TrackSample onTheLine = rollStart;
        onTheLine.lat_deg = curveEnd.lat_deg;
        onTheLine.lon_deg = curveEnd.lon_deg;
        onTheLine.recordTime_s = record.recordTime_s - (record.dueTick - curveDue) / 100.0;
        onTheLine.dueTick = curveDue;
        samples.insert(samples.begin() + 1, onTheLine);
    }
    lf_keepOrder(samples);
    lf_startCurve(aircraft, curve, curveDue - tick);
    aircraft.motion.curveOntoTheRunway = departure;
    aircraft.angleStep = std::clamp(2.0 * turn / (curveDue - tick), aircraft.angleStepDefault,
                                    std::max(kFastestTurnStep_rad, aircraft.angleStepDefault));
    aircraft.motion.targetHeading_rad = track;
    return true;
}

}  // namespace traffic
