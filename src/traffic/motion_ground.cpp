// The ground driver, each sample step of an aircraft on the ground: leaving a stand (pull out
// or push back), the wait after a push back, the turns of the taxi, and the arrival at a stand.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "airports/park_airport.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/week_slot.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/stand_events.h"
#include "traffic/stand_choice.h"
#include "traffic/stand_reach.h"
#include "traffic/parked_creation.h"
#include "traffic/parking_state.h"
#include "traffic/ground_turn_round.h"
#include "traffic/ground_vehicle.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/parked_make_place.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kMaxCurveTurn_rad = 160.0 * core::kRadiansPerDegree;
constexpr double kNoCurveTurn_rad = 3.0 * core::kRadiansPerDegree;
constexpr double kAlignTurn_rad = 10.0 * core::kRadiansPerDegree;
constexpr double kMaxAlignTurn_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kWideTurn_rad = 45.0 * core::kRadiansPerDegree;
constexpr double kBehindNose_rad = 90.0 * core::kRadiansPerDegree;
constexpr std::int32_t kWideTurnTicks = 600;
// A record nearer than this to a standing aircraft is within the feed's scatter.
constexpr double kSetOffTurnMin_m = 15.0;
constexpr double kMaxAlignControl_nm = 20.0 / core::kMetresPerNm;
constexpr double kMaxTurnLead_nm = 35.0 / core::kMetresPerNm;
constexpr double kFastestTurnStep_rad = 0.2 * core::kRadiansPerDegree;  // the quickest category's
constexpr double kStandCreep_kt = 2.5;  // the last metres into a stand, nose turning to its heading
constexpr double kSlowTaxi_kt = 5.0;
constexpr double kMinCurveSpeed_kt = 5.0;
constexpr double kTowSpeed_kt = 10.0;  // never faster since its stand: the aircraft is towed
constexpr double kCatchUpFactor = 1.5;  // how much faster than the feed a late taxiing aircraft may go
constexpr double kRollCatchUpFactor = 1.1;  // on the runway
constexpr double kRollGain_ktps = 4.0;  // an airliner's take-off roll gains 3 to 4 kt per second
constexpr double kPassedSample_nm = 40.0 / core::kMetresPerNm;  // the feed's noise and a curve's lead

TrackSample lf_sampleAt(const TrackSample& model, const core::Position& at, std::int32_t dueTick, double speed_kt) {
    TrackSample s = model;
    s.lat_deg = at.lat_deg;
    s.lon_deg = at.lon_deg;
    s.dueTick = dueTick;
    s.groundSpeed_kt = speed_kt;
    s.airborne = false;
    s.stationary = false;
    return s;
}

void lf_setTurning(SimAircraft& aircraft) {
    const double diff = core::gf_angleDifference(aircraft.heading_rad, aircraft.motion.targetHeading_rad);
    aircraft.motion.headingDiff_deg = diff * core::kDegreesPerRadian;
    aircraft.motion.turning = std::fabs(diff) > kTurningFlag_rad;
}

// Leaves the stand: it is free for others from now on.
void lf_leaveStand(SimAircraft& aircraft) {
    lf_recordDeparture(aircraft);
    lf_releaseStand(aircraft.standId);
    aircraft.standId = 0;
    aircraft.motion.departing = false;
    aircraft.motion.topSpeedSinceStand_kt = 0.0;
    aircraft.reportedAtStand = false;
}

void lf_pullOut(SimAircraft& aircraft) {
    core::g_logger.logf("{:8}: {:8} pull out {}", lf_standName(aircraft.standId), aircraft.callsign,
                        core::gf_logTimePrefix());
    lf_leaveStand(aircraft);
    lf_sendEngines(aircraft, true);
    lf_sendLights(aircraft, {1, 1, 0, 1, 0, 1, 1});
    aircraft.setPhase(PhaseTaxi);
}

// The track of the push back replaces the queue: straight back, then the quarter turn.
void lf_layPushBack(SimAircraft& aircraft, std::int32_t tick) {
    const airports::Stand* stand = lf_standByNumber(aircraft.standId);
    const double radius_nm = stand != nullptr && stand->radius_nm > 0.0 ? stand->radius_nm : aircraft.size;
    const core::Position at{aircraft.standLat_deg, aircraft.standLon_deg};
    const auto track =
        lf_pushBackTrack(at, aircraft.standHeading_rad, radius_nm, aircraft.size, aircraft.motion.pushBackTurnRight);
    TrackSample model = aircraft.oldest();
    std::deque<TrackSample> laid;
    laid.push_back(lf_sampleAt(model, aircraft.position(), tick, kPushBackSpeed_kt));
    for (std::size_t i = 1; i < track.size(); ++i)
        laid.push_back(lf_sampleAt(model, track[i].position,
                                   laid.back().dueTick + lf_ticksFor(track[i].along_nm - track[i - 1].along_nm,
                                                                     kPushBackSpeed_kt),
                                   kPushBackSpeed_kt));
    aircraft.samples = std::move(laid);
    aircraft.motion.targetHeading_rad = aircraft.standHeading_rad;  // the nose stays, the tail leads
}

