#include "traffic/ground_vehicle.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "airports/stand.h"
#include "core/geo.h"
#include "traffic/ground_turn_round.h"
#include "traffic/ground_turn_round_once.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/removal_rules.h"
#include "traffic/stand_creep.h"

namespace traffic {

namespace {

constexpr double kTick_s = vehicle::kTick_s;
constexpr double kMpsPerKt = vehicle::kMpsPerKt;
constexpr double kMetresPerDegree = vehicle::kMetresPerDegree;
// The smallest turn at the main gear taxiing, and under a tug pushing back.
constexpr double kTaxiTurnRadius_m = vehicle::kTaxiTurnRadius_m;
constexpr double kPushTurnRadius_m = 16.0;
constexpr double kMaxTurnPerTick_rad = vehicle::kMaxTurnPerTick_rad;
// Above this a ground roll is no taxi: a take-off roll gains and a landing roll brakes faster.
constexpr double kRollAbove_mps = 40.0 * kMpsPerKt;
constexpr double kTaxiGain_mps2 = 2.5 * kMpsPerKt;
constexpr double kTakeOffGainSlow_mps2 = 3.8 * kMpsPerKt;
// A roll gains no faster however far behind its target it is (left behind where it turned onto
// the runway on its wheels while the motion pivoted): caught up at 7.5 kt/s beyond 60 m,
// departures' rolls gained 7-7.7 kt within a second.
constexpr double kTakeOffGain_mps2 = 5.0 * kMpsPerKt;
// Off the ground, still driving on to the motion's pose after a lift-off, the vehicle's speed
// changes within what an airliner's first climb allows (less than 4 kt within a second): catching
// up at a roll's 5 kt/s, climb-outs gained 5 kt within a second.
constexpr double kClimbOutChange_mps2 = 3.3 * kMpsPerKt;
// Landed, a vehicle no farther than this behind its target does not gain (it lags a little).
constexpr double kLandingRollLagAtMost_m = 50.0;
constexpr double kTaxiBrake_mps2 = 3.0 * kMpsPerKt;
constexpr double kSlowRollBrake_mps2 = 3.8 * kMpsPerKt;
constexpr double kRollBrake_mps2 = 7.0 * kMpsPerKt;
constexpr std::int32_t kStillARoll_ticks = 800;  // a landing roll's braking, since its runway roll's speed
// The braking the vehicle plans with toward a slower target: below what it may brake, so that
// the last metres are reached on its own rate.
constexpr double kPlannedBrake_mps2 = vehicle::kPlannedBrake_mps2;
// Catching up: a metre behind adds this to the speed, up to a limit.
constexpr double kCatchUpPerMetre_ps = 0.4;
constexpr double kCatchUpMax_mps = 12.0 * kMpsPerKt;
constexpr double kCatchUpShare = 0.3;
// With the target far off its nose the vehicle turns first, at the speed of its tightest turn
// (faster, the turn rate's limit would widen it); standing, it sets off to turn toward a target
// that is not within a few metres.
constexpr double kTurnFirstAbove_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kSetOffToTurnBeyond_m = 8.0;
// A target behind the nose nearer than this is waited for (it slowed faster than the vehicle
// could, or stopped short): a loop to get behind it again is no taxi. Farther, the feed turned
// round, and so does the vehicle.
constexpr double kTurnRoundBeyond_m = 40.0;
// The target's speed, measured from its moves, settles with this share per tick.
constexpr double kTargetSpeedShare = 0.08;
constexpr double kMaxTargetSpeed_mps = 120.0;
// Farther than this from the target, the vehicle is put on it: the aircraft was moved (a new
// object, a jump of the feed), not driven.
constexpr double kLostTarget_m = 300.0;
// Standing at its stand, the vehicle settles on the stand's centre and heading when it stopped
// this close (the one snap a stand arrival has, too small to be seen: a snap of 1.9 m showed as
// a slide sideways). Farther, it stays where it stopped, along the stand's line.
constexpr double kStandSnap_m = 0.5;
constexpr double kStandSnapHeading_rad = 1.0 * core::kRadiansPerDegree;
// Onto its stand the vehicle closes on the lead-in line as if aiming this far ahead on it, its
// nose along the line over the last metres.
constexpr double kLeadInLook_m = 8.0;
constexpr double kLeadInStraight_m = 1.5;
// It brakes to stop at the centre's mark when it is this near the line.
constexpr double kLeadInStopBeside_m = 6.0;
constexpr double kShownOnStandWithin_m = vehicle::kShownOnStandWithin_m;
constexpr double kCaughtUp_m = 1.0;
constexpr double kCaughtUpSpeed_mps = 1.0 * kMpsPerKt;
// The queued samples looked through for a stop ahead, and how far ahead it may lie.
constexpr std::size_t kStopLookAhead = 4;
constexpr double kStopAheadWithin_m = 300.0;
// A leg the motion runs slower than this is a crawl: no taxi's pace (the taxi sets off faster).
constexpr double kCrawlBelow_mps = 2.0 * kMpsPerKt;
// A target that sets off this fast while the vehicle turns round is followed at once (a roll).
constexpr double kTurnRoundLeftBehind_mps = 25.0 * kMpsPerKt;
// Joining the records' way after such a turn round: aiming this far ahead per metre aside (an
// angle of some 22°), at most so far, until it is this near the way.
constexpr double kJoinLookAheadPerMetreAside = 2.5;
constexpr double kJoinLookAheadAtMost_m = 80.0;
constexpr double kJoinedWithin_m = 3.0;
constexpr double kStoppedBelow_mps = vehicle::kStoppedBelow_mps;
// Handed back, the offset fades out at 1 m/s at least, within two seconds to a minute: in the
// air no faster than its way and speed change at 1.5 kt/s (metres per tick per tick).
constexpr double kFadeTicksPerMetre = 100.0;
constexpr std::int32_t kFadeTicksMin = 200;
constexpr std::int32_t kFadeTicksMax = 6000;
constexpr double kFadeChange_mpt2 = 1.5 * kMpsPerKt * kTick_s * kTick_s;
// After the lift-off the heading sent merges from the vehicle's into the motion's over this.
constexpr std::int32_t kAirHeadingMergeTicks = 300;

using Offset = vehicle::Offset;

Offset lf_offset(double fromLat_deg, double fromLon_deg, double toLat_deg, double toLon_deg) {
    return vehicle::lf_offset(fromLat_deg, fromLon_deg, toLat_deg, toLon_deg);
}

double lf_signedTurn(double from_rad, double to_rad) { return vehicle::lf_signedTurn(from_rad, to_rad); }

bool lf_pushedBack(const SimAircraft& aircraft) {
    return aircraft.phase == PhasePushBack || aircraft.motion.signedGroundSpeed_kt < 0.0;
}

void lf_putOnTarget(SimAircraft& aircraft, double speed_mps) {
    GroundVehicle& v = aircraft.vehicle;
    v.active = true;
    v.objectId = aircraft.objectId;
    v.lat_deg = aircraft.lat_deg;
    v.lon_deg = aircraft.lon_deg;
    v.heading_rad = aircraft.heading_rad;
    v.speed_mps = speed_mps;
    v.targetSpeed_mps = std::fabs(speed_mps);
    v.fadeTicks = 0;
    v.turningRoundOnce = false;
    v.closingOnTheWay = false;
    v.creepsOntoItsStand = false;
    v.wayBackEndsThere = false;
}

// The speed the motion's step runs at (its curve's pace, or its steps per tick); a new object
// sets off at it: set off at its record's 65 kt, one created as its roll began overran the
// motion's 7 kt by 40 m.
double lf_plannedSpeed_mps(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    if (aircraft.samples.empty() || aircraft.oldest().stationary) return 0.0;
    if (motion.curveRunning && motion.curvePace_m > 0.0) return motion.curvePace_m / kTick_s;
    const double lonScale = std::cos(aircraft.lat_deg * core::kRadiansPerDegree);
    const double steps_mps = std::hypot(motion.latStep_deg, motion.lonStep_deg * lonScale) * kMetresPerDegree / kTick_s;
    // No step planned yet (created before its first step): the record's speed.
    return steps_mps > 0.0 ? steps_mps : aircraft.oldest().groundSpeed_kt * kMpsPerKt;
}

// The vehicle drives on the ground, the runway's rolls included; after a lift-off it drives on
// until it has caught up with the motion's pose (a roll that gains as an airliner does may lag
// the motion's), and the motion's pose takes over with no jump.
bool lf_vehicleDrives(const SimAircraft& aircraft) {
    return aircraft.onGround || (aircraft.vehicle.active && aircraft.phase == PhaseTakeOff);
}

// Off the ground, the vehicle hands back once it is on the motion's pose at its speed.
bool lf_caughtUpInTheAir(const SimAircraft& aircraft, double distance_m) {
    const GroundVehicle& v = aircraft.vehicle;
    return !aircraft.onGround && distance_m < kCaughtUp_m &&
           std::fabs(std::fabs(v.speed_mps) - v.targetSpeed_mps) < kCaughtUpSpeed_mps;
}

// Off the ground and as far behind the motion's pose as a vehicle that lost its target (a roll
// left behind where it turned onto the runway on its wheels while the motion pivoted), the
// vehicle hands back: its offset fades out at an airliner's rates in the air. Put on the
// motion's pose, a climb-out moved 300 m in one frame.
bool lf_lostInTheAir(const SimAircraft& aircraft, double distance_m) {
    return !aircraft.onGround && distance_m > kLostTarget_m;
}

// Off the ground after a take-off roll the vehicle still drives the position until it is on the
// motion's pose, but the heading sent is the air motion's: the vehicle steers toward the
// climbing, turning pose as a taxi does, and its nose swung up to 10° off the course with the
// bank on the wrong side of its swings. Its heading at the lift-off merges into the motion's,
// with no step of turn rate. A helicopter lifting off from a hover keeps the vehicle's heading:
// its motion's heading need not be the way it moves.
void lf_countAirTicks(SimAircraft& aircraft) {
    GroundVehicle& v = aircraft.vehicle;
    if (aircraft.onGround) {
        v.airTicks = 0;
        v.liftedOffARoll = false;
        return;
    }
    if (v.airTicks == 0) {
        v.liftOffHeadingOffset_rad = lf_signedTurn(aircraft.heading_rad, v.heading_rad);
        v.liftedOffARoll = std::fabs(v.speed_mps) >= kRollAbove_mps;
    }
    ++v.airTicks;
}

bool lf_sendsAirHeading(const SimAircraft& aircraft) { return !aircraft.onGround && aircraft.vehicle.liftedOffARoll; }

// What is left of the vehicle's heading offset from the motion's after the lift-off.
double lf_airHeadingOffset_rad(const GroundVehicle& v) {
    const double s = std::min(static_cast<double>(v.airTicks) / kAirHeadingMergeTicks, 1.0);
    return ((2.0 * s - 3.0) * s * s + 1.0) * v.liftOffHeadingOffset_rad;
}

// On the ground at a roll's speed the nose turns no faster than a turn of 5 m/s² sideways
// allows (a fast exit at 54 kt turns at 5°/s; in the air after a lift-off the turn banks): at
// its touchdown an arrival whose runway records lay 8 m beside its approach swung its nose by
// 1.5° within a tenth of a second at 130 kt, and back (the demo's SAS1468: 238.0, 240.3, 235.8°
// within 0.4 s, its speed 127.5, 118.7, 126 kt).
double lf_rollTurnLimit_rad(const SimAircraft& aircraft, double speed_mps) {
    constexpr double kRollSideways_mps2 = 5.0;
    return aircraft.onGround && speed_mps > 0.0 ? kRollSideways_mps2 / speed_mps * kTick_s : 1e9;
}

// The vehicle moves by its speed along its nose (tail first backwards).
void lf_moveAlongTheNose(GroundVehicle& v) {
    const double step_m = v.speed_mps * kTick_s;
    const double lonScale = std::cos(v.lat_deg * core::kRadiansPerDegree);
    v.lat_deg += step_m * std::cos(v.heading_rad) / kMetresPerDegree;
    v.lon_deg = lf_wrapLongitude(v.lon_deg + step_m * std::sin(v.heading_rad) / (kMetresPerDegree * lonScale));
}

// The offset's own way per tick at the hand-back: the vehicle's way less the motion's (moved).
Offset lf_offsetRate(const GroundVehicle& v, const Offset& moved) {
    const double step_m = v.speed_mps * kTick_s;
    return {step_m * std::cos(v.heading_rad) - moved.north_m, step_m * std::sin(v.heading_rad) - moved.east_m};
}

// The motion's pose takes over and the vehicle's offset from it fades out, the way and speed
// sent going on from the vehicle's (a curve from the offset and its rate to nothing). Handed
// back where the vehicle stood the tick before, every climb-out showed one frame standing still
// (173 to 2 to 176 kt); faded at an even pace from where it was, a climb-out handed back still
// 100 m behind the motion and slower than it jumped by 15 kt within a second.
void lf_handBack(SimAircraft& aircraft, const Offset& moved) {
    GroundVehicle& v = aircraft.vehicle;
    lf_moveAlongTheNose(v);
    v.active = false;
    v.offsetLat_deg = v.lat_deg - aircraft.lat_deg;
    v.offsetLon_deg = std::remainder(v.lon_deg - aircraft.lon_deg, 360.0);
    v.offsetHeading_rad = lf_sendsAirHeading(aircraft) ? lf_airHeadingOffset_rad(v)
                                                       : lf_signedTurn(aircraft.heading_rad, v.heading_rad);
    const Offset off = lf_offset(aircraft.lat_deg, aircraft.lon_deg, v.lat_deg, v.lon_deg);
    const Offset rate = aircraft.onGround ? Offset{0.0, 0.0} : lf_offsetRate(v, moved);
    const double off_m = std::hypot(off.north_m, off.east_m);
    const double rate_m = std::hypot(rate.north_m, rate.east_m);
    const double ticks = std::max({off_m * kFadeTicksPerMetre, std::sqrt(12.0 * off_m / kFadeChange_mpt2),
                                   8.0 * rate_m / kFadeChange_mpt2});
    v.fadeTicks = std::clamp(static_cast<std::int32_t>(ticks), kFadeTicksMin, kFadeTicksMax);
    v.fadeFrom = v.fadeTicks;
    const double lonScale = std::cos(aircraft.lat_deg * core::kRadiansPerDegree);
    v.offsetRateLat_deg = rate.north_m / kMetresPerDegree;
    v.offsetRateLon_deg = rate.east_m / (kMetresPerDegree * lonScale);
}

// The target's way this tick: the direction it moved in, or its nose (tail pushed back) when
// it hardly moved.
double lf_targetWay_rad(const SimAircraft& aircraft, const Offset& moved, bool pushed) {
    if (std::hypot(moved.north_m, moved.east_m) > 0.3 * kTick_s) return std::atan2(moved.east_m, moved.north_m);
    return aircraft.heading_rad + (pushed ? core::kPi : 0.0);
}

// Landed and still faster than a taxi, an airliner brakes or rolls on, and never speeds up again:
// a vehicle that lagged its target on a landing roll caught up by speeding up from 48 to 53 kt
// in the turn off the runway (a real arrival's went from 79 to 85 kt). It falls back a few metres
// instead, and closes the gap as the records slow. A motion that runs away from it (one that
// rolls faster again after it slowed, an open fault of the rolls) it still follows: held, it was
// left 300 m behind and put on its target.
bool lf_brakingOnItsLandingRoll(const SimAircraft& aircraft, double speed_mps, double behind_m) {
    return aircraft.motion.landed && !aircraft.motion.takeOffRoll && std::fabs(speed_mps) >= kRollAbove_mps &&
           behind_m < kLandingRollLagAtMost_m;
}

// Within some seconds of its landing roll's speeds, a vehicle that has run past its target, which
// runs to the last record before a cut in the records, brakes as a landing roll does, up to some
// 7 kt/s, not at a slow roll's 3.8 kt/s: the motion stops where the records stop before an outage
// of the service, and an arrival running ahead of its records stops there from its roll. Braked
// at 3.8 kt/s from 34 kt, a vehicle ran 48 m past its target, stopped on the runway, and looped
// round toward the records that came back 290 m off to the side, 69 m off their way. Later on its
// ground run it brakes as a taxi does.
bool lf_pastItsTargetOnTheLandingRoll(const SimAircraft& aircraft, double behind_m) {
    const auto& samples = aircraft.samples;  // the first is the one the motion runs to
    const bool toTheLastBeforeACut =
        samples.size() == 1 || (samples.size() >= 2 && samples[1].recordTime_s - samples[0].recordTime_s > kCutRecordsGap_s);
    return aircraft.motion.landingRoll && toTheLastBeforeACut && behind_m < 0.0 &&
           aircraft.vehicle.ticksSinceARoll < kStillARoll_ticks;
}

// The rates of speed an airliner has: a taxi gains 1-3 kt/s and slows up to 3 kt/s, a take-off
// roll gains 3-5 kt/s, a landing roll brakes up to some 7 kt/s, a first climb changes 1-3 kt/s
// (driven on after the lift-off, less than the 4 kt within a second the air allows).
double lf_speedChangeLimit_mps(const SimAircraft& aircraft, double speed_mps, bool gaining, double behind_m) {
    const bool roll = std::fabs(speed_mps) >= kRollAbove_mps;
    if (!aircraft.onGround) return kClimbOutChange_mps2 * kTick_s;
    if (gaining && lf_brakingOnItsLandingRoll(aircraft, speed_mps, behind_m)) return 0.0;
    if (!gaining) {
        if (roll || lf_pastItsTargetOnTheLandingRoll(aircraft, behind_m)) return kRollBrake_mps2 * kTick_s;
        return (aircraft.motion.landingRoll ? kSlowRollBrake_mps2 : kTaxiBrake_mps2) * kTick_s;
    }
    if (roll) return kTakeOffGain_mps2 * kTick_s;
    return (aircraft.motion.takeOffRoll ? kTakeOffGainSlow_mps2 : kTaxiGain_mps2) * kTick_s;
}

// The speed the vehicle aims at: the target's, more when it lags behind, at a walking pace
// while its nose still has far to turn, and no more than lets it stop where a stopping target
// stops.
double lf_wantedSpeed_mps(const GroundVehicle& v, double behind_m, double courseError_rad, double distance_m,
                          double turningSpeed_mps) {
    const double target = v.targetSpeed_mps;
    const double catchUp = std::min(kCatchUpMax_mps + kCatchUpShare * target, kCatchUpPerMetre_ps * std::fabs(behind_m));
    double wanted = behind_m >= 0.0 ? target + catchUp : std::max(0.0, target - catchUp);
    if (behind_m > 0.0) wanted = std::min(wanted, std::sqrt(target * target + 2.0 * kPlannedBrake_mps2 * behind_m));
    else wanted = std::min(wanted, target);
    if (std::fabs(courseError_rad) <= kTurnFirstAbove_rad) return wanted;
    const bool targetStands = target < kStoppedBelow_mps;
    if (behind_m < 0.0 && (distance_m < kTurnRoundBeyond_m || targetStands)) return wanted;
    return distance_m > kSetOffToTurnBeyond_m ? turningSpeed_mps : std::min(wanted, turningSpeed_mps);
}

// The motion stands at queued sample i, or leaves it at a crawl: a stationary sample; a record
// that reports the aircraft standing where it arrives (the first record of a stop after an
// outage of the service, or after the stop's repeats were skipped, is no repeat of the one
// before); a leg on from it that the motion runs at a crawl (records that reverse across an
// outage, 2 m apart 28 s apart). The motion runs into each at speed and then stands or creeps;
// the vehicle cannot, and overran such stops by 12-19 m, turning round or onto a runway from
// beyond them, 25 m off the track. Going onto its stand the motion slows onto it by itself, and
// the vehicle settles there: only its stationary samples count (braked to the stand's record,
// the vehicle stood a few centimetres short with its nose 1° off the stand's, and settling
// swung it round at once). The end of a silent taxi's run-on, where the motion is then held,
// counts as a stop too, and so does the end of a taxi's queued records, past which it would run
// on and be held (lf_standsPastItsQueuedRecords_m).
bool lf_motionStandsAt(const SimAircraft& aircraft, std::size_t i) {
    const std::deque<TrackSample>& samples = aircraft.samples;
    const TrackSample& s = samples[i];
    if (s.stationary) return true;
    if (aircraft.phase == PhaseToStand || aircraft.phase == PhaseAtStand || s.airborne) return false;
    if (s.reportedSpeed_kt <= 0.0) return true;
    if (i + 1 >= samples.size()) return lf_standsPastItsQueuedRecords_m(aircraft).has_value();
    const TrackSample& next = samples[i + 1];
    const double legTime_s = (next.dueTick - s.dueTick) * kTick_s;
    if (legTime_s <= 0.0) return false;
    const Offset leg = lf_offset(s.lat_deg, s.lon_deg, next.lat_deg, next.lon_deg);
    return std::hypot(leg.north_m, leg.east_m) / legTime_s < kCrawlBelow_mps;
}

// Where the queued samples stop (lf_motionStandsAt, among the next few), the vehicle brakes to
// stop there on its own rate. Nothing ahead to stop at: no limit.
double lf_speedToStopAhead_mps(const SimAircraft& aircraft, double course_rad) {
    const GroundVehicle& v = aircraft.vehicle;
    const std::size_t n = std::min(aircraft.samples.size(), kStopLookAhead);
    for (std::size_t i = 0; i < n; ++i) {
        const TrackSample& s = aircraft.samples[i];
        if (!lf_motionStandsAt(aircraft, i)) continue;
        const Offset to = lf_offset(v.lat_deg, v.lon_deg, s.lat_deg, s.lon_deg);
        const double ahead_m = to.north_m * std::cos(course_rad) + to.east_m * std::sin(course_rad);
        if (ahead_m < 0.0 || std::hypot(to.north_m, to.east_m) > kStopAheadWithin_m) return 1e9;
        const double rollOut_m =
            i + 1 == aircraft.samples.size() ? lf_standsPastItsQueuedRecords_m(aircraft).value_or(0.0) : 0.0;
        return std::sqrt(2.0 * kPlannedBrake_mps2 * (ahead_m + rollOut_m));
    }
    return 1e9;
}

// Taxiing, the vehicle brakes on its own rate for a slower queued sample ahead, as it does for a
// stop: the records may drop from 30 to 10 kt at a corner, which the motion's legs follow at
// once and the vehicle cannot. Braking only when it got there, an arrival came into its stand's
// turn at 27 kt, swung 6 m wide of it and stopped 1.5 m past its centre. No limit on a runway's
// rolls, whose speeds the vehicle follows at their own rates. The last record before a silence
// and the samples before it count at a corner's pace, and so does the run-on past it
// (lf_paceIntoASilence_kt).
double lf_speedForSlowerAhead_mps(const SimAircraft& aircraft, double course_rad) {
    if (aircraft.phase != PhaseTaxi && aircraft.phase != PhaseToStand) return 1e9;
    const GroundVehicle& v = aircraft.vehicle;
    if (std::fabs(v.speed_mps) >= kRollAbove_mps || aircraft.motion.takeOffRoll) return 1e9;
    // Into a silence (its last records queued, or the run-on past them), at a corner's pace.
    const std::optional<double> silent_kt = lf_paceIntoASilence_kt(aircraft);
    double limit = silent_kt && lf_runOnsRollOut_m(aircraft) ? *silent_kt * kMpsPerKt : 1e9;
    const std::size_t n = std::min(aircraft.samples.size(), kStopLookAhead);
    for (std::size_t i = silent_kt ? 0 : 1; i < n; ++i) {  // the leg's own target too, into a silence
        const TrackSample& s = aircraft.samples[i];
        if (s.airborne) break;
        const Offset to = lf_offset(v.lat_deg, v.lon_deg, s.lat_deg, s.lon_deg);
        const double ahead_m = to.north_m * std::cos(course_rad) + to.east_m * std::sin(course_rad);
        if (ahead_m < 0.0 || std::hypot(to.north_m, to.east_m) > kStopAheadWithin_m) continue;
        const double speed = std::min(silent_kt.value_or(1e9), s.groundSpeed_kt) * kMpsPerKt;
        limit = std::min(limit, std::sqrt(speed * speed + 2.0 * kPlannedBrake_mps2 * ahead_m));
    }
    return limit;
}

// Behind a live aircraft ahead on the ground the vehicle slows on its own rate to hold where its
// room ends (ground_separation.h): the demo's TRA1691 taxied through KLM449 standing where both
// of their records ended.
double lf_speedToHoldBehind_mps(const GroundVehicle& v) {
    if (v.roomAhead_m >= 1e8) return 1e9;
    return std::sqrt(2.0 * kPlannedBrake_mps2 * std::max(v.roomAhead_m, 0.0));
}

// Standing still within the snap of its stand's centre and heading, the vehicle is put on the
// centre, and its nose turns onto the stand's heading no faster than a tick's turn, over the
// next ticks: swung round at once, a vehicle that stood 1° off the stand's heading turned 0.9°
// within a frame.
void lf_settleOnStand(SimAircraft& aircraft) {
    GroundVehicle& v = aircraft.vehicle;
    if (aircraft.phase != PhaseAtStand || v.targetSpeed_mps > kStoppedBelow_mps) return;
    const Offset fromStand = lf_offset(aircraft.standLat_deg, aircraft.standLon_deg, v.lat_deg, v.lon_deg);
    if (std::fabs(v.speed_mps) > kStoppedBelow_mps || std::hypot(fromStand.north_m, fromStand.east_m) > kStandSnap_m) return;
    const double turn = lf_signedTurn(v.heading_rad, aircraft.standHeading_rad);
    if (std::fabs(turn) > kStandSnapHeading_rad) return;
    v.lat_deg = aircraft.standLat_deg;
    v.lon_deg = aircraft.standLon_deg;
    v.heading_rad = lf_wrapHeading(v.heading_rad + std::clamp(turn, -kMaxTurnPerTick_rad, kMaxTurnPerTick_rad));
    v.speed_mps = 0.0;
}

// An arrival creeping onto its stand steers onto the stand's lead-in line (through its centre,
// along its heading), as a pilot follows the stand's guidance, so that it stops on the centre
// with the stand's heading: it closes on the line at an angle that its tightest turn can still
// take out before the centre, so that the nose is along the line when it stops there, and it
// stops at the centre's mark however its target moves (snapped onto the stand, the motion's pose
// jumped the last metre, which read as speed and drove the vehicle a metre past). Following the
// motion's creep, straight from where the records stopped while its nose turned, the demo's
// arrivals stood 3-8 m off their stands' centres and 2-4 degrees askew. None leaving the stand.
struct LeadIn {
    double aim_rad;
    double toTheStopMark_m;  // along the line; none (negative) when not near the line
};

bool lf_arrivesAtItsStand(const SimAircraft& aircraft) {
    const bool arriving = aircraft.phase == PhaseToStand || (aircraft.phase == PhaseAtStand && !aircraft.motion.departing);
    return arriving && aircraft.standId != 0 && !lf_pushedBack(aircraft);
}

std::optional<LeadIn> lf_leadIn(const SimAircraft& aircraft) {
    if (!lf_arrivesAtItsStand(aircraft)) return std::nullopt;
    const double heading = aircraft.standHeading_rad;
    const FromTheStandsLine from = lf_fromTheStandsLine(aircraft);
    const double short_m = from.short_m;
    const double right_m = from.right_m;
    const double closing_rad =
        lf_closingOnTheStandsLine_rad(aircraft.vehicle, right_m).value_or(std::atan(right_m / kLeadInLook_m));
    const double radius_m = lf_leadInTurnRadius_m(aircraft.vehicle);
    const double takenOutBefore_rad = std::max(short_m - kLeadInStraight_m, 0.0) / radius_m;
    // Creeping, it stops at the mark however far beside the line it came up.
    const bool stopsAtTheMark = std::fabs(right_m) <= kLeadInStopBeside_m || aircraft.vehicle.creepsOntoItsStand;
    return LeadIn{lf_wrapHeading(heading - std::clamp(closing_rad, -takenOutBefore_rad, takenOutBefore_rad)),
                  stopsAtTheMark ? std::max(short_m, 0.0) : -1.0};
}

// On its stand's line the vehicle brakes on its own rate to stop at the centre's mark: an arrival
// that came in at a taxi's pace ran 1.5-2.5 m past it. Elsewhere: no limit.
double lf_speedToStopAtTheMark_mps(const std::optional<LeadIn>& leadIn) {
    if (!leadIn || leadIn->toTheStopMark_m < 0.0) return 1e9;
    return std::sqrt(2.0 * kPlannedBrake_mps2 * leadIn->toTheStopMark_m);
}

// On its way onto the runway and down it for its take-off, the vehicle closes on its target's way
// at a shallow angle, under 4°: left outside the turn onto the runway (which the motion turned
// tighter than an airliner can, after a gap in the records of a departure that turned late), it
// aimed a few metres ahead of its target and swung its nose 27-40° past the runway's heading to
// get back onto the line.
constexpr double kRunwayJoinLookAheadPerMetreAside = 16.0;
constexpr double kRunwayJoinLookAheadAtMost_m = 250.0;

bool lf_joinsTheRunwaysLine(const SimAircraft& aircraft) { return aircraft.onGround && aircraft.motion.takeOffRoll; }

double lf_runwayJoinLookAhead_m(double aside_m) {
    return std::min(kRunwayJoinLookAheadPerMetreAside * aside_m, kRunwayJoinLookAheadAtMost_m);
}

// How far ahead on the target's way the vehicle aims: a little more than a second of its way; and
// after a turn round where the records crept, while it joins their way from the side it ended on
// (its turn is wider than theirs), far enough ahead that it closes on that way at a shallow angle.
// Aiming near, it swung round 80° toward the way and back at up to 15 kt.
double lf_lookAhead_m(const SimAircraft& aircraft, GroundVehicle& v, const Offset& toTarget, double way_rad) {
    const double near_m = std::clamp(1.2 * v.targetSpeed_mps, 3.0, 30.0);
    const double aside_m = std::fabs(-toTarget.north_m * std::sin(way_rad) + toTarget.east_m * std::cos(way_rad));
    if (lf_joinsTheRunwaysLine(aircraft)) return std::max(near_m, lf_runwayJoinLookAhead_m(aside_m));
    if (!v.joiningTheWay) return near_m;
    if (aside_m < kJoinedWithin_m || std::fabs(v.speed_mps) >= kRollAbove_mps) {
        v.joiningTheWay = false;
        return near_m;
    }
    return std::clamp(kJoinLookAheadPerMetreAside * aside_m, near_m, kJoinLookAheadAtMost_m);
}

}  // namespace

namespace {

// Landed, the vehicle keeps to the motion's pace after the touchdown (the slowest since, or a
// taxi's): catching up with its target, it rolled at 32 kt behind a motion held to 30.
double lf_paceAfterLanding_mps(const SimAircraft& aircraft) {
    return lf_landedPaceCap_kt(aircraft).value_or(kMaxTargetSpeed_mps / kMpsPerKt) * kMpsPerKt;
}

}  // namespace

void lf_driveGroundVehicle(SimAircraft& aircraft) {
    GroundVehicle& v = aircraft.vehicle;
    // The target's speed is measured in the air too: a touchdown starts the vehicle at it.
    const Offset moved = lf_offset(v.targetLat_deg, v.targetLon_deg, aircraft.lat_deg, aircraft.lon_deg);
    v.targetLat_deg = aircraft.lat_deg;
    v.targetLon_deg = aircraft.lon_deg;
    const double rawSpeed = std::min(std::hypot(moved.north_m, moved.east_m) / kTick_s, kMaxTargetSpeed_mps);
    v.targetSpeed_mps += (rawSpeed - v.targetSpeed_mps) * kTargetSpeedShare;
    if (!lf_vehicleDrives(aircraft)) {
        if (v.active) lf_handBack(aircraft, moved);
        if (v.fadeTicks > 0) --v.fadeTicks;
        v.objectId = aircraft.objectId;
        return;
    }
    if (v.objectId != aircraft.objectId) {
        // A new object sets off at the speed of the sample it runs to (created on a roll, at speed).
        lf_putOnTarget(aircraft, (lf_pushedBack(aircraft) ? -1.0 : 1.0) * lf_plannedSpeed_mps(aircraft));
        return;
    }
    if (!v.active) {
        lf_putOnTarget(aircraft, (lf_pushedBack(aircraft) ? -1.0 : 1.0) * v.targetSpeed_mps);
        return;
    }
    lf_countAirTicks(aircraft);
    const Offset toTarget = lf_offset(v.lat_deg, v.lon_deg, aircraft.lat_deg, aircraft.lon_deg);
    const double distance_m = std::hypot(toTarget.north_m, toTarget.east_m);
    if (lf_caughtUpInTheAir(aircraft, distance_m) || lf_lostInTheAir(aircraft, distance_m)) {
        lf_handBack(aircraft, moved);
        return;
    }
    if (distance_m > kLostTarget_m) {
        lf_putOnTarget(aircraft, (lf_pushedBack(aircraft) ? -1.0 : 1.0) * v.targetSpeed_mps);
        return;
    }
    // A target that sets off fast meanwhile (a roll) is followed at once.
    if (v.turnRoundStage != 0 && (v.targetSpeed_mps > kTurnRoundLeftBehind_mps || aircraft.motion.takeOffRoll)) {
        v.turnRoundStage = 0;
        v.turningRoundOnce = false;
    }
    if (v.turnRoundStage != 0 || lf_startsTurningRoundAhead(aircraft) || lf_startsTurningRound(aircraft, distance_m)) {
        const double speed = std::fabs(v.speed_mps);
        lf_driveTurnRound(aircraft, {lf_speedChangeLimit_mps(aircraft, speed, true, 0.0),
                                     lf_speedChangeLimit_mps(aircraft, speed, false, 0.0)});
        lf_moveAlongTheNose(v);
        return;
    }
    const bool pushed = lf_pushedBack(aircraft);
    // Aim at a point ahead of the target on its way, so that the vehicle settles onto its line.
    const double way = lf_targetWay_rad(aircraft, moved, pushed);
    const double lookAhead_m = lf_lookAhead_m(aircraft, v, toTarget, way);
    const double aimNorth = toTarget.north_m + lookAhead_m * std::cos(way);
    const double aimEast = toTarget.east_m + lookAhead_m * std::sin(way);
    lf_noteCreepOntoTheStand(aircraft, lf_arrivesAtItsStand(aircraft));
    const std::optional<LeadIn> leadIn = lf_leadIn(aircraft);
    const std::optional<double> closing = lf_aimClosingOnTheWayBack_rad(v, toTarget);
    const double aim = leadIn ? leadIn->aim_rad : closing ? *closing : std::atan2(aimEast, aimNorth);

    // A change between nose first and tail first waits for a stop.
    const bool reversing = v.speed_mps < 0.0 || (v.speed_mps == 0.0 && pushed);
    const bool mustStop = reversing != pushed;
    const double course = v.heading_rad + (reversing ? core::kPi : 0.0);
    const double behind_m = toTarget.north_m * std::cos(course) + toTarget.east_m * std::sin(course);
    // A target just behind is waited for, the nose along its way rather than round toward it.
    const bool comesThisWay = std::fabs(lf_signedTurn(course, way)) < core::kPi / 2.0;
    const bool waitsForTarget =
        !closing && !v.creepsOntoItsStand && behind_m < 0.0 &&
        (distance_m < kTurnRoundBeyond_m || v.targetSpeed_mps < kStoppedBelow_mps || comesThisWay) &&
        std::fabs(lf_signedTurn(course, aim)) > kTurnFirstAbove_rad;
    const double courseError = lf_signedTurn(course, waitsForTarget ? way : aim);

    const double speed = std::fabs(v.speed_mps);
    const double taxiing = std::min({lf_wantedSpeed_mps(v, behind_m, courseError, waitsForTarget ? 0.0 : distance_m,
                                                         lf_turningSpeed_mps(aircraft)),
                                      lf_speedToStopAhead_mps(aircraft, course), lf_speedForSlowerAhead_mps(aircraft, course),
                                      lf_speedForTurnRoundAhead_mps(aircraft), lf_speedToStopAtTheMark_mps(leadIn),
                                      lf_speedToHoldBehind_mps(v), lf_gainWhileTheRecordsCreep_mps(aircraft, speed),
                                      lf_paceAfterLanding_mps(aircraft)});
    // Creeping onto its stand, it keeps its creep's pace, whatever its target's (stand_creep.h).
    const double creeping =
        std::min({lf_standCreepSpeed_mps(v), lf_speedToStopAtTheMark_mps(leadIn), lf_speedToHoldBehind_mps(v)});
    const double wanted = mustStop ? 0.0 : v.creepsOntoItsStand ? creeping : taxiing;
    const double change = std::clamp(wanted - speed, -lf_speedChangeLimit_mps(aircraft, speed, false, behind_m),
                                     lf_speedChangeLimit_mps(aircraft, speed, true, behind_m));
    const double newSpeed = std::max(0.0, speed + change);
    const bool nowReversing = newSpeed == 0.0 ? pushed : reversing;
    v.speed_mps = nowReversing ? -newSpeed : newSpeed;
    v.ticksSinceARoll = newSpeed >= kRollAbove_mps ? 0 : std::min(v.ticksSinceARoll + 1, 1'000'000);

    // The nose turns only with motion, on the smallest turn the gear (or the tug) allows.
    const double radius = nowReversing ? kPushTurnRadius_m : lf_turnRadiusOntoTheStand_m(v, newSpeed);
    const double maxTurn =
        std::min({newSpeed * kTick_s / radius, kMaxTurnPerTick_rad, lf_rollTurnLimit_rad(aircraft, newSpeed)});
    if (!mustStop) v.heading_rad = lf_wrapHeading(v.heading_rad + std::clamp(courseError, -maxTurn, maxTurn));

    lf_moveAlongTheNose(v);
    lf_settleOnStand(aircraft);
}

SentPose lf_sentPose(const SimAircraft& aircraft) {
    const GroundVehicle& v = aircraft.vehicle;
    if (v.active && v.objectId == aircraft.objectId) {
        if (!lf_sendsAirHeading(aircraft)) return {v.lat_deg, v.lon_deg, v.heading_rad};
        return {v.lat_deg, v.lon_deg, lf_wrapHeading(aircraft.heading_rad + lf_airHeadingOffset_rad(v))};
    }
    if (v.fadeTicks <= 0) return {aircraft.lat_deg, aircraft.lon_deg, aircraft.heading_rad};
    const double share = static_cast<double>(v.fadeTicks) / std::max(v.fadeFrom, 1);
    // From the offset and its rate at the hand-back to none, with none left to change (Hermite).
    const double s = 1.0 - share;
    const double ofOffset = (2.0 * s - 3.0) * s * s + 1.0;
    const double ofRate = ((s - 2.0) * s + 1.0) * s * v.fadeFrom;
    return {aircraft.lat_deg + ofOffset * v.offsetLat_deg + ofRate * v.offsetRateLat_deg,
            lf_wrapLongitude(aircraft.lon_deg + ofOffset * v.offsetLon_deg + ofRate * v.offsetRateLon_deg),
            lf_wrapHeading(aircraft.heading_rad + share * v.offsetHeading_rad)};
}

double lf_vehicleSpeed_kt(const SimAircraft& aircraft) { return aircraft.vehicle.speed_mps / kMpsPerKt; }

// An arrival whose records came back after an outage standing on a held stand is given the free
// one beside it: the motion crept onto it, but the vehicle, beside or past that stand's line and
// never reversing, stayed where it stopped. Logged as arrived there, it counted as parked on its
// stand while the simulator showed it standing 18-52 m away on the taxilane.
bool lf_shownOnItsStand(const SimAircraft& aircraft) {
    const airports::Stand* stand = lf_standByNumber(aircraft.standId);
    const double within_m = std::max(stand != nullptr ? stand->radius_nm * core::kMetresPerNm : 0.0, kShownOnStandWithin_m);
    const SentPose shown = lf_sentPose(aircraft);
    const Offset fromStand = lf_offset(aircraft.standLat_deg, aircraft.standLon_deg, shown.lat_deg, shown.lon_deg);
    return std::hypot(fromStand.north_m, fromStand.east_m) <= within_m;
}

}  // namespace traffic
