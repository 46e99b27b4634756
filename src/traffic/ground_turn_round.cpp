// The ground vehicle's turn round (ground_turn_round.h).
#include "traffic/ground_turn_round.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/geo.h"
#include "traffic/ground_turn_round_once.h"
#include "traffic/motion_math.h"

namespace traffic {

namespace {

using vehicle::kMaxTurnPerTick_rad;
using vehicle::kMpsPerKt;
using vehicle::kPlannedBrake_mps2;
using vehicle::kStoppedBelow_mps;
using vehicle::kTick_s;
using vehicle::kTurningSpeed_mps;
using vehicle::kTurnWithTargetWithin_m;
using vehicle::lf_offset;
using vehicle::lf_signedTurn;
using vehicle::Offset;

constexpr double kTurnRound_rad = 120.0 * core::kRadiansPerDegree;
constexpr double kTurnRoundAway_rad = 60.0 * core::kRadiansPerDegree;
// The turn round's radius: an airliner turns round on a pad or an apron on some 15-20 m at its
// main gear. The queued records are looked through this far for a reversal ahead.
constexpr double kTurnRoundRadius_m = 17.0;
constexpr std::size_t kReversalLookAhead = 6;
constexpr double kReversalWayAtLeast_m = 2.0;
constexpr double kReversalOffTheWayWithin_m = 5.0;
// Records this slow about a turn round creep: the aircraft turns round at their pace, no faster
// than this and no slower than the floor (a taxi that creeps still moves).
constexpr double kCreepAtMost_mps = 5.0 * kMpsPerKt;
constexpr double kCreepTurnRoundFloor_mps = 3.0 * kMpsPerKt;
constexpr double kCreepTurnRoundBeginsWithin_m = 8.0;
constexpr double kCreepCatchUp_mps = 2.0 * kMpsPerKt;

// The pace of the records about a turn round (the leg the motion is on) when they creep (none
// when one of them is faster than a creep): the turn round is driven at it.
std::optional<double> lf_recordsCreepPace_mps(const SimAircraft& aircraft) {
    double pace = 0.0;
    const std::size_t n = std::min<std::size_t>(aircraft.samples.size(), 2);
    for (std::size_t i = 0; i < n; ++i) pace = std::max(pace, aircraft.samples[i].reportedSpeed_kt * kMpsPerKt);
    if (pace > kCreepAtMost_mps) return std::nullopt;
    return std::max(pace, kCreepTurnRoundFloor_mps);
}

// Where the records creep round, the turn round is one turn toward the side they turn to, no
// larger than the turn they make, at their pace. A real arrival stopped and turned round at
// 4.3 kt or less; the loop for a reversal on the spot (60° away, 300° round, 60° back, at 10 kt)
// tied knots of 690° of heading at 17°/s, up to 32 m off its records. True when begun.
bool lf_beginsCreepingTurnRound(SimAircraft& aircraft, double signedTurn_rad) {
    if (!lf_recordsCreepPace_mps(aircraft)) return false;
    GroundVehicle& v = aircraft.vehicle;
    v.turnRoundStage = 3;  // the last stage alone: the turn back onto the way
    v.turnRoundSide = signedTurn_rad >= 0.0 ? 1.0 : -1.0;
    v.turnRoundLeft_rad = std::fabs(signedTurn_rad);
    v.turnRoundPace_mps = std::max(aircraft.oldest().reportedSpeed_kt * kMpsPerKt, kCreepTurnRoundFloor_mps);
    return true;
}

// The side the queued records lie on beyond the vehicle's nose, where they turn round ahead: to
// the right positive. The records of a turn round creep round to one side of the way they came.
double lf_sideOfRecordsAhead(const SimAircraft& aircraft) {
    const GroundVehicle& v = aircraft.vehicle;
    double side = 0.0;
    const std::size_t n = std::min(aircraft.samples.size(), kReversalLookAhead);
    for (std::size_t i = 0; i < n; ++i) {
        const Offset to = lf_offset(v.lat_deg, v.lon_deg, aircraft.samples[i].lat_deg, aircraft.samples[i].lon_deg);
        side += -to.north_m * std::sin(v.heading_rad) + to.east_m * std::cos(v.heading_rad);
    }
    return side;
}

// Where the queued records turn back the way they came ahead of the vehicle: how far along its
// nose, and the record where the way on from it reverses.
struct ReversalAhead {
    double ahead_m;
    std::size_t record;
};

// The reversal ahead along the vehicle's nose, if the records turn back: where the feed reverses
// on the spot.
std::optional<ReversalAhead> lf_reversalAhead(const SimAircraft& aircraft) {
    const GroundVehicle& v = aircraft.vehicle;
    const std::size_t n = std::min(aircraft.samples.size(), kReversalLookAhead);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TrackSample& at = aircraft.samples[i];
        const Offset toAt = lf_offset(v.lat_deg, v.lon_deg, at.lat_deg, at.lon_deg);
        const double ahead_m = toAt.north_m * std::cos(v.heading_rad) + toAt.east_m * std::sin(v.heading_rad);
        const double aside_m = -toAt.north_m * std::sin(v.heading_rad) + toAt.east_m * std::cos(v.heading_rad);
        if (ahead_m < 0.0 || std::fabs(aside_m) > kReversalOffTheWayWithin_m) return std::nullopt;
        // The first real move on from this record tells its way (repeated positions tell none).
        for (std::size_t j = i + 1; j < n; ++j) {
            const Offset on = lf_offset(at.lat_deg, at.lon_deg, aircraft.samples[j].lat_deg, aircraft.samples[j].lon_deg);
            if (std::hypot(on.north_m, on.east_m) < kReversalWayAtLeast_m) continue;
            const double way = std::atan2(on.east_m, on.north_m);
            if (std::fabs(lf_signedTurn(v.heading_rad, way)) > kTurnRound_rad) return ReversalAhead{ahead_m, i};
            break;
        }
    }
    return std::nullopt;
}

// Where the records ahead reverse on the spot, the turn round begins so far before that point
// that its loop is centred on it: the loop then strays no farther than its radius from the
// reported way (begun at the point, its far side lay 45 m beyond it). A record of the way back
// only comes when the vehicle is nearer: it begins at once, as near as it can be centred.
// The distance before the records' reversal at which the turn round begins, its loop centred
// on the reversal.
double lf_turnRoundBeginsBefore_m() { return 2.0 * kTurnRoundRadius_m * std::sin(kTurnRoundAway_rad); }

// Where the records come back reversed after a gap the turn round is one turn, begun nearer.
double lf_turnRoundBeginsBefore_m(const SimAircraft& aircraft, const ReversalAhead& reversal) {
    return lf_wayBackAcrossAGap(aircraft, reversal.record) ? lf_turnRoundOnceBeginsBefore_m()
                                                           : lf_turnRoundBeginsBefore_m();
}

// Whether the queued records go on the way the vehicle already heads (within 90° of its nose:
// the first real move between them tells their way). A motion that stood through an outage
// kept the heading of its last leg while the vehicle had already turned round onto the records
// after the gap: turning round again to that heading, then back onto the records, a taxi looped
// 540° of heading where its records turned 180°.
bool lf_recordsGoOnAlongTheNose(const SimAircraft& aircraft) {
    const GroundVehicle& v = aircraft.vehicle;
    const std::size_t n = std::min(aircraft.samples.size(), kReversalLookAhead);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TrackSample& from = aircraft.samples[i];
        const TrackSample& to = aircraft.samples[i + 1];
        const Offset on = lf_offset(from.lat_deg, from.lon_deg, to.lat_deg, to.lon_deg);
        if (std::hypot(on.north_m, on.east_m) < kReversalWayAtLeast_m) continue;
        return std::fabs(lf_signedTurn(v.heading_rad, std::atan2(on.east_m, on.north_m))) < 0.5 * core::kPi;
    }
    return false;
}

