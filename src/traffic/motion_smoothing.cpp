// The feed's positions on the ground scatter some 10 m about the aircraft's way. At a taxi's
// 15 kt a record every 2 s lies 15 m on: run through record by record, the way zigzags (an
// arrival turning off the runway ran 30° off its nose, a taxi's legs pointed 50° either side of
// its track) and a landing roll's speed swings by 20 kt from one leg to the next. The feed's
// ground speed and track are steady where its positions are not: each new ground record is
// drawn toward where they put it from the sample before.
#include <cmath>

#include "core/geo.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kSmoothedReported = 0.3;  // the share of the record's own position
constexpr double kSmoothFrom_kt = 5.0;     // slower, a record's scatter is no way at all
constexpr double kSmoothNoise_nm = 25.0 / core::kMetresPerNm;  // farther off, the aircraft went elsewhere
constexpr double kSmoothLongestGap_s = 10.0;

// An arrival's records from its approach on, until it heads for a stand (a stand's own way)
// or a touch-and-go makes its landing roll a take-off roll (followed as the feed shows it).
bool lf_smoothsGroundRecords(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (aircraft.phase == PhaseToStand || aircraft.phase == PhaseAtStand || motion.takeOffRoll) return false;
    return motion.approach || motion.landed;
}

}  // namespace

void lf_smoothGroundSample(const SimAircraft& aircraft, TrackSample& n) {
    if (aircraft.samples.empty() || !lf_smoothsGroundRecords(aircraft)) return;
    const TrackSample& m = aircraft.samples.back();
    if (n.airborne || m.airborne || n.stationary || m.stationary) return;
    if (n.groundSpeed_kt < kSmoothFrom_kt || m.groundSpeed_kt < kSmoothFrom_kt) return;
    const double gap_s = n.recordTime_s - m.recordTime_s;
    if (gap_s <= 0.0 || gap_s > kSmoothLongestGap_s) return;
    const double mTrack = m.track_deg * core::kRadiansPerDegree;
    const double track = mTrack + core::gf_angleDifference(mTrack, n.track_deg * core::kRadiansPerDegree) / 2.0;
    const double dist_nm = (m.groundSpeed_kt + n.groundSpeed_kt) / 2.0 * gap_s / 3600.0;
    const core::Position predicted = core::gf_destinationPoint(m.position(), track, dist_nm * core::kFeetPerNm);
    if (core::gf_distanceNm(predicted, n.position()) > kSmoothNoise_nm) return;
    n.lat_deg = predicted.lat_deg + kSmoothedReported * (n.lat_deg - predicted.lat_deg);
    n.lon_deg = predicted.lon_deg + kSmoothedReported * (n.lon_deg - predicted.lon_deg);
}

}  // namespace traffic
