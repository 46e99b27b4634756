// The sample step: when the oldest track sample of an aircraft is due, where it must be at the
// next one, on the ground or in the air, and what its engines, flaps and gear do meanwhile.
#include <algorithm>
#include <cmath>
#include <optional>

#include "airports/park_airport.h"
#include "core/aircraft_category.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/week_slot.h"
#include "traffic/stand_choice.h"
#include "traffic/feed_window.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

void lf_applyTakeOffThrottle(SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const double first = samples[0].groundSpeed_kt;
    const double second = samples.size() > 1 ? samples[1].groundSpeed_kt : first;
    lf_sendThrottle(aircraft, lf_takeOffThrottle(first, second, lf_isRotorcraft(aircraft)));
}

// A ground curve planned in the roll (a stop, a turn) must not go on in the air: a probe's
// speed after lift-off fell evenly from 301 kt to 23 kt within 10 s along such a curve while
// the feed said 160 kt. The aircraft flies the straight leg to its next sample instead.
void lf_leaveGroundCurve(SimAircraft& aircraft) {
    aircraft.motion.curveRunning = false;
    aircraft.motion.smoothStop = false;
    aircraft.motion.holdTicks = 0;
}

// In a take-off roll with the first speed at 43 kt or more: does it lift off now?
void lf_rotationCheck(SimAircraft& aircraft) {
    lf_noteRollRecord(aircraft);
    const auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[0].groundSpeed_kt < kTakeOffRollSpeed_kt) return;
    bool allClimbFast = true;
    bool allAirborne = true;
    bool allFastEnough = true;
    const double takeOffSpeed = lf_takeOffSpeed_kt(aircraft.category);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        allClimbFast = allClimbFast && samples[i].verticalRate_fpm > 256.0;
        allAirborne = allAirborne && samples[i].airborne;
        allFastEnough = allFastEnough && samples[i].groundSpeed_kt >= takeOffSpeed;
    }
    const double climbA = aircraft.motionFactor;
    if (!allClimbFast) {
        if (allAirborne && allFastEnough) lf_liftOffAtAnAirlinersSpeed(aircraft, lf_liftOffClimbStep(aircraft, climbA));
        return;
    }
    if (!allAirborne) {
        lf_liftOffAtAnAirlinersSpeed(aircraft, lf_liftOffClimbStep(aircraft, climbA));
        return;
    }
    // Toward the next sample's altitude, no steeper than an airliner climbs away: lifted off
    // late behind records cut by an outage of the service, a departure aimed at a record 1,400 ft
    // up and due 8 s later, and climbed at 7,700 ft/min.
    const std::int32_t ticks = std::max(kMinLegTicks, samples[1].dueTick - lf_currentTick());
    const double climb_ft = std::max(0.1, samples[1].alt_ft - aircraft.alt_ft) / ticks;
    lf_liftOffAtAnAirlinersSpeed(aircraft, std::min(climb_ft, kMaxClimb_fpm / 6000.0));
}

// A helicopter needs no take-off run: it lifts off toward its first airborne sample at whatever
// speed it has. Held to an airliner's 43 kt rotation check, a helicopter whose records turned
// airborne at 40 kt ran on along the ground at 61 kt and lifted off 4.4 s after the feed.
bool lf_rotorcraftLiftsOff(const SimAircraft& aircraft) {
    return lf_isRotorcraft(aircraft) && aircraft.samples.size() >= 2 && aircraft.samples[1].airborne;
}

// How far the aircraft went per tick on its way here: nothing after a stop or a hold.
double lf_pace_nm(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if ((motion.curveRunning && motion.smoothStop) || (!motion.curveRunning && motion.holdTicks > 0)) return 0.0;
    // Braking along a curve (run to its end or cut): the pace it had come down to.
    if (motion.curveBrake_m > 0.0) return motion.curvePace_m / core::kMetresPerNm;
    const core::Position here = aircraft.position();
    return core::gf_distanceNm(here, {here.lat_deg + motion.latStep_deg, here.lon_deg + motion.lonStep_deg});
}