// Where the records come back reversed after an outage near where the vehicle held, it turns
// round once whatever way the motion's leg from its last record to them runs (back beside the
// hold, or a few metres ahead of it, that leg turns little or not at all). True when begun.
bool lf_turnsRoundOnceNearItsHold(SimAircraft& aircraft, bool targetStands, double distance_m, double turn_rad) {
    const GroundVehicle& v = aircraft.vehicle;
    if (!targetStands || distance_m > kTurnWithTargetWithin_m || v.speed_mps < 0.0 || v.speed_mps > kTurningSpeed_mps)
        return false;
    const std::optional<NearWayBack> near = lf_recordsComeBackReversedNearItsHold(aircraft, turn_rad);
    if (!near) return false;
    lf_beginTurningRoundOnce(aircraft, near->back, near->side);
    return true;
}

}  // namespace

// The speed at which the vehicle turns toward a target far off its nose: its tightest turn's, but
// the records' pace where they creep. Where a real arrival's records crept at 4.3 kt or less, the
// vehicle swung round toward its target at 10 kt.
double lf_turningSpeed_mps(const SimAircraft& aircraft) {
    const std::optional<double> creep = lf_recordsCreepPace_mps(aircraft);
    return creep ? std::min(*creep, kTurningSpeed_mps) : kTurningSpeed_mps;
}