void lf_pushBack(SimAircraft& aircraft, std::int32_t tick) {
    core::g_logger.logf("{:8}: {:8} push back {}", lf_standName(aircraft.standId), aircraft.callsign,
                        core::gf_logTimePrefix());
    lf_layPushBack(aircraft, tick);
    lf_leaveStand(aircraft);
    lf_sendLights(aircraft, {1, 1, 0, 0, 0, 1, 1});
    aircraft.setPhase(PhasePushBack);
    aircraft.motion.pushBackCountdown = 2;
}

// A curve entered much faster than its even pace: the pace falls from the speed flown at an
// airliner's braking rate to the even pace, instead of at once. A landing roll cut by an outage
// of the service got its records back taxiing at 15 kt off the runway; the curve across the
// gap was run at that record's speed from its first tick: 50-113 kt down to 15-24 kt at once.
// The ticks the curve then takes (its end due then); none when the aircraft is not that fast.
std::optional<std::int32_t> lf_brakeIntoCurve(MotionState& motion, double length_m, std::int32_t evenTicks) {
    const double from_m = motion.pace_nm * core::kMetresPerNm;  // per tick
    const double even_m = length_m / std::max(evenTicks, kMinLegTicks);
    const double brake_m = kGroundBrakePerTick_m;
    if (!motion.landed || motion.takeOffRoll || motion.pace_nm * kTicksPerHour <= kBrakeFromAbove_kt ||
        from_m - even_m <= 100.0 * brake_m)
        return std::nullopt;
    // Braking until the even pace, then on at it; or braking all along a short curve.
    const double brakeLength_m = (from_m * from_m - even_m * even_m) / (2.0 * brake_m);
    double ticks = 0.0;
    if (brakeLength_m <= length_m) {
        ticks = (from_m - even_m) / brake_m + (length_m - brakeLength_m) / even_m;
    } else {
        const double end_m = std::sqrt(std::max(0.0, from_m * from_m - 2.0 * brake_m * length_m));
        ticks = (from_m - end_m) / brake_m;
    }
    motion.curvePace_m = from_m;
    motion.curveBrake_m = brake_m;
    motion.curveEndPace_m = even_m;
    return std::max(kMinLegTicks, static_cast<std::int32_t>(std::ceil(ticks)));
}

// The aircraft comes to a stand at the next sample, slowing down evenly: a straight curve with
// its control point at its end, along which the speed falls linearly to 0. Entering it at the
// present pace takes twice the time of an even pace; never quicker than the feed asks, never
// more than twice as long.
void lf_planSmoothStop(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    const core::Position here = aircraft.position();
    const core::Position stop = samples[1].position();
    const double dist_nm = core::gf_distanceNm(here, stop);
    if (dist_nm <= 0.0) return;
    const std::int32_t feedTicks = std::max(kMinLegTicks, samples[1].dueTick - tick);
    std::int32_t ticks = 2 * feedTicks;
    if (aircraft.motion.pace_nm > 0.0)
        ticks = static_cast<std::int32_t>(
            std::clamp(std::ceil(2.0 * dist_nm / aircraft.motion.pace_nm), static_cast<double>(feedTicks),
                       static_cast<double>(ticks)));
    lf_delayNextSample(samples, tick + ticks);
    lf_startCurve(aircraft, lf_curveThrough(here, stop, stop), ticks);
    aircraft.motion.smoothStop = true;
}

