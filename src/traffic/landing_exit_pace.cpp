// The pace of a landing roll toward its turn-off across cut records: an airliner leaves the
// runway only at a taxi's speed and brakes to it as an airliner does, however late it runs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// An airliner brakes on its roll out at 3-5 kt/s; it leaves the runway for a taxiway at no more
// than a taxi's speed (a 45° rapid exit at 30 kt).
constexpr double kExitBraking_ktps = 5.0;
constexpr double kExitAtMost_kt = 30.0;

}  // namespace

// The way a roll at from_kt takes to slow to the exit's pace, braking as an airliner does.
double lf_exitBrakingWay_m(double from_kt, double exit_kt) {
    const double pace_kt = std::min(exit_kt, kExitAtMost_kt);
    if (from_kt <= pace_kt) return 0.0;
    const double time_s = (from_kt - pace_kt) / kExitBraking_ktps;
    return 0.5 * (from_kt + pace_kt) * time_s * core::kMetresPerNm / 3600.0;
}

// The least time that way takes: rolling on at from_kt, then braking to the exit's pace as an
// airliner does (evenly over the whole way where it is shorter): sooner, a late roll toward its
// exit was due there in proportion to the way.
std::int32_t lf_exitBrakingTicks(double way_m, double from_kt, double exit_kt) {
    const double pace_kt = std::min(exit_kt, kExitAtMost_kt);
    if (from_kt <= pace_kt) return 0;
    const double braking_m = lf_exitBrakingWay_m(from_kt, exit_kt);
    if (way_m <= braking_m) return lf_ticksFor(way_m / core::kMetresPerNm, 0.5 * (from_kt + pace_kt));
    return lf_ticksFor((way_m - braking_m) / core::kMetresPerNm, from_kt) +
           static_cast<std::int32_t>(std::lround((from_kt - pace_kt) / kExitBraking_ktps * kTicksPerHour / 3600.0));
}

// Where a roll turns off for an exit: where it can slow to the exit's pace, further down the
// runway than the exit where that lies nearer (then it taxis back to its records). Six seconds
// late and rolling at 114 kt where its records rolled at 78, the demo's KLM1366 (an E190) turned
// off toward a 45° rapid exit 400 m on at 66-78 kt.
core::Position lf_exitWithinBraking(const SimAircraft& aircraft, const core::Position& exit, double exit_kt) {
    const double from_kt = aircraft.motion.pace_nm * kTicksPerHour;
    const double braking_m = lf_exitBrakingWay_m(from_kt, exit_kt);
    if (core::gf_distanceNm(aircraft.position(), exit) * core::kMetresPerNm >= braking_m) return exit;
    return core::gf_destinationPoint(aircraft.position(), aircraft.motion.runwayHeading_rad,
                                     braking_m / core::kMetresPerNm * core::kFeetPerNm);
}

}  // namespace traffic