// While the records creep the vehicle gains no faster than a little above their pace, however far
// behind them it is (it may still be faster, from before they slowed): after turning round where
// a real arrival's records crept at 4.3 kt or less, it caught up at 11 kt.
double lf_gainWhileTheRecordsCreep_mps(const SimAircraft& aircraft, double speed_mps) {
    const std::optional<double> creep = lf_recordsCreepPace_mps(aircraft);
    if (!creep) return 1e9;
    return std::max(*creep + kCreepCatchUp_mps, speed_mps);
}

// Where the feed turns round on the spot (more than 120°: a tow, or a reversal no taxi makes)
// the motion turns it where it stands; the vehicle drives round instead, on a turn that stays
// within its smallest turn's radius of the way it came: 60° away to one side, 300° round the
// other way (a circle centred on that way), 60° back onto it, heading back along it. Turned on
// the spot, it pivoted; driven round on one tight turn, it swung 40 m off the feed's way.
bool lf_startsTurningRound(SimAircraft& aircraft, double distance_m) {
    GroundVehicle& v = aircraft.vehicle;
    const std::uint32_t phase = aircraft.phase;
    if (v.turnRoundStage != 0 || phase == PhasePushBack || phase == PhasePushedBack || phase == PhaseAtStand) return false;
    // Lining up on the runway is a turn onto it, not back the way it came: driven as any turn.
    if (aircraft.motion.linesUp || aircraft.motion.takeOffRoll) return false;
    const bool targetStands = aircraft.motion.holdTicks > 0 || v.targetSpeed_mps < kStoppedBelow_mps;
    const double turn = lf_signedTurn(v.heading_rad, aircraft.motion.targetHeading_rad);
    if (lf_turnsRoundOnceNearItsHold(aircraft, targetStands, distance_m, turn)) return true;
    if (!targetStands || std::fabs(turn) <= kTurnRound_rad || distance_m > kTurnWithTargetWithin_m ||
        v.speed_mps < 0.0 || v.speed_mps > kTurningSpeed_mps || lf_recordsGoOnAlongTheNose(aircraft))
        return false;
    if (lf_beginsCreepingTurnRound(aircraft, turn)) return true;
    if (const std::optional<WayBack> back = lf_recordsComeBackReversedBehind(aircraft)) {
        lf_beginTurningRoundOnce(aircraft, *back, turn);
        return true;
    }
    v.turnRoundStage = 1;
    v.turnRoundSide = turn > 0.0 ? -1.0 : 1.0;  // away first, then round toward the motion's turn
    v.turnRoundLeft_rad = kTurnRoundAway_rad;
    v.turnRoundPace_mps = kTurningSpeed_mps;
    return true;
}

// Where the records ahead reverse on the spot, the vehicle slows on its own rate to the turn
// round's pace by the point where its loop must begin: arriving at 12 kt, too fast to begin it,
// it began the loop only past the reversal, and the loop's far side lay 52 m beyond it.
double lf_speedForTurnRoundAhead_mps(const SimAircraft& aircraft) {
    const std::uint32_t phase = aircraft.phase;
    if (aircraft.vehicle.turnRoundStage != 0 || phase == PhasePushBack || phase == PhasePushedBack || phase == PhaseAtStand)
        return 1e9;
    if (aircraft.motion.linesUp || aircraft.motion.takeOffRoll) return 1e9;
    const std::optional<ReversalAhead> reversal = lf_reversalAhead(aircraft);
    if (!reversal) return 1e9;
    const double toTheLoop_m = std::max(reversal->ahead_m - lf_turnRoundBeginsBefore_m(aircraft, *reversal), 0.0);
    return std::sqrt(kTurningSpeed_mps * kTurningSpeed_mps + 2.0 * kPlannedBrake_mps2 * toTheLoop_m);
}

