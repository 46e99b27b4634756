// The turn of a departure from its taxiway onto the runway, where its take-off roll begins: a
// curve an airliner taxis, entered at the taxi's pace, from which the roll sets off along the
// runway's line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/geo.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"

namespace traffic {

namespace {

// A taxi slows by some 2 kt a second (metres per tick, per tick).
constexpr double kTaxiBrakePerTick_m = 2.0 / 100.0 * core::kMetresPerNm / kTicksPerHour;
// The records looked through for the roll ahead, and a record this fast on the ground is rolling.
constexpr std::size_t kCornerLookAhead = 6;
constexpr double kRollRecord_kt = 30.0;
// A record turned this far off the nose, and off the record before, is where the records turn
// onto the runway at once.
constexpr double kCornerTurn_rad = 45.0 * core::kRadiansPerDegree;
// The tightest turn of the curve onto the runway (an airliner taxis round a corner on some 25 m
// at its main gear), the lead it takes at most, and the pace it is taxied at, at most.
constexpr double kCornerRadius_m = 25.0;
constexpr double kCornerLeadAtMost_m = 45.0;
constexpr double kCornerPace_kt = 12.0;
constexpr double kCornerPaceAtLeast_kt = 5.0;
constexpr double kMetresPerKnotTick = core::kMetresPerNm / kTicksPerHour;
constexpr double kFastestCurveTurnStep_rad = 0.2 * core::kRadiansPerDegree;  // a tick's, the quickest category's

struct Metres {
    double north = 0.0;
    double east = 0.0;
};

Metres lf_metresFrom(const core::Position& from, const core::Position& to) {
    const double d_m = core::gf_distanceNm(from, to) * core::kMetresPerNm;
    if (d_m <= 0.0) return {};
    const double bearing = core::gf_initialBearing(from, to);
    return {d_m * std::cos(bearing), d_m * std::sin(bearing)};
}

core::Position lf_moved(const core::Position& from, double bearing_rad, double metres) {
    return core::gf_destinationPoint(from, bearing_rad, metres / core::kMetresPerNm * core::kFeetPerNm);
}

// Where the records turn onto the runway ahead of a taxiing aircraft with its roll queued: the
// corner record (its index) and the runway's way from it, along the roll's records.
struct RunwayCorner {
    std::size_t index = 0;
    core::Position at;
    double track_rad = 0.0;
};

std::optional<RunwayCorner> lf_runwayCornerAhead(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const std::size_t n = std::min(samples.size(), kCornerLookAhead + 1);
    std::size_t roll = 0;
    for (std::size_t i = 1; i < n && roll == 0; ++i)
        if (!samples[i].airborne && !samples[i].stationary && samples[i].groundSpeed_kt >= kRollRecord_kt) roll = i;
    if (roll == 0 || samples[0].groundSpeed_kt >= kRollRecord_kt) return std::nullopt;
    for (std::size_t k = 1; k < roll; ++k) {
        const double track = samples[k].track_deg * core::kRadiansPerDegree;
        if (samples[k].airborne || std::fabs(core::gf_angleDifference(aircraft.heading_rad, track)) <= kCornerTurn_rad) continue;
        // A turn the records show from one to the next (the records turned round it themselves
        // where more than one of them lies in it: the taxi's turns follow those).
        const double before = samples[k - 1].track_deg * core::kRadiansPerDegree;
        if (std::fabs(core::gf_angleDifference(before, track)) <= kCornerTurn_rad) return std::nullopt;
        // The runway's way: from the corner along the roll's records, which its noise hardly turns.
        const double way = core::gf_initialBearing(samples[k].position(), samples[roll].position());
        if (std::fabs(core::gf_angleDifference(way, track)) > kCornerTurn_rad / 3.0) return std::nullopt;
        return RunwayCorner{k, samples[k].position(), way};
    }
    return std::nullopt;
}

// Metres along the runway's way from the corner.
double lf_alongTheRunway_m(const RunwayCorner& corner, const core::Position& at) {
    const Metres m = lf_metresFrom(corner.at, at);
    return m.north * std::cos(corner.track_rad) + m.east * std::sin(corner.track_rad);
}

// When the feed is `along_m` down the runway from the corner: its due tick and record time,
// linear between the queued records there; none beyond them.
struct FeedThere {
    std::int32_t dueTick;
    double recordTime_s;
};

std::optional<FeedThere> lf_feedThere(const SimAircraft& aircraft, const RunwayCorner& corner, double along_m) {
    const auto& samples = aircraft.samples;
    double previous_m = 0.0;
    for (std::size_t i = corner.index + 1; i < samples.size(); ++i) {
        const double here_m = lf_alongTheRunway_m(corner, samples[i].position());
        if (here_m < along_m) {
            previous_m = here_m;
            continue;
        }
        const TrackSample& a = samples[i - 1];
        const TrackSample& b = samples[i];
        const double f = here_m > previous_m ? std::clamp((along_m - previous_m) / (here_m - previous_m), 0.0, 1.0) : 1.0;
        return FeedThere{a.dueTick + static_cast<std::int32_t>(std::lround(f * (b.dueTick - a.dueTick))),
                         a.recordTime_s + f * (b.recordTime_s - a.recordTime_s)};
    }
    return std::nullopt;
}

// The ticks a curve of `length_m` takes, entered at `from_m` a tick and braking on a taxi's rate
// down to `end_m` a tick, then on at that.
double lf_brakingCurveTicks(double length_m, double from_m, double end_m) {
    const double brakeLength_m = (from_m * from_m - end_m * end_m) / (2.0 * kTaxiBrakePerTick_m);
    if (brakeLength_m >= length_m) {
        const double reached_m = std::sqrt(std::max(0.0, from_m * from_m - 2.0 * kTaxiBrakePerTick_m * length_m));
        return (from_m - reached_m) / kTaxiBrakePerTick_m;
    }
    return (from_m - end_m) / kTaxiBrakePerTick_m + (length_m - brakeLength_m) / end_m;
}

// The ticks a curve takes taxied at `pace_kt`, entered at `from_kt` and slowing to that pace on
// a taxi's rate.
std::int32_t lf_taxiCurveTicks(double length_m, double from_kt, double pace_kt) {
    const double from_m = from_kt * kMetresPerKnotTick;
    const double pace_m = pace_kt * kMetresPerKnotTick;
    const double ticks = from_m > pace_m ? lf_brakingCurveTicks(length_m, from_m, pace_m) : length_m / pace_m;
    return std::max(static_cast<std::int32_t>(std::ceil(ticks)), kMinLegTicks);
}

// A curve entered faster than the pace it is taxied at slows to it on a taxi's rate: started at
// its even pace, the curve onto the runway of a departure that came at 15 kt slowed to 12 kt
// within a tick.
void lf_brakeIntoCurveAtATaxisRate(MotionState& motion, double from_kt, double pace_kt) {
    if (from_kt <= pace_kt) return;
    motion.curvePace_m = from_kt * kMetresPerKnotTick;
    motion.curveBrake_m = kTaxiBrakePerTick_m;
    motion.curveEndPace_m = pace_kt * kMetresPerKnotTick;
}

// Where the nose's line meets the runway's, here + a·nose = corner − c·way: a metres ahead,
// c metres before the corner along the runway (negative past it). None when the two run nearly
// alike or it lies behind the nose.
struct Joint {
    double ahead_m;
    double beforeTheCorner_m;
};

std::optional<Joint> lf_jointAhead(const SimAircraft& aircraft, const RunwayCorner& corner) {
    const Metres to = lf_metresFrom(aircraft.position(), corner.at);
    const double nN = std::cos(aircraft.heading_rad), nE = std::sin(aircraft.heading_rad);
    const double tN = std::cos(corner.track_rad), tE = std::sin(corner.track_rad);
    const double det = nN * tE - nE * tN;
    if (std::fabs(det) < 0.2) return std::nullopt;
    const Joint joint{(to.north * tE - to.east * tN) / det, (nN * to.east - nE * to.north) / det};
    if (joint.ahead_m <= 0.0) return std::nullopt;
    return joint;
}

// Straight on to where the curve begins, `straight_m` ahead, when that comes before the next
// record: a sample put there, due in proportion to the way to the corner. True when put.
bool lf_straightOnToTheCurve(SimAircraft& aircraft, const RunwayCorner& corner, const Joint& joint, double straight_m,
                             std::int32_t tick) {
    auto& samples = aircraft.samples;
    if (straight_m >= core::gf_distanceNm(aircraft.position(), samples[1].position()) * core::kMetresPerNm) return false;
    const double toCorner_m = std::max(joint.ahead_m - joint.beforeTheCorner_m, 1.0);
    const auto due = tick + static_cast<std::int32_t>((samples[corner.index].dueTick - tick) * straight_m / toCorner_m);
    TrackSample start = samples[1];
    const core::Position startAt = lf_moved(aircraft.position(), aircraft.heading_rad, straight_m);
    start.lat_deg = startAt.lat_deg;
    start.lon_deg = startAt.lon_deg;
    start.dueTick = std::max(due, tick + 1);
    start.recordTime_s = samples[1].recordTime_s - (samples[1].dueTick - start.dueTick) / 100.0;
    start.groundSpeed_kt = samples[0].groundSpeed_kt;
    start.track_deg = aircraft.heading_rad * core::kDegreesPerRadian;
    start.airborne = false;
    start.stationary = false;
    samples.insert(samples.begin() + 1, start);
    aircraft.motion.targetHeading_rad = aircraft.heading_rad;
    return true;
}

// The curve's end on the runway's line takes the place of the records the curve passes (the
// corner's and those down the runway before the end), due when the curve is done.
void lf_endTheCurveOnTheLine(SimAircraft& aircraft, const RunwayCorner& corner, const core::Position& end, double endAlong_m,
                             const FeedThere& feed, std::int32_t due, double pace_kt) {
    auto& samples = aircraft.samples;
    TrackSample endSample = samples[corner.index];
    endSample.lat_deg = end.lat_deg;
    endSample.lon_deg = end.lon_deg;
    endSample.track_deg = corner.track_rad * core::kDegreesPerRadian;
    endSample.groundSpeed_kt = pace_kt;
    endSample.reportedSpeed_kt = pace_kt;  // the corner's record stood: the aircraft rolls on from here
    endSample.dueTick = due;
    endSample.recordTime_s = feed.recordTime_s - (feed.dueTick - due) / 100.0;
    endSample.airborne = false;
    endSample.stationary = false;
    std::size_t passed = corner.index;
    while (passed + 1 < samples.size() && !samples[passed + 1].airborne &&
           lf_alongTheRunway_m(corner, samples[passed + 1].position()) <= endAlong_m)
        ++passed;
    samples.erase(samples.begin() + 1, samples.begin() + static_cast<std::ptrdiff_t>(passed) + 1);
    samples.insert(samples.begin() + 1, endSample);
    lf_keepOrder(samples);
}

}  // namespace

// A curve through the corner with equal leads turns tightest midway, on lead·cos²(θ/2)/sin(θ/2).
double lf_taxiCornerLead_m(double turn_rad) {
    const double half = std::fabs(turn_rad) / 2.0;
    return std::min(kCornerRadius_m * std::sin(half) / (std::cos(half) * std::cos(half)), kCornerLeadAtMost_m);
}

bool lf_turnOntoTheRunwayAtTheCorner(SimAircraft& aircraft, std::int32_t tick) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    if (motion.pace_nm <= 0.0 || samples.size() < 3 || samples[1].stationary) return false;
    const std::optional<RunwayCorner> corner = lf_runwayCornerAhead(aircraft);
    if (!corner) return false;
    const std::optional<Joint> joint = lf_jointAhead(aircraft, *corner);
    if (!joint) return false;
    const double turn = core::gf_angleDifference(aircraft.heading_rad, corner->track_rad);
    const double lead_m = lf_taxiCornerLead_m(turn);
    if (joint->ahead_m > lead_m + 1.0) return lf_straightOnToTheCurve(aircraft, *corner, *joint, joint->ahead_m - lead_m, tick);
    // One curve from here round the corner, ending on the runway's line as far past the joint.
    const double past_m = std::max(joint->ahead_m, lead_m);
    const double endAlong_m = past_m - joint->beforeTheCorner_m;
    const std::optional<FeedThere> feed = lf_feedThere(aircraft, *corner, endAlong_m);
    if (!feed) return false;
    const core::Position jointAt = lf_moved(aircraft.position(), aircraft.heading_rad, joint->ahead_m);
    const core::Position end = lf_moved(jointAt, corner->track_rad, past_m);
    const core::GroundCurve curve = lf_curveThrough(aircraft.position(), jointAt, end);
    const double length_m = lf_curveLength_m(curve);
    // Taxied at the speed the records report on the way to the corner, at most a corner's pace:
    // timed at the motion's own pace where it ran late, the turn took 15 s at 7 kt and the roll
    // from the runway's line never caught up with the records before the lift-off. Run at that
    // pace (slowing to it at a taxi's rate) whenever the feed is there: the roll from the line
    // takes up the difference (the records' own turn onto the runway, from 15 kt to a standstill
    // at the corner, is no turn an airliner makes).
    const double taxi_kt = motion.pace_nm * kTicksPerHour;
    const double pace_kt =
        std::clamp(std::max(taxi_kt, samples[corner->index - 1].groundSpeed_kt), kCornerPaceAtLeast_kt, kCornerPace_kt);
    const std::int32_t ticks = lf_taxiCurveTicks(length_m, taxi_kt, pace_kt);
    lf_endTheCurveOnTheLine(aircraft, *corner, end, endAlong_m, *feed, tick + ticks, pace_kt);
    lf_startCurve(aircraft, curve, ticks);
    lf_brakeIntoCurveAtATaxisRate(motion, taxi_kt, pace_kt);
    motion.curveOntoTheRunway = true;
    aircraft.angleStep = std::clamp(2.0 * std::fabs(turn) / ticks, aircraft.angleStepDefault,
                                    std::max(kFastestCurveTurnStep_rad, aircraft.angleStepDefault));
    motion.targetHeading_rad = corner->track_rad;
    return true;
}

}  // namespace traffic