// Standing, with the next leg well off its nose: it turns where it stands before it moves on.
// So does a moving aircraft whose next leg lies behind its nose (no stop was planned, as after
// a jump of the feed): going on, it would run that leg backwards at taxi speed. The feed's
// later samples move back by the time the turn takes. True when it holds.
bool lf_turnBeforeMoving(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary) return false;
    const core::Position here = aircraft.position();
    // Moving, the next sample is where the feed turned round; standing, it may be the scatter: a
    // taxi setting off northward turned 65° left where it stood toward its first records and then
    // trailed them by 80 m.
    const auto beyond =
        aircraft.motion.pace_nm > 0.0 ? std::optional(samples[1].position()) : lf_firstBeyondScatter(samples, here);
    if (!beyond || here == *beyond) return false;
    if (aircraft.motion.pace_nm <= 0.0) lf_putScatterOnTheWay(samples, here, *beyond);
    const double bearing = core::gf_initialBearing(here, *beyond);
    const double off = std::fabs(core::gf_angleDifference(aircraft.heading_rad, bearing));
    if (off <= kMaxAlignTurn_rad) return false;
    if (aircraft.motion.pace_nm > 0.0 && off <= kBehindNose_rad) return false;
    aircraft.angleStep = lf_turnStepWhereItStands_rad(aircraft, off);
    const auto hold = static_cast<std::int32_t>(std::ceil(off / aircraft.angleStep)) + 1;
    const std::int32_t leg = std::max(kMinLegTicks, samples[1].dueTick - tick);
    lf_delayNextSample(samples, tick + hold + leg);
    aircraft.motion.holdTicks = hold;
    aircraft.motion.targetHeading_rad = bearing;
    return true;
}

// Standing, with the next record well off its nose and moving away on its own track: the
// aircraft sets off along its nose and turns onto that track on one curve, joining it where the
// record's way back meets the nose's line. A real taxi standing on 087 was 27 m away on 005 at
// 6 kt 9 s later (a tight turn from a standstill); turned where it stood first, it pivoted and
// then slid sideways toward the record. True when planned.
bool lf_setOffOnATurn(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (aircraft.motion.pace_nm > 0.0 || samples.size() < 2 || samples[1].stationary) return false;
    const TrackSample& next = samples[1];
    if (next.groundSpeed_kt < kSlowTaxi_kt) return false;
    const core::Position here = aircraft.position();
    const core::Position to = next.position();
    const double dist_m = core::gf_distanceNm(here, to) * core::kMetresPerNm;
    if (dist_m < kSetOffTurnMin_m) return false;
    const double off = std::fabs(core::gf_angleDifference(aircraft.heading_rad, core::gf_initialBearing(here, to)));
    const double turn = std::fabs(core::gf_angleDifference(aircraft.heading_rad, next.track_deg * core::kRadiansPerDegree));
    if (off > kBehindNose_rad || turn <= kMaxAlignTurn_rad || turn > kMaxCurveTurn_rad) return false;
    // Where the nose's line meets the record's way back: here + a·nose = to − c·track, a, c > 0.
    const double bearing = core::gf_initialBearing(here, to);
    const double toN = dist_m * std::cos(bearing);
    const double toE = dist_m * std::sin(bearing);
    const double track = next.track_deg * core::kRadiansPerDegree;
    const double nN = std::cos(aircraft.heading_rad);
    const double nE = std::sin(aircraft.heading_rad);
    const double tN = std::cos(track);
    const double tE = std::sin(track);
    const double det = nN * tE - nE * tN;  // a·n + c·t = to
    if (std::fabs(det) < 0.2) return false;
    const double a = (toN * tE - toE * tN) / det;
    const double c = (nN * toE - nE * toN) / det;
    if (a < kSetOffTurnMin_m / 4.0 || c < kSetOffTurnMin_m / 4.0 || a > dist_m || c > dist_m) return false;
    const core::Position control = core::gf_destinationPoint(here, aircraft.heading_rad, a / core::kMetresPerNm * core::kFeetPerNm);
    const core::GroundCurve curve = lf_curveThrough(here, control, to);
    const std::int32_t ticks = std::max(kMinLegTicks, next.dueTick - tick);
    lf_startCurve(aircraft, curve, ticks);
    aircraft.angleStep = std::clamp(4.0 * off / ticks, aircraft.angleStepDefault,
                                    std::max(kFastestTurnStep_rad, aircraft.angleStepDefault));
    return true;
}

// A taxiing aircraft that has already passed its next sample (the feed's positions scatter by
// 10 m, and a curve round a corner ends on the next leg, past the corner's record) goes on to
// the sample after it. Turned round toward it, a real taxi at 15 kt stopped after a 90° turn
// and turned 240° where it stood, then trailed its records by 250 m for the rest of its taxi.
void lf_passSampleBehind(SimAircraft& aircraft) {
    auto& samples = aircraft.samples;
    if (aircraft.motion.pace_nm <= 0.0) return;
    const core::Position here = aircraft.position();
    const auto behindNose = [&](const TrackSample& s) {
        return std::fabs(core::gf_angleDifference(aircraft.heading_rad, core::gf_initialBearing(here, s.position()))) >
               kBehindNose_rad;
    };
    while (samples.size() >= 3 && !samples[1].stationary && !samples[2].stationary &&
           core::gf_distanceNm(here, samples[1].position()) < kPassedSample_nm && behindNose(samples[1]) &&
           !behindNose(samples[2]))
        samples.erase(samples.begin() + 1);
}

