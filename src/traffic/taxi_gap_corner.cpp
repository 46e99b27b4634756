// A taxi across a gap in its records: the records come back on another taxiway, whose way back
// meets the course the aircraft kept at a corner ahead of it. Taxiways are straight legs joined
// at corners, and that is where the taxi turned.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// A corner the records turn by less than this is the taxi's noise or a bend, not another taxiway.
constexpr double kGapCornerTurn_rad = 45.0 * core::kRadiansPerDegree;
// The nose still this near the last record's course: the course kept.
constexpr double kGapCornerCourseKept_rad = 10.0 * core::kRadiansPerDegree;
// At most 160°: beyond, the taxi turned round, which the loop of a turn round serves.
constexpr double kGapCornerTurnAtMost_rad = 160.0 * core::kRadiansPerDegree;
// Nearer than this the ordinary curve toward the record turns there; farther than this on either
// leg the two ways meet by chance, not at a taxiway's corner.
constexpr double kGapCornerNearest_m = 30.0;
constexpr double kGapCornerFarthest_m = 1000.0;
// Taxi speeds: a record this fast on the ground, or one 30 kt or faster gaining more than the
// feed's noise on the last record before the gap, rolls down a runway
// (lf_taxiOntoTheRunwayAcrossCutRecords's).
constexpr double kGapCornerRoll_kt = 40.0;
constexpr double kGapCornerRollGaining_kt = 30.0;
constexpr double kGapCornerGainSeen_kt = 5.0;
constexpr double kGapCornerTurnPace_kt = 15.0;  // an airliner's pace round a taxiway's corner
constexpr double kGapCornerTaxiAtLeast_kt = 8.0;  // a record all but standing: timed at a taxi's pace

bool lf_taxiSpeedsAcrossTheGap(double from_kt, double record_kt) {
    if (from_kt >= kGapCornerRoll_kt || record_kt >= kGapCornerRoll_kt) return false;
    return record_kt < kGapCornerRollGaining_kt || record_kt <= from_kt + kGapCornerGainSeen_kt;
}

}  // namespace

bool lf_taxiOnToTheCornerAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary || samples[1].airborne) return false;
    const TrackSample& from = samples[0];
    const TrackSample& record = samples[1];
    const double gap_s = record.recordTime_s - from.recordTime_s;
    // The last record's own speed: the samples the silence added go on at an ordinary taxi's pace.
    const double from_kt = std::max(from.groundSpeed_kt, from.reportedSpeed_kt);
    if (gap_s <= kCutRecordsGap_s || !lf_taxiSpeedsAcrossTheGap(from_kt, record.groundSpeed_kt)) return false;
    // The course the last record gave, still kept: an aircraft already turning toward the record
    // (a landing roll turned off, its records cut) has no corner ahead on it.
    const double course = aircraft.heading_rad;
    if (std::fabs(core::gf_angleDifference(course, from.track_deg * core::kRadiansPerDegree)) > kGapCornerCourseKept_rad)
        return false;
    const double track = record.track_deg * core::kRadiansPerDegree;
    const double turn = std::fabs(core::gf_angleDifference(course, track));
    if (turn <= kGapCornerTurn_rad || turn > kGapCornerTurnAtMost_rad) return false;
    // Where the course meets the record's way back: here + a·course = record − c·track, a, c > 0.
    const core::Position here = aircraft.position();
    const core::Position to = record.position();
    const double dist_m = core::gf_distanceNm(here, to) * core::kMetresPerNm;
    const double bearing = core::gf_initialBearing(here, to);
    const double toN = dist_m * std::cos(bearing);
    const double toE = dist_m * std::sin(bearing);
    const double det = std::cos(course) * std::sin(track) - std::sin(course) * std::cos(track);
    if (std::fabs(det) < 0.2) return false;
    const double a = (toN * std::sin(track) - toE * std::cos(track)) / det;
    const double c = (std::cos(course) * toE - std::sin(course) * toN) / det;
    if (a < kGapCornerNearest_m || c < kGapCornerNearest_m || a > kGapCornerFarthest_m || c > kGapCornerFarthest_m)
        return false;
    // The corner is due at the pace an airliner turns a taxiway's corner, the record after it at
    // the records' pace.
    const double pace_kt = std::max({record.groundSpeed_kt, from_kt, kGapCornerTaxiAtLeast_kt});
    const double turn_kt = std::min(pace_kt, kGapCornerTurnPace_kt);
    const std::int32_t cornerDue = tick + lf_ticksFor(a / core::kMetresPerNm, turn_kt);
    const std::int32_t recordDue = cornerDue + lf_ticksFor(c / core::kMetresPerNm, pace_kt);
    const core::Position at = core::gf_destinationPoint(here, course, a / core::kMetresPerNm * core::kFeetPerNm);
    TrackSample corner = record;
    corner.lat_deg = at.lat_deg;
    corner.lon_deg = at.lon_deg;
    corner.track_deg = std::fmod(course * core::kDegreesPerRadian + 360.0, 360.0);
    corner.groundSpeed_kt = turn_kt;
    // No record time of its own (as a prolonged sample has none): the records' pace, a jump or a
    // take-off roll are read from record to record, not from a corner at a turn's pace to them.
    corner.recordTime_s = record.recordTime_s;
    corner.dueTick = cornerDue;
    samples.insert(samples.begin() + 1, corner);
    samples[2].dueTick = std::max(samples[2].dueTick, recordDue);  // the later records: caught up on
    lf_keepOrder(samples);
    aircraft.motion.targetHeading_rad = course;
    return true;
}

}  // namespace traffic