// The landing roll keeps to the feed's schedule as the approach does, a quarter of the gap per
// sample step at the feed's own pace, not all of it in the next leg: an arrival that reached
// the runway half a second ahead of its records ran the first leg of its roll at 98 kt between
// records of 127 and 123 kt, then 121 kt again (-8 kt/s over the touchdown).
bool lf_keepRollToFeedSchedule(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (!aircraft.motion.landingRoll || samples.size() < 2 || samples[1].stationary) return false;
    const double feedLeg_s = samples[1].recordTime_s - samples[0].recordTime_s;
    const double feedLeg_nm = core::gf_distanceNm(samples[0].position(), samples[1].position());
    if (feedLeg_s <= 0.0 || feedLeg_nm <= 0.0) return false;
    const double feedPace_kt = feedLeg_nm / feedLeg_s * 3600.0;
    if (feedPace_kt < kTakeOffRollSpeed_kt) return false;  // slowing to turn off: by its records
    const double dist_nm = core::gf_distanceNm(aircraft.position(), samples[1].position());
    const auto planned = tick + std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround(dist_nm / feedPace_kt * kTicksPerHour)));
    const std::int32_t due = lf_keepToFeedSchedule(planned, tick, dist_nm, feedPace_kt, samples[1].dueTick);
    samples[1].dueTick = due;
    lf_keepOrder(samples);
    return true;
}

}  // namespace

void lf_updateAircraft(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    while (samples.size() >= 2 && !aircraft.onGround && samples[1].stationary && !lf_isRotorcraft(aircraft))
        samples.erase(samples.begin() + 1);
    if (samples.size() < 2 && !lf_prolongTrack(aircraft)) {
        // Its last chance of a stand near the park airport, learned as a soft option.
        if (aircraft.phase != PhaseAtStand) lf_assignStandNearUser(aircraft);
        lf_removeAircraft(aircraft);
        return;
    }
    lf_moveOnGround(aircraft, tick);
}

namespace {

// A straight leg on the ground after the touchdown, entered much faster than its even pace:
// the speed falls from the speed flown within an airliner's braking, evenly over the leg, or at
// the braking rate (reaching the leg's end sooner) where the leg's time is too long for that. A
// landing roll cut by an outage of the service got its records back taxiing at 15 kt off the
// runway; the leg across the gap was run at their pace from its first tick: 100 kt down to 64
// kt at once.
void lf_brakeAlongLeg(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    TrackSample& next = aircraft.samples[1];
    const std::int32_t ticks = std::max(kMinLegTicks, next.dueTick - tick);
    const double dLat = motion.latStep_deg * ticks;
    const double dLon = motion.lonStep_deg * ticks;
    const core::Position here = aircraft.position();
    const double length_m = core::gf_distanceNm(here, {here.lat_deg + dLat, here.lon_deg + dLon}) * core::kMetresPerNm;
    const double from_m = motion.pace_nm * core::kMetresPerNm;  // per tick
    const double even_m = length_m / ticks;
    const double brake_m = kGroundBrakePerTick_m;
    if (!motion.landed || motion.takeOffRoll || motion.holdTicks > 0 || length_m <= 0.0 ||
        motion.pace_nm * kTicksPerHour <= kBrakeFromAbove_kt || from_m - even_m <= 100.0 * brake_m)
        return;
    double end_m = 2.0 * even_m - from_m;  // changing evenly over the leg's time
    double moveTicks = ticks;
    if (end_m < 0.0 || (from_m - end_m) / ticks > brake_m) {
        end_m = std::sqrt(std::max(0.0, from_m * from_m - 2.0 * brake_m * length_m));
        moveTicks = 2.0 * length_m / (from_m + end_m);
    }
    const auto n = std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround(moveTicks)));
    next.dueTick = tick + n;
    lf_setEvenlyChangingSteps(motion, dLat, dLon, from_m / length_m, n);
}

}  // namespace

