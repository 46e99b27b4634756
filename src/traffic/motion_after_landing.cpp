// After the touchdown: an arrival slows down and stays slow on that ground run. Records cut by an
// outage of the service leave its landing roll with nothing queued; it slows to a stop on the
// runway, and the records that come back lie far ahead, still rolling. Led by their pace, an
// arrival slowed to 1.5 kt accelerated along the runway to 61 kt, jumped 301 m in one frame
// (its vehicle had lost it) and rolled on at 87 kt.
#include <algorithm>
#include <optional>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

constexpr double kTaxiTop_kt = 30.0;  // an airliner taxis at 30 kt at most, a fast exit included

}  // namespace

// Changed from following the records' pace wherever they are: once it has landed, the aircraft
// never rolls faster than the slowest it has rolled since, or 30 kt when that is slower. It lags
// its records instead; a record far ahead that it cannot reach at that pace is the jump rule's.
std::optional<double> lf_landedPaceCap_kt(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (!motion.landed || motion.takeOffRoll || !aircraft.onGround || motion.slowestSinceLanding_kt >= 1e9)
        return std::nullopt;
    return std::max(kTaxiTop_kt, motion.slowestSinceLanding_kt);
}

// A landing roll has no pace before its first leg (one first seen on its roll, just created):
// taken for a stop, it held the roll to 30 kt from 122 kt, braking at 7 kt/s.
void lf_noteSlowestSinceLanding(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (!motion.landed || motion.takeOffRoll || !aircraft.onGround || (motion.landingRoll && motion.pace_nm <= 0.0))
        return;
    motion.slowestSinceLanding_kt = std::min(motion.slowestSinceLanding_kt, motion.pace_nm * kTicksPerHour);
}

void lf_holdPaceAfterLanding(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    const std::optional<double> cap_kt = lf_landedPaceCap_kt(aircraft);
    if (!cap_kt || samples.size() < 2 || samples[1].stationary) return;
    const double dist_nm = core::gf_distanceNm(aircraft.position(), samples[1].position());
    const std::int32_t needed = std::max(kMinLegTicks, lf_ticksFor(dist_nm, *cap_kt));
    if (samples[1].dueTick - tick >= needed) return;
    lf_delayNextSample(samples, tick + needed);
}

}  // namespace traffic
