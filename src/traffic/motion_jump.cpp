// A jump of the feed on the ground: the next sample lies farther from the last than any taxi
// covers in the time between their records (another receiver's position, a position of the
// wrong aircraft, an aircraft towed while its transponder was off). Run as a leg, it would race
// the aircraft across the airport; the aircraft leaves the simulator where it is instead and is
// created again where the feed now has it, as the feed shows it: gone here, there again.
#include <algorithm>

#include "core/geo.h"
#include "core/log.h"
#include "core/week_slot.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kJumpMin_nm = 100.0 / core::kMetresPerNm;  // nearer is the feed's noise, run as a leg
constexpr double kJumpSpeedFactor = 2.0;
constexpr double kJumpSpeedMargin_kt = 30.0;
constexpr double kJumpMinLeg_s = 1.0;

}  // namespace

bool lf_isFeedJump(const TrackSample& from, const TrackSample& to) {
    if (to.stationary || to.airborne || from.airborne) return false;
    const double leg_s = to.recordTime_s - from.recordTime_s;
    if (leg_s <= 0.0) return false;  // not two records of the feed
    const double dist_nm = core::gf_distanceNm(from.position(), to.position());
    if (dist_nm <= kJumpMin_nm) return false;
    const double pace_kt = dist_nm / std::max(leg_s, kJumpMinLeg_s) * 3600.0;
    const double reported_kt = std::max(from.groundSpeed_kt, to.groundSpeed_kt);
    return pace_kt > kJumpSpeedFactor * reported_kt + kJumpSpeedMargin_kt;
}

bool lf_recreateAfterJump(SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (aircraft.state != StateInSim || !aircraft.onGround || aircraft.phase != PhaseTaxi || motion.takeOffRoll ||
        motion.landingRoll || aircraft.samples.size() < 2 || !lf_isFeedJump(aircraft.samples[0], aircraft.samples[1]))
        return false;
    auto& samples = aircraft.samples;
    const double jump_m = core::gf_distanceNm(samples[0].position(), samples[1].position()) * core::kMetresPerNm;
    core::g_logger.logf("          {:8} jumped {:.0F} m, created again there {}", aircraft.callsign, jump_m,
                        core::gf_logTimePrefix());
    samples.pop_front();  // created at the sample past the jump, when it is due
    MotionState& m = aircraft.motion;
    m.curveRunning = false;
    m.smoothStop = false;
    m.holdTicks = 0;
    m.latStep_deg = 0.0;
    m.lonStep_deg = 0.0;
    m.moving = false;  // the new object's first update repeats its creation position
    m.fixedHeading_rad.reset();
    aircraft.state = StateLiveryChange;  // the simulator's removal event brings it back as new
    g_removeQueue.push_back(aircraft.objectId);
    return true;
}

}  // namespace traffic
