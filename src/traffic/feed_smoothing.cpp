#include "traffic/feed_smoothing.h"

#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/motion_math.h"

namespace traffic {

namespace {

// A third of every difference is taken up: the scatter falls below half, and the position
// never drifts from the feed's (a lasting difference is gone within a few records).
constexpr double kFeedPositionShare = 0.35;
constexpr double kSmoothingSpan_s = 10.0;  // longer gaps: the reported speed says little of them
constexpr double kGroundSmoothingGate_m = 50.0;
constexpr double kAirSmoothingGate_m = 150.0;
// Between two records a taxi turns 40° at most; a larger change of track (a reversal, a feed
// that turned its track at once at a corner) says nothing of the path between them.
constexpr double kMaxSmoothedTurn_rad = 60.0 * core::kRadiansPerDegree;
// The way between two records lies within this of their tracks (a turn's chord, the
// positions' 10 m of scatter).
constexpr double kTrackWayScatter_rad = 15.0 * core::kRadiansPerDegree;
// A way this long lies within 8-11° of its course (the positions' 10 m of scatter at either
// end): it tells a track 20° off. At 150 m, a record of mixed receivers whose time stamp put it
// 40 m back along its way (124 m from the one before) was moved on along its own track 24° off,
// and landed 20 m to the side of its neighbours' way.
constexpr double kAirWayWitness_m = 75.0;
// How far to the side of the way to a record the position moved on along its course may land:
// the two positions' scatter of some 10 m each.
constexpr double kPredictionAcross_m = 15.0;

bool lf_followsItsRecords(const SimAircraft& aircraft) {
    switch (aircraft.phase) {
        case PhaseNew:
        case PhaseTaxi:
        case PhaseTakeOff:
        case PhaseAirborne: return true;
        default: return false;
    }
}

// The course midway between two tracks: the chord of a turn between two records.
double lf_meanCourse_rad(double fromTrack_deg, double toTrack_deg) {
    const double from = fromTrack_deg * core::kRadiansPerDegree;
    return from + core::gf_angleDifference(from, toTrack_deg * core::kRadiansPerDegree) / 2.0;
}

// The course of the two records' tracks that the way between their positions does not
// contradict: midway between them, the one that fits, or the way where neither fits. Records of
// several receivers mixed carry single track angles 20-25° off; moved on along one, the
// blended positions drifted 20 m to its side, and the way between them with it.
double lf_tracksTheWayFits_rad(const FeedSmoothing& kept, const TrackSample& sample, double way) {
    const auto fits = [&](double track_deg) {
        return std::fabs(core::gf_angleDifference(way, track_deg * core::kRadiansPerDegree)) <= kTrackWayScatter_rad;
    };
    const bool keptFits = fits(kept.track_deg);
    const bool sampleFits = fits(sample.track_deg);
    if (keptFits == sampleFits) return keptFits ? lf_meanCourse_rad(kept.track_deg, sample.track_deg) : way;
    return (keptFits ? kept.track_deg : sample.track_deg) * core::kRadiansPerDegree;
}

// The course lies within the positions' scatter of the way to the record. Runs of two to four
// records from another receiver carry tracks 8-14° off the course, within the tracks' own fit
// to the way; moved on along them, the blended positions drifted 11, 36 and 60 m to the side
// through a run, and the aircraft bent back onto its records in an S of 25° within 2 s, its
// speed read over a second changing by 4-4.1 kt.
double lf_withinScatterOfWay_rad(double course_rad, double way, double way_m) {
    const double within = std::asin(std::min(kPredictionAcross_m / way_m, 1.0));
    return way + std::clamp(std::remainder(course_rad - way, core::kTwoPi), -within, within);
}

// The course the previous record is moved on along: midway between the two records' tracks,
// in the air those the way between their positions fits, never farther off that way than
// the positions' scatter.
double lf_predictionCourse_rad(const FeedSmoothing& kept, const TrackSample& sample) {
    // A taxi's tracks turn at corners; over a short way the positions' scatter tells no course.
    const double way_m = core::gf_distanceNm(kept.at, sample.position()) * core::kMetresPerNm;
    if (!sample.airborne || way_m < kAirWayWitness_m) return lf_meanCourse_rad(kept.track_deg, sample.track_deg);
    const double way = core::gf_initialBearing(kept.at, sample.position());
    return lf_withinScatterOfWay_rad(lf_tracksTheWayFits_rad(kept, sample, way), way, way_m);
}

}  // namespace

void gf_smoothFeedPosition(SimAircraft& aircraft, TrackSample& sample) {
    FeedSmoothing& kept = aircraft.motion.feedSmoothing;
    const FeedSmoothing raw{sample.position(), sample.recordTime_s, sample.groundSpeed_kt, sample.track_deg};
    const double span_s = sample.recordTime_s - kept.time_s;
    if (!lf_followsItsRecords(aircraft) || sample.stationary || kept.time_s < 0.0 || span_s <= 0.0 ||
        span_s > kSmoothingSpan_s || kept.groundSpeed_kt < kMovingNear_kt || sample.groundSpeed_kt < kMovingNear_kt ||
        std::fabs(core::gf_angleDifference(kept.track_deg * core::kRadiansPerDegree,
                                           sample.track_deg * core::kRadiansPerDegree)) > kMaxSmoothedTurn_rad) {
        kept = raw;
        if (!lf_followsItsRecords(aircraft)) kept.time_s = -1.0;
        return;
    }
    const double dist_ft = (kept.groundSpeed_kt + sample.groundSpeed_kt) / 2.0 * span_s / 3600.0 * core::kFeetPerNm;
    const core::Position predicted =
        core::gf_destinationPoint(kept.at, lf_predictionCourse_rad(kept, sample), dist_ft);
    const double gate_m = sample.airborne ? kAirSmoothingGate_m : kGroundSmoothingGate_m;
    if (core::gf_distanceNm(predicted, sample.position()) * core::kMetresPerNm > gate_m) {
        kept = raw;
        return;
    }
    const double dLon = lf_wrapLongitude(sample.lon_deg - predicted.lon_deg);
    sample.lat_deg = predicted.lat_deg + kFeedPositionShare * (sample.lat_deg - predicted.lat_deg);
    sample.lon_deg = lf_wrapLongitude(predicted.lon_deg + kFeedPositionShare * dLon);
    kept = {sample.position(), sample.recordTime_s, sample.groundSpeed_kt, sample.track_deg};
}

}  // namespace traffic
