#include "traffic/motion.h"

#include <algorithm>
#include <cmath>

#include "airports/park_airport.h"
#include "core/aircraft_category.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/week_slot.h"
#include "simlink/sim_queues.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kMaxCurveParam = 0.999999;
constexpr double kRunwayLeft_rad = 15.0 * core::kRadiansPerDegree;
constexpr double kRollSlow_kt = 90.0;
constexpr double kClimbOutDone_ft = 800.0;
constexpr std::int32_t kGearUpCounter = -300;
constexpr double kFlareMaxHeight_ft = 400.0;
constexpr double kMaxPitchUp_rad = -0.5;
constexpr double kMaxPitchDown_rad = 0.17;
constexpr double kBankLimit_rad = 30.0 * core::kRadiansPerDegree;
constexpr double kWingsLevelBelow_ft = 50.0;

// Moves value by step toward limit, never past it.
double lf_stepToward(double value, double step, double limit) {
    if (step == 0.0) return value;
    const double next = value + step;
    return step > 0.0 ? std::min(next, limit) : std::max(next, limit);
}

bool lf_hasReversers(const SimAircraft& aircraft) {
    return aircraft.category == core::Large || aircraft.category == core::Heavy;
}

void lf_changeAltitude(SimAircraft& aircraft, double delta_ft) {
    aircraft.alt_ft += delta_ft;
    aircraft.motion.heightAboveGround_ft += delta_ft;  // until the simulator's next answer
}

// Without a curve (and along a stop): in phase 2, and in phases 0, 1 and 5 while turning,
// toward the target heading by one turn step; in phases 3, 4 and 6 by the heading rate.
void lf_steerHeading(SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    const std::uint32_t phase = aircraft.phase;
    if (phase == PhaseTaxi ||
        ((phase == PhasePushBack || phase == PhasePushedBack || phase == PhaseToStand) && motion.turning))
        aircraft.heading_rad = lf_turnToward(aircraft.heading_rad, motion.targetHeading_rad, aircraft.angleStep);
    else if (phase == PhaseTakeOff || phase == PhaseAirborne || phase == PhaseAtStand)
        aircraft.heading_rad =
            lf_turnToward(aircraft.heading_rad, motion.targetHeading_rad, std::fabs(motion.headingRate_rad));
}

// Step 1 of a tick: along the ground curve.
void lf_followGroundCurve(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    // A stop slows down by its parameter's pace; other curves are run at an even speed, or
    // braking down to it.
    const double next = motion.smoothStop || motion.curvePace_m <= 0.0
                            ? motion.curveParam + motion.curveStep
                            : lf_curveParamAfter(motion.curve, motion.curveParam, motion.curvePace_m);
    motion.curveParam = std::min(next, kMaxCurveParam);
    if (motion.curveBrake_m > 0.0)
        motion.curvePace_m = std::max(motion.curvePace_m - motion.curveBrake_m, motion.curveEndPace_m);
    core::Position point;
    double tangent = 0.0;
    if (!core::gf_curvePointAt(motion.curve, point, tangent, motion.curveParam)) {
        core::g_logger.logf("{} error in curve at index: {:.2F}", aircraft.callsign, motion.curveParam);
        return;
    }
    aircraft.lat_deg = point.lat_deg;
    aircraft.lon_deg = point.lon_deg;
    if (motion.smoothStop) {
        lf_steerHeading(aircraft);
        return;
    }
    if (aircraft.phase == PhasePushBack) tangent += core::kPi;
    aircraft.heading_rad = lf_turnToward(aircraft.heading_rad, tangent, aircraft.angleStep);
}

// The bank settles toward the turn's, with the wings level within 50 ft of the ground: a wing
// tip would touch, and pilots roll into a turn once clear of it. A helicopter turning toward the
// feed's track as it lifted off rolled to 3° a foot above its pad.
void lf_settleBank(SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    const double target = lf_heightAboveGround(aircraft) < kWingsLevelBelow_ft ? 0.0 : motion.bankTarget_rad;
    aircraft.bank_rad = std::clamp(lf_settleToward(aircraft.bank_rad, motion.bankStep_rad, target), -kBankLimit_rad, kBankLimit_rad);
}

