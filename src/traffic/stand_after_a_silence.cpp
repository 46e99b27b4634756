// An arrival whose records come back after a silence of the feed standing where they then stay:
// its stand is the one there, and the vehicle needs it while it still has room to line up on it.
#include <algorithm>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kStandingBelow_kt = 1.0;
constexpr double kSamePlaceWithin_nm = 3.0 / core::kMetresPerNm;

}  // namespace

// The demo's TRA5312 (a B738 taxiing at 30 kt whose service went for 30 s) came back standing
// on its stand. Its stand was looked up only once the motion came within 35 m of it, 16 s after
// that record came; put 60° off its course 50 m on, the taxi had meanwhile turned onto the way
// straight to the stand on a taxi's turn and came up 18-24 m beside the stand's line 25 m short
// of its centre, from where it could not line up: it stood 1-12 m beside the stand.
bool lf_backStandingAfterASilence(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (samples.empty() || aircraft.motion.takeOffRoll || aircraft.motion.landingRoll) return false;
    const auto first = std::find_if(samples.begin(), samples.end(), [](const TrackSample& s) { return s.afterASilence; });
    return first != samples.end() && !first->airborne && first->reportedSpeed_kt < kStandingBelow_kt &&
           core::gf_distanceNm(first->position(), samples.back().position()) <= kSamePlaceWithin_nm &&
           core::gf_distanceNm(aircraft.position(), first->position()) <= kStandSearchLanded_nm;
}

}  // namespace traffic