// Standing at the runway with its take-off roll ahead, the aircraft lines up first: it turns
// where it stands, then rolls. Rolled at once, a real one slid down the runway with its nose
// turning through 90° at 7°/s (a 62° heading error in the roll).
bool lf_linesUpBeforeRolling(const SimAircraft& aircraft) { return aircraft.motion.pace_nm <= 0.0; }

// Phase 0: the countdown of the push back, one per sample step.
void lf_pushBackStep(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    --motion.pushBackCountdown;
    auto& samples = aircraft.samples;
    if (motion.pushBackCountdown == 1 && samples.size() >= 2) {
        // The turn onto the taxiway, the side the feed showed meanwhile.
        const core::Position here = aircraft.position();
        const double back = lf_wrapHeading(aircraft.standHeading_rad + core::kPi);
        const double side = lf_wrapHeading(aircraft.standHeading_rad +
                                           (motion.pushBackTurnRight ? -core::kPi / 2.0 : core::kPi / 2.0));
        const double size_ft = aircraft.size * core::kFeetPerNm;
        const core::Position control = core::gf_destinationPoint(here, back, size_ft);
        const core::Position end = core::gf_destinationPoint(control, side, size_ft);
        samples.back().lat_deg = end.lat_deg;
        samples.back().lon_deg = end.lon_deg;
        const TurnPlan plan = lf_planTurn(here, control, end, kPushBackSpeed_kt, aircraft.angleStepDefault);
        // As slow as the turn step allows: a quarter turn takes 90° / step ticks at least.
        const std::int32_t turnTicks = static_cast<std::int32_t>(
            std::ceil(core::kPi / 2.0 / std::max(aircraft.angleStepDefault, 1e-4)));
        const std::int32_t lengthTicks = lf_ticksFor(plan.length_nm, kPushBackSpeed_kt);
        const std::int32_t ticks = std::max({samples[1].dueTick - tick, turnTicks, lengthTicks, kMinLegTicks});
        samples[1].dueTick = tick + ticks;
        lf_startCurve(aircraft, plan.curve, ticks);
        return;
    }
    if (motion.pushBackCountdown < 1) {
        lf_sendEngines(aircraft, true);
        lf_sendThrottle(aircraft, 0);
        lf_sendFlaps(aircraft, 1);
        aircraft.setPhase(PhasePushedBack);
        motion.pushBackCountdown = 1;
        motion.pushBackDist_nm = 900.0;
        motion.targetHeading_rad = aircraft.heading_rad;
    }
}

// The nose does not point where the next sample lies (after a cut curve, or a turn the feed
// made at once): a curve leaves along the heading and meets the sample. True when planned.
bool lf_alignWithHeading(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary) return false;
    const core::Position here = aircraft.position();
    const core::Position next = samples[1].position();
    const double dist_nm = core::gf_distanceNm(here, next);
    if (dist_nm * core::kMetresPerNm < 5.0) return false;
    const double off = std::fabs(core::gf_angleDifference(aircraft.heading_rad, core::gf_initialBearing(here, next)));
    if (off <= kAlignTurn_rad || off > kMaxAlignTurn_rad) return false;
    const double control_nm = std::min(dist_nm / 3.0, kMaxAlignControl_nm);
    const core::Position control = core::gf_destinationPoint(here, aircraft.heading_rad, control_nm * core::kFeetPerNm);
    const std::int32_t evenTicks = std::max(kMinLegTicks, samples[1].dueTick - tick);
    const core::GroundCurve curve = lf_curveThrough(here, control, next);
    lf_startCurve(aircraft, curve, evenTicks);
    const std::int32_t ticks = lf_brakeIntoCurve(aircraft.motion, lf_curveLength_m(curve), evenTicks).value_or(evenTicks);
    samples[1].dueTick = tick + ticks;
    aircraft.angleStep = std::clamp(4.0 * off / ticks, aircraft.angleStepDefault,
                                    std::max(kFastestTurnStep_rad, aircraft.angleStepDefault));
    return true;
}

// The pace a taxi turn is timed at: the corner record's speed, at least a crawl. A corner onto
// the runway before the take-off roll is timed at the speed the records report on the way to it:
// its record caught a departure all but stopped (1 kt) between a taxi at 15 kt and its roll,
// and timed at a crawl the turn took 15 s where the records took 4; the roll began 10 s behind
// them, which no airliner's gain takes up before the lift-off.
double lf_cornerPace_kt(const SimAircraft& aircraft, double cornerSpeed_kt) {
    const auto& samples = aircraft.samples;
    if (!aircraft.motion.takeOffRoll) return cornerSpeed_kt;
    return std::max(cornerSpeed_kt, samples[0].groundSpeed_kt);
}

