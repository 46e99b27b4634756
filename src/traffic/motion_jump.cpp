// A jump of the feed on the ground: the next sample lies farther from the last than any taxi
// covers in the time between their records (another receiver's position, a position of the
// wrong aircraft, an aircraft towed while its transponder was off). Run as a leg, it would race
// the aircraft across the airport; the aircraft leaves the simulator where it is instead and is
// created again where the feed now has it, as the feed shows it: gone here, there again.
#include <algorithm>

#include "core/geo.h"
#include "core/log.h"
#include "core/week_slot.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kJumpMin_nm = 100.0 / core::kMetresPerNm;  // nearer is the feed's noise, run as a leg
constexpr double kJumpSpeedFactor = 2.0;
constexpr double kJumpSpeedMargin_kt = 30.0;
constexpr double kJumpMinLeg_s = 1.0;

// On a runway's roll the aircraft is brought to its records by the roll's own legs, whatever an
// outage of the service cut from them: removing it is the last resort, for a taxi the feed puts
// somewhere else. A roll counts as one where the aircraft runs at a roll's pace or its records
// there do, flagged or not (one created on its roll never had the take-off roll's flag set). A
// departure whose roll an outage cut at 45.5 kt vanished, came back 135 m on half a second
// later, stood 2.7 s and went on at 76 kt.
bool lf_onARunwaysRoll(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    const double pace_kt = motion.pace_nm * kTicksPerHour;
    return motion.takeOffRoll || motion.landingRoll || pace_kt >= kTakeOffRollSpeed_kt ||
           samples[0].reportedSpeed_kt >= kTakeOffRollSpeed_kt || samples[1].reportedSpeed_kt >= kTakeOffRollSpeed_kt;
}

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
    if (aircraft.state != StateInSim || !aircraft.onGround || aircraft.phase != PhaseTaxi ||
        aircraft.samples.size() < 2 || lf_onARunwaysRoll(aircraft) ||
        !lf_isFeedJump(aircraft.samples[0], aircraft.samples[1]))
        return false;
    auto& samples = aircraft.samples;
    const double jump_m = core::gf_distanceNm(samples[0].position(), samples[1].position()) * core::kMetresPerNm;
    core::g_logger.logf("          {:8} jumped {:.0F} m, created again there {}", aircraft.callsign, jump_m,
                        core::gf_logTimePrefix());
    samples.pop_front();  // created at the sample past the jump, when it is due
    aircraft.motion.fixedHeading_rad.reset();  // the new object's motion starts afresh (sim events)
    aircraft.state = StateLiveryChange;  // the simulator's removal event brings it back as new
    g_removeQueue.push_back(aircraft.objectId);
    return true;
}

}  // namespace traffic