void lf_setEvenlyChangingSteps(MotionState& motion, double dLat, double dLon, double firstShare, std::int32_t ticks) {
    const double gainShare = ticks > 1 ? 2.0 * (1.0 / ticks - firstShare) / (ticks - 1) : 0.0;
    motion.latStep_deg = dLat * firstShare;
    motion.lonStep_deg = dLon * firstShare;
    motion.latStepGain_deg = dLat * gainShare;
    motion.lonStepGain_deg = dLon * gainShare;
    motion.stepGainTicks = ticks - 1;
}

void lf_moveOnGround(SimAircraft& aircraft, std::int32_t tick) {
    if (lf_recreateAfterJump(aircraft)) return;
    MotionState& motion = aircraft.motion;
    motion.airportGround_ft = lf_ownAirportGround_ft(aircraft);
    motion.pace_nm = lf_pace_nm(aircraft);
    motion.paceBearing_rad = lf_stepBearing_rad(aircraft);
    lf_noteSlowestSinceLanding(aircraft);
    lf_noteRollOutRate(aircraft);
    motion.curveRunning = false;
    motion.curveBrake_m = 0.0;
    motion.holdTicks = 0;
    motion.stepGainTicks = 0;
    motion.stepTurnTicks = 0;
    motion.linesUp = false;
    aircraft.angleStep = aircraft.angleStepDefault;  // a curve planned below may raise it
    {
        auto& samples = aircraft.samples;
        if (samples[1].position() == samples[0].position()) samples[1].stationary = true;
        if (!samples[1].stationary)
            motion.targetHeading_rad = core::gf_initialBearing(samples[0].position(), samples[1].position());
    }
    bool rollLeg = false;
    if (aircraft.onGround) {
        rollLeg = (aircraft.phase == PhaseTaxi && lf_planTakeOffRollLeg(aircraft, tick)) ||
                  lf_planLandingRollLeg(aircraft, tick);
        if (!rollLeg) {
            if (aircraft.phase != PhasePushBack && aircraft.phase != PhasePushedBack && aircraft.phase != PhaseAtStand) {
                if (!lf_keepRollToFeedSchedule(aircraft, tick)) lf_limitGroundPace(aircraft, tick);
                lf_limitRollAcceleration(aircraft, tick);
                lf_holdPaceAfterLanding(aircraft, tick);
            }
            lf_groundDriver(aircraft, tick);
        }
    } else {
        lf_planAirStep(aircraft, tick);
    }
    if (aircraft.state == StateRemoving || aircraft.erase || aircraft.samples.size() < 2) return;

    const TrackSample& next = aircraft.samples[1];
    if (next.stationary) {
        lf_lineUpWhileWaiting(aircraft);
        motion.latStep_deg = 0.0;
        motion.lonStep_deg = 0.0;
        motion.climbStep_ft = aircraft.onGround ? 0.0 : motion.climbStep_ft;
        if (!motion.landingRoll && !motion.takeOffRoll) {
            motion.slackEarly = std::max(kBaseSlack, motion.slackEarly - 100);
            motion.slackLate = std::max(kBaseSlack, motion.slackLate - 100);
        }
    } else if (rollLeg) {
        lf_groundStep(aircraft);  // the take-off or landing roll planned its steps
    } else {
        const std::int32_t ticks = std::max(kMinLegTicks, next.dueTick - tick - motion.holdTicks);
        motion.latStep_deg = (next.lat_deg - aircraft.lat_deg) / ticks;
        double dLon = next.lon_deg - aircraft.lon_deg;
        if (dLon > 180.0) dLon -= 360.0;
        if (dLon < -180.0) dLon += 360.0;
        motion.lonStep_deg = dLon / ticks;
        if (aircraft.onGround && !motion.curveRunning) lf_brakeAlongLeg(aircraft, tick);
        if (aircraft.onGround)
            lf_groundStep(aircraft);
        else
            lf_airConfiguration(aircraft, lf_changeAirSpeedGradually(aircraft, tick, ticks));
    }
    if (aircraft.samples.empty()) return;
    motion.legFromRecordTime_s = aircraft.samples.front().recordTime_s;
    aircraft.samples.pop_front();
}