// An airliner's climb-out ends 800 ft above the ground. A helicopter cruises lower: it leaves
// the climb-out once it has climbed away, whatever its height. Held to 800 ft, a helicopter
// levelling off at 500 ft flew its whole flight in the climb-out, 28° nose up.
bool lf_climbOutDone(const SimAircraft& aircraft) {
    return lf_isRotorcraft(aircraft) || lf_heightAboveGround(aircraft) >= kClimbOutDone_ft;
}

// The climb step settles on the leg's aim by at most its change per tick: an airliner's
// vertical speed changes gradually.
void lf_settleClimb(MotionState& motion) {
    motion.climbStep_ft = lf_stepToward(motion.climbStep_ft,
                                        std::copysign(motion.climbChange_ft, motion.climbTarget_ft - motion.climbStep_ft),
                                        motion.climbTarget_ft);
}

// Phase 3: rotation, then the climb-out in stages.
void lf_climbOutTick(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    --motion.takeOffCounter;
    if (motion.takeOffCounter >= 1) {
        aircraft.pitch_rad = lf_stepToward(aircraft.pitch_rad, motion.pitchStep_rad, aircraft.rotationPitch);
        return;
    }
    lf_settleBank(aircraft);
    const double climbTicks = std::max<std::uint32_t>(aircraft.climbPitchTicks, 1);
    const double climbPitchStep =
        lf_attitudeStep_rad(aircraft, aircraft.rotationPitch, aircraft.climbPitch, climbTicks, kRotationPitchRate_rad);
    aircraft.pitch_rad = lf_stepToward(aircraft.pitch_rad, climbPitchStep, aircraft.climbPitch);
    lf_settleClimb(motion);
    // The climb-out's shares of the climb step rise in steps (a tenth, a fifth, a half, all of
    // it); from the first tenth, taken at the lift-off, the climb flown follows them at the pace
    // the climb step changes, not at once: the last step alone added 1,500 ft/min within a tick
    // to a departure climbing at 3,000.
    const double wanted_ft = lf_climbShare(motion.takeOffCounter) * motion.climbStep_ft;
    const double before_ft = motion.takeOffCounter == 0 ? wanted_ft : motion.verticalSpeed_fpm / 6000.0;
    const double flown_ft =
        lf_stepToward(before_ft, std::copysign(motion.climbChange_ft, wanted_ft - before_ft), wanted_ft);
    lf_changeAltitude(aircraft, flown_ft);
    motion.verticalSpeed_fpm = flown_ft * 6000.0;
    if (motion.takeOffCounter == kGearUpCounter) lf_sendGear(aircraft, false);
    if (motion.takeOffCounter < kGearUpCounter && aircraft.pitch_rad == aircraft.climbPitch && lf_climbOutDone(aircraft)) {
        lf_sendThrottle(aircraft, lf_isRotorcraft(aircraft) ? 4 : 3);
        aircraft.setPhase(PhaseAirborne);
        motion.takeOffCounter = 1;
        motion.takeOffRoll = false;
        // Held until the next sample step gives the air attitude.
        motion.pitchTarget_rad = aircraft.pitch_rad;
        motion.bankTarget_rad = aircraft.bank_rad;
    }
}

