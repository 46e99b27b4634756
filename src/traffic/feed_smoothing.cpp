#include "traffic/feed_smoothing.h"

#include <cmath>
#include <optional>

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
constexpr double kWayWitness_m = 150.0;  // a way this long lies within 4° of its course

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

// The course the previous record is moved on along: midway between the two records' tracks,
// in the air leaving out a track that the way between their positions contradicts. Records of
// several receivers mixed carry single track angles 20-25° off; moved on along one, the
// blended positions drifted 20 m to its side, and the way between them with it.
double lf_predictionCourse_rad(const FeedSmoothing& kept, const TrackSample& sample) {
    // A taxi's tracks turn at corners; over a short way the positions' scatter tells no course.
    if (!sample.airborne || core::gf_distanceNm(kept.at, sample.position()) * core::kMetresPerNm < kWayWitness_m)
        return lf_meanCourse_rad(kept.track_deg, sample.track_deg);
    const double way = core::gf_initialBearing(kept.at, sample.position());
    const auto fits = [&](double track_deg) {
        return std::fabs(core::gf_angleDifference(way, track_deg * core::kRadiansPerDegree)) <= kTrackWayScatter_rad;
    };
    const bool keptFits = fits(kept.track_deg);
    const bool sampleFits = fits(sample.track_deg);
    if (keptFits == sampleFits) return keptFits ? lf_meanCourse_rad(kept.track_deg, sample.track_deg) : way;
    return (keptFits ? kept.track_deg : sample.track_deg) * core::kRadiansPerDegree;
}

// What the receivers' scatter may put between a record and its neighbours: altitudes come in
// 25 ft steps, the rates within 50 ft/min; a mixed-in receiver's record lay 150-250 ft off.
constexpr double kAltitudeScatter_ft = 100.0;
// Track angles scatter by a degree or two; a mixed-in receiver's lay 20-25° off. Neighbours
// whose tracks differ by more than an airliner's turn covers in the time between them (and the
// scatter) disagree.
constexpr double kTrackScatter_rad = 15.0 * core::kRadiansPerDegree;
constexpr double kNeighbourTurn_radps = 3.5 * core::kRadiansPerDegree;
constexpr double kNeighbourSpan_s = 20.0;  // records farther apart tell little of the one between

bool lf_airborneNeighbours(const TrackSample& before, const TrackSample& m, const TrackSample& after) {
    for (const TrackSample* s : {&before, &m, &after})
        if (!s->airborne || s->stationary) return false;
    return before.recordTime_s < m.recordTime_s && m.recordTime_s < after.recordTime_s &&
           after.recordTime_s - before.recordTime_s <= kNeighbourSpan_s;
}

// The altitude the neighbours give at m's time, when they agree with each other and with
// their vertical rates (a level-off or a go-around between them: they do not, and m stays).
std::optional<double> lf_neighboursAltitude(const TrackSample& before, const TrackSample& m, const TrackSample& after) {
    const double span_s = after.recordTime_s - before.recordTime_s;
    const double rate_fpm = (before.verticalRate_fpm + after.verticalRate_fpm) / 2.0;
    if (std::fabs(after.alt_ft - (before.alt_ft + rate_fpm * span_s / 60.0)) > kAltitudeScatter_ft) return std::nullopt;
    return before.alt_ft + (after.alt_ft - before.alt_ft) * (m.recordTime_s - before.recordTime_s) / span_s;
}

// A single altitude off its agreeing neighbours is another receiver's: it takes theirs.
bool lf_mendAltitude(const TrackSample& before, TrackSample& m, const TrackSample& after) {
    const std::optional<double> between_ft = lf_neighboursAltitude(before, m, after);
    if (!between_ft || std::fabs(m.alt_ft - *between_ft) <= kAltitudeScatter_ft) return false;
    m.alt_ft = *between_ft;
    return true;
}

// A single track angle off the track its neighbours give at its time (they agree within an
// airliner's turn), and farther off the way between their positions than that track:
// another receiver's. The positions are the second witness: when the newer neighbour's own
// track is the odd one, the way between the positions still runs along m's.
bool lf_mendTrack(const TrackSample& before, TrackSample& m, const TrackSample& after) {
    if (before.track_deg == 0.0 || m.track_deg == 0.0 || after.track_deg == 0.0) return false;  // no track given
    if (core::gf_distanceNm(before.position(), after.position()) * core::kMetresPerNm < kWayWitness_m) return false;
    const double span_s = after.recordTime_s - before.recordTime_s;
    const double from = before.track_deg * core::kRadiansPerDegree;
    const double turn = core::gf_angleDifference(from, after.track_deg * core::kRadiansPerDegree);
    if (std::fabs(turn) > kNeighbourTurn_radps * span_s + kTrackScatter_rad) return false;
    const double between = lf_wrapHeading(from + turn * (m.recordTime_s - before.recordTime_s) / span_s);
    const double own = m.track_deg * core::kRadiansPerDegree;
    const double way = core::gf_initialBearing(before.position(), after.position());
    if (std::fabs(core::gf_angleDifference(between, own)) <= kTrackScatter_rad ||
        std::fabs(core::gf_angleDifference(way, own)) <= std::fabs(core::gf_angleDifference(way, between)))
        return false;
    m.track_deg = between * core::kDegreesPerRadian;
    return true;
}

}  // namespace

bool gf_mendContradictedSample(std::deque<TrackSample>& samples, const TrackSample& next) {
    if (samples.size() < 2) return false;
    const TrackSample& before = samples[samples.size() - 2];
    TrackSample& m = samples.back();
    if (!lf_airborneNeighbours(before, m, next)) return false;
    const bool altitude = lf_mendAltitude(before, m, next);
    const bool track = lf_mendTrack(before, m, next);
    return altitude || track;
}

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