void lf_groundStep(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const auto& samples = aircraft.samples;
    if (aircraft.phase == PhaseAirborne || aircraft.phase == PhaseAtStand) aircraft.setPhase(PhaseTaxi);
    if (!motion.takeOffRoll) {
        if (motion.landingRoll)
            lf_landingRollStep(aircraft);
        else
            lf_sendThrottle(aircraft, lf_isRotorcraft(aircraft) ? 4 : 0);
    } else {
        lf_applyTakeOffThrottle(aircraft);
    }
    if (aircraft.phase != PhaseTakeOff && motion.landingStage == 0) {
        aircraft.pitch_rad = motion.staticPitch_rad;
        aircraft.bank_rad = 0.0;
        motion.pitchStep_rad = 0.0;
        motion.bankStep_rad = 0.0;
    }
    motion.climbStep_ft = 0.0;
    motion.climbTarget_ft = 0.0;
    motion.verticalSpeed_fpm = 0.0;
    const double second = samples.size() > 1 ? samples[1].groundSpeed_kt : 0.0;
    motion.topSpeedSinceStand_kt = std::max(motion.topSpeedSinceStand_kt, second);
    motion.signedGroundSpeed_kt = aircraft.phase == PhasePushBack ? -kPushBackSpeed_kt : second;
    if (aircraft.phase != PhaseTakeOff && lf_rotorcraftLiftsOff(aircraft))
        lf_takeOff(aircraft, lf_liftOffClimbStep(aircraft, aircraft.motionFactor));
    else if (motion.takeOffRoll && aircraft.phase != PhaseTakeOff)
        lf_rotationCheck(aircraft);
}

void lf_startTakeOffRoll(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (motion.towed) core::g_logger.logError("towed aircraft takes-off?");
    motion.takeOffRoll = true;
    lf_sendThrottle(aircraft, 0);
    lf_sendSpoilers(aircraft, false);
    lf_sendFlaps(aircraft, 1);
    motion.approach = false;
    motion.landed = false;
    lf_sendLights(aircraft, {1, 1, 1, 1, 1, 1, 0});
    motion.slackEarly = kCutSlackEarly;
    motion.slackLate = kCutSlackLateInRoll;
}

void lf_takeOff(SimAircraft& aircraft, double climbStep_ft) {
    MotionState& motion = aircraft.motion;
    const std::int32_t rotation = static_cast<std::int32_t>(std::max<std::uint32_t>(aircraft.rotationTicks, 1));
    motion.takeOffCounter = rotation;
    motion.pitchStep_rad =
        lf_attitudeStep_rad(aircraft, aircraft.pitch_rad, aircraft.rotationPitch, rotation, kRotationPitchRate_rad);
    aircraft.bank_rad = 0.0;
    motion.bankStep_rad = 0.0;
    motion.bankTarget_rad = 0.0;
    motion.climbStep_ft = climbStep_ft;
    motion.climbTarget_ft = climbStep_ft;
    motion.climbChange_ft = kClimbChange_fpmps / 6000.0 / 100.0;
    motion.runwayPoint.reset();  // the next take-off finds its own runway
    motion.runwayFromCutRecords = false;
    motion.rollRecords = {};  // the next take-off notes its own
    lf_leaveGroundCurve(aircraft);
    if (!motion.takeOffRoll) lf_startTakeOffRoll(aircraft);
    aircraft.setPhase(PhaseTakeOff);
    aircraft.onGround = false;
    motion.landingStage = 0;
    core::g_logger.logf("          {:8} took-off {}", aircraft.callsign, core::gf_logTimePrefix());
}

}  // namespace traffic