// A taxi's way into a corner longer than 150 m and three times the turn's lead (a silence's hold
// 220 m before the runway's corner, its records back on the runway setting off): the taxi goes
// straight on to where its turn begins, whatever the way out of the corner. Taken as one curve
// from where it held, the demo's TAP251 turned 12° off its taxiway 190 m before the corner and
// cut across to the runway, 25 m off its records' way; its way out was short and its records
// bunched a tick apart (it was late), so the wide turn's own test did not take it.
bool lf_longWayIntoTheCorner(double turn_rad, double leg1_nm, double lead_nm, const TrackSample& corner) {
    constexpr double kLongWayIn_nm = 150.0 / core::kMetresPerNm;  // three wide turns' legs
    constexpr double kLongerThanLeads = 3.0;
    return turn_rad > kWideTurn_rad && leg1_nm > kLongWayIn_nm && leg1_nm > kLongerThanLeads * lead_nm &&
           corner.groundSpeed_kt <= kTakeOffRollSpeed_kt;
}

// A taxi turn: long legs first go straight to where the turn begins; there the curve starts.
void lf_planTaxiTurn(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() >= 3 && !samples[1].stationary && samples[2].stationary) {
        lf_planSmoothStop(aircraft, tick);
        return;
    }
    if (aircraft.phase == PhaseTaxi && !aircraft.motion.takeOffRoll && !aircraft.motion.landingRoll)
        lf_taxiOnToTheCornerAcrossCutRecords(aircraft, tick);  // the turn at it is planned below
    if (aircraft.phase == PhaseTaxi && !aircraft.motion.landingRoll && !aircraft.motion.takeOffRoll &&
        lf_turnTowardTheRecordAcrossAGap(aircraft, tick))
        return;
    if (aircraft.phase == PhaseTaxi && lf_taxiesToItsRunway(aircraft) && !aircraft.motion.landingRoll &&
        lf_taxiOntoTheRunwayAcrossCutRecords(aircraft, tick))
        return;
    if (aircraft.phase == PhaseTaxi && !aircraft.motion.landingRoll && lf_turnOntoTheRunwayAtTheCorner(aircraft, tick)) return;
    if (aircraft.phase == PhaseTaxi) lf_passSampleBehind(aircraft);
    if (aircraft.phase == PhaseTaxi && !aircraft.motion.landingRoll &&
        !aircraft.motion.takeOffRoll && lf_setOffOnATurn(aircraft, tick))
        return;
    if (aircraft.phase == PhaseTaxi && !aircraft.motion.landingRoll &&
        (!aircraft.motion.takeOffRoll || lf_linesUpBeforeRolling(aircraft)) && lf_turnBeforeMoving(aircraft, tick))
        return;
    if (aircraft.phase != PhaseToStand && lf_alignWithHeading(aircraft, tick)) return;
    if (samples.size() < 3 || samples[1].stationary) return;
    if (lf_isFeedJump(samples[1], samples[2])) return;  // no corner: the aircraft is created again there
    if (lf_turnWaitsForTheGapsRecord(aircraft) || lf_passesARollRecordOnTheRunway(aircraft)) return;
    const core::Position here = aircraft.position();
    const core::Position corner = samples[1].position();
    const core::Position after = samples[2].position();
    if (here == corner || corner == after) return;
    const double turn = std::fabs(lf_turnAngle(here, corner, after));
    if (turn <= kNoCurveTurn_rad) return;
    if (turn > kMaxCurveTurn_rad) {
        // Too sharp for a curve: straight on to the corner, stopping there to turn round.
        if (!aircraft.motion.takeOffRoll && !aircraft.motion.landingRoll) lf_planSmoothStop(aircraft, tick);
        return;
    }

    const double speed_kt = std::max(samples[1].groundSpeed_kt, kMinCurveSpeed_kt);
    const double rate_radps = std::max(aircraft.angleStepDefault, 1e-4) * 100.0;
    const double radius_nm = speed_kt / 3600.0 / rate_radps;
    const double leg1_nm = core::gf_distanceNm(here, corner);
    const double leg2_nm = core::gf_distanceNm(corner, after);
    // A wide turn of a fast aircraft would stray from the taxiway: the lead is kept short.
    const double lead_nm = std::min({radius_nm * std::tan(turn / 2.0), leg2_nm / 2.0, leg1_nm, kMaxTurnLead_nm});
    const std::int32_t toCorner = std::max(1, samples[1].dueTick - tick);
    // A wide turn: more than 45° between long, slow legs. The aircraft goes straight on to
    // where its turn begins; other turns are one curve from where it is.
    const bool wide = (turn > kWideTurn_rad && leg1_nm > kWideTurnLeg_nm && leg2_nm > kWideTurnLeg_nm &&
                       samples[1].groundSpeed_kt <= kTakeOffRollSpeed_kt &&
                       samples[2].dueTick - samples[1].dueTick >= kWideTurnTicks) ||
                      lf_runsOnToItsTurnOff(aircraft, leg1_nm) || lf_turnsAtAGapsCorner(samples) ||
                      lf_longWayIntoTheCorner(turn, leg1_nm, lead_nm, samples[1]);
    if (wide && leg1_nm > 1.5 * lead_nm) {
        // Straight on to the start of the turn, due in proportion to the distance.
        const double back = core::gf_initialBearing(corner, here);
        const core::Position start = core::gf_destinationPoint(corner, back, lead_nm * core::kFeetPerNm);
        const auto due = tick + static_cast<std::int32_t>(toCorner * (leg1_nm - lead_nm) / leg1_nm);
        samples.insert(samples.begin() + 1,
                       lf_sampleAt(samples[1], start, std::max(due, tick + 1), samples[1].groundSpeed_kt));
        aircraft.motion.targetHeading_rad = core::gf_initialBearing(here, start);
        return;
    }
    const TurnPlan plan = lf_planTurn(here, corner, after, speed_kt, aircraft.angleStepDefault);
    core::Position end;
    double endHeading = 0.0;
    if (!core::gf_curvePointAt(plan.curve, end, endHeading, 1.0)) return;
    // The curve ends on the next leg; the corner sample moves there, due when the curve is done.
    const std::int32_t evenTicks = std::max(
        {static_cast<std::int32_t>(plan.length_nm / lf_cornerPace_kt(aircraft, speed_kt) * kTicksPerHour), toCorner,
         kMinLegTicks});
    lf_startCurve(aircraft, plan.curve, evenTicks);
    const std::int32_t ticks =
        lf_brakeIntoCurve(aircraft.motion, lf_curveLength_m(plan.curve), evenTicks).value_or(evenTicks);
    samples[1].lat_deg = end.lat_deg;
    samples[1].lon_deg = end.lon_deg;
    samples[1].dueTick = tick + ticks;
    lf_keepOrder(samples);
    // The nose follows the curve's tangent, which turns twice the average rate midway.
    aircraft.angleStep = std::clamp(2.0 * turn / ticks, aircraft.angleStepDefault,
                                    std::max(kFastestTurnStep_rad, aircraft.angleStepDefault));
}