bool lf_startsTurningRoundAhead(SimAircraft& aircraft) {
    GroundVehicle& v = aircraft.vehicle;
    const std::uint32_t phase = aircraft.phase;
    if (v.turnRoundStage != 0 || phase == PhasePushBack || phase == PhasePushedBack || phase == PhaseAtStand) return false;
    if (aircraft.motion.linesUp || aircraft.motion.takeOffRoll) return false;
    if (v.speed_mps < kStoppedBelow_mps || v.speed_mps > kTurningSpeed_mps) return false;
    const std::optional<ReversalAhead> reversal = lf_reversalAhead(aircraft);
    if (!reversal) return false;
    if (lf_recordsCreepPace_mps(aircraft)) {
        // Creeping round: the turn begins where its far side comes about the records' turn,
        // toward the side they turn to.
        if (reversal->ahead_m > kCreepTurnRoundBeginsWithin_m) return false;
        return lf_beginsCreepingTurnRound(aircraft, (lf_sideOfRecordsAhead(aircraft) >= 0.0 ? 1.0 : -1.0) * core::kPi);
    }
    if (reversal->ahead_m > lf_turnRoundBeginsBefore_m(aircraft, *reversal)) return false;
    if (const std::optional<WayBack> back = lf_wayBackAcrossAGap(aircraft, reversal->record)) {
        lf_beginTurningRoundOnce(aircraft, *back, lf_sideOfRecordsAhead(aircraft));
        return true;
    }

    v.turnRoundStage = 1;
    v.turnRoundSide = 1.0;
    v.turnRoundLeft_rad = kTurnRoundAway_rad;
    v.turnRoundPace_mps = kTurningSpeed_mps;
    return true;
}

// Where the records turn round, the motion turns round where it stands as fast as the vehicle
// drives round its loop (on its smallest turn at the turning speed), and the records after it
// wait as long: at an airliner's spot turn (7°/s) it stood 26 s, its records' later samples
// moved back by as much, while the vehicle, round already, waited for it ahead on the way back
// (the demo's KLM419 stood 22 s after its turn round as its records taxied on at 12 kt).
double lf_turnStepWhereItStands_rad(const SimAircraft& aircraft, double turn_rad) {
    const double spotTurn_rad = std::max(aircraft.angleStepDefault, 1e-4);
    if (turn_rad <= kTurnRound_rad) return spotTurn_rad;
    return std::max(spotTurn_rad, std::min(kTurningSpeed_mps * kTick_s / kTurnRoundRadius_m, kMaxTurnPerTick_rad));
}

// One tick of the turn round: at the turning speed, on the smallest turn, stage by stage.
void lf_driveTurnRound(SimAircraft& aircraft, SpeedChangeLimits limits) {
    GroundVehicle& v = aircraft.vehicle;
    const double speed = std::fabs(v.speed_mps);
    const double pace = v.turnRoundPace_mps > 0.0 ? v.turnRoundPace_mps : kTurningSpeed_mps;
    v.speed_mps = std::clamp(pace, speed - limits.brake_mps, speed + limits.gain_mps);
    const double turn =
        std::min({v.speed_mps * kTick_s / kTurnRoundRadius_m, kMaxTurnPerTick_rad, v.turnRoundLeft_rad});
    const double side = v.turnRoundStage == 2 ? -v.turnRoundSide : v.turnRoundSide;
    v.heading_rad = lf_wrapHeading(v.heading_rad + side * turn);
    v.turnRoundLeft_rad -= turn;
    if (v.turnRoundLeft_rad > 0.0) return;
    ++v.turnRoundStage;
    if (v.turnRoundStage == 2) v.turnRoundLeft_rad = core::kTwoPi - kTurnRoundAway_rad;
    else if (v.turnRoundStage == 3) v.turnRoundLeft_rad = kTurnRoundAway_rad;
    else {
        v.turnRoundStage = 0;
        v.joiningTheWay = v.turnRoundPace_mps < kTurningSpeed_mps;
        v.closingOnTheWay = std::exchange(v.turningRoundOnce, false);
    }
}

}  // namespace traffic
