// A taxi across a gap in its records: the records come back on another taxiway, whose way back
// meets the course the last record gave at a corner ahead of it. Taxiways are straight legs
// joined at corners, and that is where the taxi turned.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// Records further apart than this on the ground: the taxi between them is not known.
constexpr double kGapCornerGap_s = 10.0;
// A corner the records turn by less than this is the taxi's noise or a bend, not another taxiway.
constexpr double kGapCornerTurn_rad = 45.0 * core::kRadiansPerDegree;
// The nose still this near the last record's course, and the corner this near ahead of it: the
// course kept, or still being joined (a taxi whose records turned from 283° onto 328° at the
// last record before the gap had cut toward that record: its nose was on 301°).
constexpr double kGapCornerJoiningCourse_rad = 45.0 * core::kRadiansPerDegree;
// At most 160°: beyond, the taxi turned round, which the loop of a turn round serves.
constexpr double kGapCornerTurnAtMost_rad = 160.0 * core::kRadiansPerDegree;
// Nearer than this to the aircraft the ordinary curve toward the record turns there; nearer than
// the second to either record, the turn at that record is the corner; farther than the third on
// either leg the two ways meet by chance, not at a taxiway's corner.
constexpr double kGapCornerNearest_m = 30.0;
constexpr double kGapCornerBeyondRecord_m = 10.0;
constexpr double kGapCornerFarthest_m = 1000.0;
// Taxi speeds: a record this fast on the ground, or one 30 kt or faster gaining more than the
// feed's noise on the last record before the gap, rolls down a runway
// (lf_taxiOntoTheRunwayAcrossCutRecords's).
constexpr double kGapCornerRoll_kt = 40.0;
constexpr double kGapCornerRollGaining_kt = 30.0;
constexpr double kGapCornerGainSeen_kt = 5.0;
constexpr double kGapCornerTaxiAtLeast_kt = 8.0;  // a record all but standing: timed at a taxi's pace
// The way through the corner is at most this much longer than the records' pace covers in the
// gap: farther, the taxi turned at other corners in between (off its landing roll on 238, back
// 22 s later at 30 kt on 039, the two ways met 780 m on and 780 m back, 1.5 km where the
// records went 340 m; on 283, just turned off, back 22 s later on 039, they met 490 m round
// where the taxi went 340 m through two more corners, onto 328 and 001).
constexpr double kGapCornerReachFactor = 1.2;
constexpr double kGapCornerMetresPerKnotSecond = core::kMetresPerNm / 3600.0;

bool lf_taxiSpeedsAcrossTheGap(double from_kt, double record_kt) {
    if (from_kt >= kGapCornerRoll_kt || record_kt >= kGapCornerRoll_kt) return false;
    return record_kt < kGapCornerRollGaining_kt || record_kt <= from_kt + kGapCornerGainSeen_kt;
}

// The corner where the way on from the last record before the gap (along its course) meets the
// way back from the first after it: metres along the first, and back from the second.
struct GapCorner {
    core::Position at;
    double along_m;
    double back_m;
};

// The corner across the gap between two ground records, where there is one a taxi can have
// turned at: the ways meet ahead of the one and behind the other, the records turn between 45°
// and 160°, and the way through it is one the records' pace covers in the gap.
std::optional<GapCorner> lf_gapCornerOf(const TrackSample& last, const TrackSample& record,
                                        const core::Position& from) {
    const double gap_s = record.recordTime_s - last.recordTime_s;
    if (last.airborne || record.airborne || record.stationary || gap_s <= kGapCornerGap_s) return std::nullopt;
    const double last_kt = std::max(last.groundSpeed_kt, last.reportedSpeed_kt);
    if (!lf_taxiSpeedsAcrossTheGap(last_kt, record.groundSpeed_kt)) return std::nullopt;
    // Back creeping or standing, the records end the taxi there (an arrival on its stand's
    // lead-in, 13-22 m off the taxilane): the way onto the stand is the stand's own.
    if (record.groundSpeed_kt < kGapCornerTaxiAtLeast_kt) return std::nullopt;
    const double course = last.track_deg * core::kRadiansPerDegree;
    const double track = record.track_deg * core::kRadiansPerDegree;
    const double turn = std::fabs(core::gf_angleDifference(course, track));
    if (turn <= kGapCornerTurn_rad || turn > kGapCornerTurnAtMost_rad) return std::nullopt;
    // last + a·course = record − c·track, a, c > 0.
    const double dist_m = core::gf_distanceNm(from, record.position()) * core::kMetresPerNm;
    const double bearing = core::gf_initialBearing(from, record.position());
    const double toN = dist_m * std::cos(bearing);
    const double toE = dist_m * std::sin(bearing);
    const double det = std::cos(course) * std::sin(track) - std::sin(course) * std::cos(track);
    if (std::fabs(det) < 0.2) return std::nullopt;
    const double a = (toN * std::sin(track) - toE * std::cos(track)) / det;
    const double c = (std::cos(course) * toE - std::sin(course) * toN) / det;
    if (a <= 0.0 || c < kGapCornerBeyondRecord_m || a > kGapCornerFarthest_m || c > kGapCornerFarthest_m)
        return std::nullopt;
    const double pace_kt = std::max({last_kt, record.groundSpeed_kt, 1.0});
    if (a + c > kGapCornerReachFactor * pace_kt * gap_s * kGapCornerMetresPerKnotSecond) return std::nullopt;
    return GapCorner{core::gf_destinationPoint(from, course, a / core::kMetresPerNm * core::kFeetPerNm), a, c};
}