bool lf_parkAirportActive() { return !airports::g_parkAirportCode.empty() && !airports::g_stands.empty(); }

bool lf_standOfUser(const airports::Stand& stand) {
    const std::string reserved = lf_reservedStand();
    if (!reserved.empty() && reserved == stand.id) return true;
    return airports::gf_nearestStandName(gf_userPosition(), simlink::g_userOnGround.load()) == stand.id;
}

// How long the creep onto the stand takes: its way at a creep's pace from where the aircraft
// is, and no less than its nose needs to turn to the stand's heading. Measured from the oldest
// sample instead, an arrival behind its records after an outage of the service (the record at
// the stand came while it was still 14-22 m short, that sample's time already come) crept for
// a quarter of a second: it slid onto its stand at 160 kt and parked 60 degrees off.
std::int32_t lf_standCreepTicks(const SimAircraft& aircraft, const core::Position& stand) {
    const std::int32_t way = lf_ticksFor(core::gf_distanceNm(aircraft.position(), stand), kStandCreep_kt);
    const double turn_rad = std::fabs(core::gf_angleDifference(aircraft.heading_rad, aircraft.standHeading_rad));
    const auto turn = static_cast<std::int32_t>(std::ceil(turn_rad / std::max(aircraft.angleStepDefault, 1e-4)));
    return std::max({way, turn, kMinLegTicks});
}

// The path into the stand: creeping from where the aircraft is onto the stand, the nose turning
// to the stand's heading, then standing.
void lf_planPathToStand(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    samples.erase(samples.begin() + 1, samples.end());
    const TrackSample& from = samples.front();
    const core::Position stand{aircraft.standLat_deg, aircraft.standLon_deg};
    const std::int32_t due = std::max(from.dueTick, tick) + lf_standCreepTicks(aircraft, stand);
    samples.push_back(lf_sampleAt(from, stand, due, kStandCreep_kt));
    TrackSample standing = samples.back();
    standing.dueTick += 1;
    standing.groundSpeed_kt = 0.0;
    standing.stationary = true;
    samples.push_back(standing);
}