// The flare: the descent to the runway in stages. True while a stage runs the altitude.
bool lf_flareTick(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const double cg = motion.staticCgHeight_ft;
    if (!aircraft.onGround && (motion.climbStep_ft < 0.0 || motion.landingStage > 0)) {
        const double height = lf_heightAboveGround(aircraft);
        const bool approach = motion.approach && height <= kFlareMaxHeight_ft;
        const std::uint32_t stage = lf_flareStage(height, cg, approach, motion.landingStage);
        if (stage == 1 && motion.landingStage == 0) {
            const double ticks = std::max<std::uint32_t>(aircraft.pitchChangeTicks, 1);
            motion.pitchStep_rad = (kFlarePitch_rad - aircraft.pitch_rad) / ticks;
            motion.bankStep_rad = -aircraft.bank_rad / ticks;
        }
        if (stage == 3 && motion.landingStage < 3) lf_sendThrottle(aircraft, 0);
        motion.landingStage = stage;
    }
    if (motion.landingStage == 0) return false;
    if (aircraft.onGround) {
        // Touched down: the nose comes down to the resting pitch.
        aircraft.pitch_rad = lf_stepToward(aircraft.pitch_rad, motion.pitchStep_rad, motion.staticPitch_rad);
        aircraft.bank_rad = lf_stepToward(aircraft.bank_rad, motion.bankStep_rad, 0.0);
        if (aircraft.pitch_rad == motion.staticPitch_rad) {
            aircraft.bank_rad = 0.0;
            motion.pitchStep_rad = 0.0;
            motion.bankStep_rad = 0.0;
            motion.landingStage = 0;
        }
        return true;
    }
    aircraft.pitch_rad = lf_stepToward(aircraft.pitch_rad, motion.pitchStep_rad, kFlarePitch_rad);
    aircraft.bank_rad = lf_stepToward(aircraft.bank_rad, motion.bankStep_rad, 0.0);
    // Never below the ground: it waits there for the simulator to report the touchdown.
    const double aboveGround_ft = std::max(0.0, aircraft.alt_ft - lf_groundAltitude(aircraft));
    lf_changeAltitude(aircraft, -std::min(lf_flareSink_ft(motion.landingStage), aboveGround_ft));
    motion.verticalSpeed_fpm = lf_flareVerticalRate_fpm(motion.landingStage);
    return true;
}

void lf_attitudeTick(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (aircraft.phase == PhaseTakeOff) {
        lf_climbOutTick(aircraft);
        return;
    }
    if (lf_flareTick(aircraft)) return;
    if (aircraft.onGround) {
        aircraft.pitch_rad = motion.staticPitch_rad;
        aircraft.bank_rad = 0.0;
        return;
    }
    aircraft.pitch_rad = std::clamp(lf_settleToward(aircraft.pitch_rad, motion.pitchStep_rad, motion.pitchTarget_rad),
                                    kMaxPitchUp_rad, kMaxPitchDown_rad);
    lf_settleBank(aircraft);
    lf_settleClimb(motion);
    lf_changeAltitude(aircraft, motion.climbStep_ft);
    motion.verticalSpeed_fpm = motion.climbStep_ft * 6000.0;
}

}  // namespace

void lf_followCurve(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    // From where the simulator created it a frame ago: the first tick moves on, as every later
    // one does (a first update repeating the creation pose stood the aircraft still for a frame).
    motion.moving = true;
    const std::uint32_t phase = aircraft.phase;
    if (motion.curveRunning) {
        lf_followGroundCurve(aircraft);
    } else {
        lf_steerHeading(aircraft);
        if (motion.holdTicks > 0) {
            --motion.holdTicks;  // turning where it stands
        } else if (phase != PhasePushedBack) {
            aircraft.lat_deg += motion.latStep_deg;
            aircraft.lon_deg = lf_wrapLongitude(aircraft.lon_deg + motion.lonStep_deg);
            if (motion.stepGainTicks > 0) {
                motion.latStep_deg += motion.latStepGain_deg;
                motion.lonStep_deg += motion.lonStepGain_deg;
                --motion.stepGainTicks;
            }
            lf_turnSteps(aircraft);
        }
    }
    lf_rotateWhenFastEnough(aircraft);
    lf_attitudeTick(aircraft);
    aircraft.heading_rad = lf_wrapHeading(aircraft.heading_rad);
}

void lf_turnWhileStanding(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (!motion.linesUp || !aircraft.onGround) return;
    aircraft.heading_rad =
        lf_wrapHeading(lf_turnToward(aircraft.heading_rad, motion.targetHeading_rad, aircraft.angleStepDefault));
}