// The corner's sample: the record after the gap's, at the corner on the last record's course,
// at the pace an airliner turns a taxiway's corner. No record time of its own (as a prolonged
// sample has none): the records' pace, a jump or a take-off roll are read from record to
// record, not from a corner at a turn's pace to them.
TrackSample lf_cornerSample(const TrackSample& last, const TrackSample& record, const GapCorner& corner,
                            double turn_kt) {
    TrackSample sample = record;
    sample.lat_deg = corner.at.lat_deg;
    sample.lon_deg = corner.at.lon_deg;
    sample.recordPosition.reset();
    sample.track_deg = last.track_deg;
    sample.groundSpeed_kt = turn_kt;
    sample.recordTime_s = record.recordTime_s;
    return sample;
}

double lf_gapPace_kt(const TrackSample& last, const TrackSample& record) {
    return std::max({record.groundSpeed_kt, last.groundSpeed_kt, last.reportedSpeed_kt, kGapCornerTaxiAtLeast_kt});
}

// The aircraft at (or past) the last record before the gap when the record after it comes: it
// taxis on from where it is to the corner, due at a taxi's turning pace, the record after it at
// the records' pace. An aircraft already turning toward the record (a landing roll turned off,
// its records cut) has no corner ahead on its course. Nor one the silence held: it stands short
// of where the taxi went meanwhile, and sets off from there toward the record.
bool lf_cornerFromHere(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    const TrackSample& last = samples[0];
    const TrackSample& record = samples[1];
    if (last.stationary) return false;
    // From the record's own place: the sample the silence prolonged it with lies on along the
    // nose, which may still be turning onto the record's course.
    const std::optional<GapCorner> corner = lf_gapCornerOf(last, record, last.recordPosition.value_or(last.position()));
    if (!corner) return false;
    const double course = last.track_deg * core::kRadiansPerDegree;
    if (std::fabs(core::gf_angleDifference(aircraft.heading_rad, course)) > kGapCornerJoiningCourse_rad) return false;
    const core::Position here = aircraft.position();
    const double toCorner_m = core::gf_distanceNm(here, corner->at) * core::kMetresPerNm;
    const double ahead_rad = core::gf_angleDifference(core::gf_initialBearing(here, corner->at), aircraft.heading_rad);
    if (toCorner_m < kGapCornerNearest_m || std::fabs(ahead_rad) > kGapCornerJoiningCourse_rad) return false;
    const double pace_kt = lf_gapPace_kt(last, record);
    const double turn_kt = std::min(pace_kt, kTaxiCornerPace_kt);
    const std::int32_t cornerDue = tick + lf_ticksFor(toCorner_m / core::kMetresPerNm, turn_kt);
    const std::int32_t recordDue = cornerDue + lf_ticksFor(corner->back_m / core::kMetresPerNm, pace_kt);
    TrackSample sample = lf_cornerSample(last, record, *corner, turn_kt);
    sample.dueTick = cornerDue;
    samples.insert(samples.begin() + 1, sample);
    samples[2].dueTick = std::max(samples[2].dueTick, recordDue);  // the later records: caught up on
    lf_keepOrder(samples);
    aircraft.motion.targetHeading_rad = core::gf_initialBearing(here, corner->at);
    return true;
}

// The gap still ahead in the queue (the feed runs some 30 s ahead of the aircraft): the corner
// goes in between its two records, due in proportion to the way between their due ticks, so
// that the aircraft taxis through the last record on its course, on to the corner and turns
// there. Planned only once the aircraft had reached the last record, the taxi already turned
// into a curve from that record toward the one after the gap (its next sample but one): it cut
// the corner of a 50° turn at 15 kt by 30 m, and a 70° one at 30 kt by 46 m.
bool lf_cornerAhead(std::deque<TrackSample>& samples, std::size_t index) {
    const TrackSample& last = samples[index];
    const TrackSample& record = samples[index + 1];
    const std::optional<GapCorner> corner = lf_gapCornerOf(last, record, last.position());
    if (!corner || corner->along_m < kGapCornerBeyondRecord_m) return false;
    const double pace_kt = lf_gapPace_kt(last, record);
    TrackSample sample = lf_cornerSample(last, record, *corner, std::min(pace_kt, kTaxiCornerPace_kt));
    const double share = corner->along_m / (corner->along_m + corner->back_m);
    sample.dueTick = last.dueTick + std::max<std::int32_t>(
                                        1, static_cast<std::int32_t>(std::lround(share * (record.dueTick - last.dueTick))));
    samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(index) + 1, sample);
    lf_keepOrder(samples);
    return true;
}

}  // namespace

// A gap's corner is turned where the turn begins, on a taxi's lead before it, however short
// the way on from it to the record after the gap: taken as one curve from where the aircraft
// was, the demo's DAL1201, taxiing at 15 kt on 283° to a corner 182 m on, its records back 30 s
// later on 333° 50 m past it, swung round on a curve from its last record and cut the corner
// 25 m inside its records' way. The corner's sample carries the record's time, and the record
// is the next sample.
bool lf_turnsAtAGapsCorner(const std::deque<TrackSample>& samples) {
    if (samples.size() < 3) return false;
    const TrackSample& corner = samples[1];
    return !corner.recordPosition && !corner.stationary && corner.recordTime_s == samples[2].recordTime_s &&
           corner.track_deg != samples[2].track_deg;
}

bool lf_recordsTaxiAcrossTheGap(const TrackSample& last, const TrackSample& record) {
    return lf_taxiSpeedsAcrossTheGap(std::max(last.groundSpeed_kt, last.reportedSpeed_kt), record.groundSpeed_kt);
}

bool lf_taxiOnToTheCornerAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2) return false;
    bool planned = lf_cornerFromHere(aircraft, tick);
    for (std::size_t i = planned ? 2 : 1; i + 1 < samples.size(); ++i)
        if (lf_cornerAhead(samples, i)) {
            planned = true;
            ++i;
        }
    return planned;
}

}  // namespace traffic