void lf_assignArrivalStand(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    const bool backStanding = lf_backStandingAfterASilence(aircraft);
    if ((!samples.back().stationary && !backStanding) || aircraft.phase != PhaseTaxi || !lf_parkAirportActive()) return;
    const bool leftStand = aircraft.previousPhase == PhaseAtStand || aircraft.previousPhase < PhaseTaxi;
    // Stopping again after leaving its stand, never faster than a tug: towed to another stand.
    if (leftStand && !motion.takeOffRoll && motion.topSpeedSinceStand_kt <= kTowSpeed_kt) motion.towed = true;
    if (!motion.towed && leftStand) return;
    const bool turning = motion.curveRunning && !motion.smoothStop;  // a stop is no turn off the runway
    const core::Position stop = samples.back().position();
    const bool near = turning || !((samples.size() > 1 && samples[1].groundSpeed_kt > kSlowTaxi_kt) ||
                                   core::gf_distanceNm(aircraft.position(), stop) > kKeepTaxiing_nm);
    if ((!near && !backStanding) || stop == motion.lastStandSearch) return;
    if (near) motion.lastStandSearch = stop;  // farther, looked up while it still gets onto its line
    const double radius = motion.landed && turning ? kStandSearchLanded_nm : kStandSearch_nm;
    airports::Stand* stand =
        lf_standAtPosition(stop, aircraft, radius, true, SilentHolder::GivesWay,
                           near ? lf_standsWithinReachOf(aircraft) : lf_standsOntoWhoseLineItGets(aircraft));
    if (stand == nullptr || lf_standOfUser(*stand)) return;

    lf_clearStandForArrival(*stand, aircraft);
    aircraft.standLat_deg = stand->latitude;
    aircraft.standLon_deg = stand->longitude;
    aircraft.standHeading_rad = stand->heading;
    aircraft.standId = stand->number;
    aircraft.cargoStand = stand->cargo;
    stand->occupied = true;  // held from now on, so that no other arrival chooses it
    motion.curveRunning = false;
    aircraft.setPhase(PhaseToStand);
    lf_planPathToStand(aircraft, tick);
}

// Phase 5: at the stand within 2 m, and shown on it. True when it arrived.
bool lf_arriveAtStand(SimAircraft& aircraft) {
    const core::Position stand{aircraft.standLat_deg, aircraft.standLon_deg};
    if (core::gf_distanceNm(aircraft.position(), stand) > kAtStand_nm || !lf_shownOnItsStand(aircraft)) return false;
    aircraft.lat_deg = stand.lat_deg;
    aircraft.lon_deg = stand.lon_deg;
    aircraft.setPhase(PhaseAtStand);
    if (airports::Stand* s = lf_standByNumber(aircraft.standId)) s->occupied = true;
    aircraft.parkedSince = core::gf_currentWeekSlot().packed();
    if (aircraft.motion.towed) core::g_logger.logf("          towed aircraft {} parks", aircraft.callsign);
    aircraft.motion.towed = false;
    for (TrackSample& s : aircraft.samples) {
        s.lat_deg = stand.lat_deg;
        s.lon_deg = stand.lon_deg;
        s.stationary = true;
        s.groundSpeed_kt = 0.0;
    }
    aircraft.arrivalTime = std::chrono::steady_clock::now().time_since_epoch().count();
    aircraft.reportedAtStand = true;
    aircraft.motion.departFirst_nm = -1.0;
    aircraft.motion.departMoves = 0;
    lf_updateCargoAttribute(aircraft);
    lf_parkedSetUp(aircraft);
    if (core::LOG.value())
        core::g_logger.logf("{:8}: {:8} arrived at stand {}", lf_standName(aircraft.standId), aircraft.callsign,
                            core::gf_logTimePrefix());
    g_identityCheckList.push_back(aircraft.hexId);
    if (!aircraft.airline.empty() && (aircraft.cargo != 0) == aircraft.cargoStand && lf_recordRealOption(aircraft))
        lf_enforceStandLimit(false);
    return true;
}

// The speed of the feed between the oldest two samples: the larger of their ground speeds and
// of the pace their positions and record times show (a feed may send 0 kt for a moving aircraft).
double lf_feedSpeed_kt(const TrackSample& from, const TrackSample& to) {
    double speed_kt = std::max({from.groundSpeed_kt, to.groundSpeed_kt, kSlowTaxi_kt});
    const double seconds = to.recordTime_s - from.recordTime_s;
    if (seconds > 0.0) speed_kt = std::max(speed_kt, core::gf_distanceNm(from.position(), to.position()) / seconds * 3600.0);
    return speed_kt;
}