namespace {

// The roll begins where the aircraft touches down: the leg is planned again from there, the
// first ground record staying its target. Flown on at the flare's speed to that record, an
// arrival whose records dropped 10 kt at the touchdown ran up to 2 s at its approach speed on
// the runway, and its braking began 30 m ahead of the feed's.
void lf_rollFromTouchdown(SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    if (samples.empty() || samples.front().airborne || samples.front().stationary) return;
    const TrackSample& target = samples.front();
    const double feedNow_s = target.recordTime_s - std::max(0, target.dueTick - lf_currentTick()) / 100.0;
    const core::Position at = aircraft.position();
    const core::Position oneStepOn{at.lat_deg + aircraft.motion.latStep_deg, at.lon_deg + aircraft.motion.lonStep_deg};
    const double touchdown_kt = core::gf_distanceNm(at, oneStepOn) * kTicksPerHour;
    TrackSample& here = lf_planAgainFromHere(aircraft);
    here.recordTime_s = feedNow_s;  // the feed's time now, by the target's record
    here.groundSpeed_kt = touchdown_kt;
}

}  // namespace

void lf_landed(SimAircraft& aircraft) {
    if (aircraft.state == StateRemoving || aircraft.phase == PhaseTakeOff) return;
    MotionState& motion = aircraft.motion;
    if (motion.approach || motion.landingStage > 0) {
        motion.landingRoll = true;
        motion.landed = true;
        motion.slowestSinceLanding_kt = 1e9;
        motion.rollOutRate_ktps = 0.0;
        motion.runwayPoint.reset();  // the runway it left is not the one it landed on
        motion.runwayFromCutRecords = false;
        motion.touchdownHeading_rad = aircraft.heading_rad;
        motion.approach = false;
        lf_rollFromTouchdown(aircraft);
        core::g_logger.logf("          {:8} landed {}", aircraft.callsign, core::gf_logTimePrefix());
        lf_sendSpoilers(aircraft, true);
        if (aircraft.category != core::Light)
            lf_setEngineLevers(aircraft, 100.0, lf_hasReversers(aircraft) ? -100.0 : 100.0);
        const auto n = static_cast<std::int32_t>(aircraft.landedTicks);
        if (n <= 0) {
            core::g_logger.logf("{} ! onGround slots {:.1F}", aircraft.callsign, static_cast<double>(n));
            motion.pitchStep_rad = motion.staticPitch_rad;
        } else {
            motion.pitchStep_rad = (motion.staticPitch_rad - aircraft.pitch_rad) / n;
            motion.bankStep_rad = -aircraft.bank_rad / n;
        }
        if (motion.landingStage == 0) motion.landingStage = 4;  // the nose still comes down
        g_identityCheckList.push_back(aircraft.hexId);
    }
    aircraft.onGround = true;
    motion.climbStep_ft = 0.0;
    motion.climbTarget_ft = 0.0;
    motion.takeOffCounter = 1;
    // Standing on the runway it no longer sinks.
    motion.verticalSpeed_fpm = 0.0;
    aircraft.verticalSpeedToSend_fps = 0.0;
}

double lf_speedToSend(const SimAircraft& aircraft) {
    if (aircraft.samples.empty() || aircraft.oldest().stationary) return 0.0;
    if (aircraft.onGround) return aircraft.motion.signedGroundSpeed_kt;
    const TrackSample& next = aircraft.oldest();
    return next.airborne ? lf_sentAirspeed_kt(next.airspeed_kt, next.groundSpeed_kt) : next.groundSpeed_kt;
}

void lf_landingRollStep(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    const bool light = aircraft.category == core::Light;
    if (std::fabs(core::gf_angleDifference(motion.touchdownHeading_rad, aircraft.heading_rad)) >= kRunwayLeft_rad) {
        lf_sendFlaps(aircraft, 0);
        motion.landingRoll = false;
        lf_sendThrottle(aircraft, lf_isRotorcraft(aircraft) ? 4 : 0);
        lf_sendSpoilers(aircraft, false);
        if (!light) lf_setEngineLevers(aircraft, 0.0, 0.0);
        lf_sendLights(aircraft, {1, 1, 0, 1, 0, 1, 1});
        return;
    }
    const double speed = aircraft.samples.empty() ? 0.0 : aircraft.samples.front().groundSpeed_kt;
    if (speed <= kRollSlow_kt) {
        lf_sendSpoilers(aircraft, false);
        if (!light) lf_setEngineLevers(aircraft, 0.0, 0.0);
        lf_sendFlaps(aircraft, 1);
    }
}

}  // namespace traffic