// On the runway the catch-up is small: half as fast again as a landing roll at 120 kt is no
// ground speed at all, and an arrival a little behind its records after the touchdown ran at
// 168-176 kt on the runway to catch up.
double lf_catchUpFactor(const SimAircraft& aircraft) {
    return aircraft.motion.landingRoll || aircraft.motion.takeOffRoll ? kRollCatchUpFactor : kCatchUpFactor;
}

}  // namespace

void lf_keepOrder(std::deque<TrackSample>& samples) {
    for (std::size_t i = 2; i < samples.size(); ++i)
        samples[i].dueTick = std::max(samples[i].dueTick, samples[i - 1].dueTick + 1);
}

void lf_delayNextSample(std::deque<TrackSample>& samples, std::int32_t due, std::size_t index) {
    const std::int32_t delay = due - samples[index].dueTick;
    samples[index].dueTick = due;
    for (std::size_t i = index + 1; delay > 0 && i < samples.size() && !samples[i].stationary; ++i)
        samples[i].dueTick += delay;
    lf_keepOrder(samples);
}

void lf_limitGroundPace(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (samples.size() < 2 || samples[1].stationary) return;
    const double feedLeg_s = samples[1].recordTime_s - samples[0].recordTime_s;
    const std::int32_t left = samples[1].dueTick - tick;
    if (feedLeg_s <= 0.0 || left >= feedLeg_s * 100.0) return;
    const double dist_nm = core::gf_distanceNm(aircraft.position(), samples[1].position());
    const std::int32_t needed =
        std::max(kMinLegTicks, lf_ticksFor(dist_nm, lf_catchUpFactor(aircraft) * lf_feedSpeed_kt(samples[0], samples[1])));
    if (left >= needed) return;
    samples[1].dueTick = tick + needed;
    lf_keepOrder(samples);
}

void lf_limitRollAcceleration(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (!aircraft.motion.takeOffRoll || samples.size() < 2 || samples[1].stationary) return;
    const double dist_kts = core::gf_distanceNm(aircraft.position(), samples[1].position()) * 3600.0;  // kt × s
    const double now_kt = aircraft.motion.pace_nm * kTicksPerHour;
    const double leg_s = std::max(kMinLegTicks, samples[1].dueTick - tick) / 100.0;
    if (dist_kts / leg_s - now_kt <= kRollGain_ktps * leg_s) return;
    // The leg's even speed gains at most the roll's gain over the leg: a·T² + v0·T − d = 0.
    const double needed_s =
        (-now_kt + std::sqrt(now_kt * now_kt + 4.0 * kRollGain_ktps * dist_kts)) / (2.0 * kRollGain_ktps);
    lf_delayNextSample(samples, tick + static_cast<std::int32_t>(std::ceil(needed_s * 100.0)));
}

void lf_groundDriver(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    switch (aircraft.phase) {
        case PhaseAtStand:
            if (!motion.departing) return;
            lf_widenSlack(aircraft);
            if (lf_pullsOut({aircraft.standLat_deg, aircraft.standLon_deg}, aircraft.standHeading_rad,
                            aircraft.samples.back().position()))
                lf_pullOut(aircraft);
            else
                lf_pushBack(aircraft, tick);
            break;
        case PhasePushBack: lf_pushBackStep(aircraft, tick); break;
        case PhasePushedBack: return;
        case PhaseToStand:
            if (lf_arriveAtStand(aircraft)) return;
            break;
        default: break;
    }
    if (aircraft.phase == PhasePushBack) {
        // The nose points away from the motion.
        if (!motion.curveRunning && aircraft.samples.size() > 1 && !aircraft.samples[1].stationary)
            motion.targetHeading_rad = lf_wrapHeading(
                core::gf_initialBearing(aircraft.oldest().position(), aircraft.samples[1].position()) + core::kPi);
    } else if (aircraft.phase == PhaseTaxi || aircraft.phase == PhaseToStand) {
        lf_planTaxiTurn(aircraft, tick);
        lf_makePlaceAlongRecords(aircraft);
        lf_assignArrivalStand(aircraft, tick);
        if (aircraft.phase == PhaseToStand && aircraft.samples.size() > 1 &&
            aircraft.samples[1].position() == core::Position{aircraft.standLat_deg, aircraft.standLon_deg})
            motion.targetHeading_rad = aircraft.standHeading_rad;
    }
    lf_setTurning(aircraft);
}

}  // namespace traffic
