#include "traffic/motion_math.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace traffic {

namespace {

constexpr double kSecondsPerTick = 0.01;

// Offsets in the curve's metres from an origin, as gf_curvePointAt reads them back.
struct Offset {
    double north_m;
    double east_m;
};
Offset offsetFrom(const core::Position& origin, const core::Position& point) {
    const double cosLat = std::cos(origin.lat_deg * core::kRadiansPerDegree);
    return {(point.lat_deg - origin.lat_deg) * core::kCurveMetresPerDegree,
            (point.lon_deg - origin.lon_deg) * core::kCurveMetresPerDegree * cosLat};
}

core::Position along(const core::Position& from, double course_rad, double dist_nm) {
    return core::gf_destinationPoint(from, lf_wrapHeading(course_rad), dist_nm * core::kFeetPerNm);
}

}  // namespace

double lf_wrapHeading(double heading_rad) {
    heading_rad = std::fmod(heading_rad, core::kTwoPi);
    return heading_rad < 0.0 ? heading_rad + core::kTwoPi : heading_rad;
}

double lf_wrapLongitude(double lon_deg) {
    if (lon_deg > 180.0) return lon_deg - 360.0;
    if (lon_deg < -180.0) return lon_deg + 360.0;
    return lon_deg;
}

std::optional<double> lf_feedTrack_rad(double track_deg, double legBearing_rad) {
    constexpr double kNoTrackNorth_rad = 20.0 * core::kRadiansPerDegree;
    if (track_deg == 0.0 && std::fabs(core::gf_angleDifference(legBearing_rad, 0.0)) > kNoTrackNorth_rad)
        return std::nullopt;
    return track_deg * core::kRadiansPerDegree;
}

double lf_turnToward(double heading_rad, double target_rad, double step_rad) {
    const double diff = core::gf_angleDifference(lf_wrapHeading(heading_rad), lf_wrapHeading(target_rad));
    if (std::fabs(diff) <= kTurnDeadBand_rad) return heading_rad;
    return lf_wrapHeading(heading_rad + std::clamp(diff, -step_rad, step_rad));
}

// Only a descent is halved: an airliner climbs out at 2,500 ft/min some 15° nose up (the whole
// rate gives about 12°, half of it under 8°), and flies a 3° approach at about 750 ft/min 2° to
// 3° nose up (the halved rate gives 1.6°, the whole rate a level nose).
double lf_airPitch(double verticalRate_fpm) {
    const double rate = verticalRate_fpm < 0.0 ? std::max(verticalRate_fpm / 2.0, -3000.0)
                                               : std::min(verticalRate_fpm, 2400.0);
    return -0.05235987755982989 - rate / 600.0 * 2.2 * core::kRadiansPerDegree;
}

double lf_settleToward(double value_rad, double step_rad, double target_rad) {
    const double gap = target_rad - value_rad;
    const double size = std::fabs(step_rad);
    if (std::fabs(gap) <= size) return target_rad;
    return value_rad + std::copysign(size, gap);
}

double lf_sentAirspeed_kt(double airspeed_kt, double groundSpeed_kt) {
    return airspeed_kt > 0.0 ? airspeed_kt : std::max(groundSpeed_kt, 0.0);
}

std::uint32_t lf_takeOffThrottle(double first_kt, double second_kt, bool rotorcraft) {
    if (rotorcraft || first_kt >= 25.0 || second_kt >= 30.0) return 4;
    if (first_kt >= 20.0 || second_kt >= 25.0) return 2;
    if (first_kt >= 15.0 || second_kt >= 20.0) return 1;
    return 0;
}

double lf_takeOffSpeed_kt(std::uint32_t category) {
    static constexpr double kSpeeds_kt[] = {90.0, 110.0, 140.0, 150.0, 220.0, 0.0};
    return category < std::size(kSpeeds_kt) ? kSpeeds_kt[category] : 0.0;
}

ProlongedSpeed lf_prolongTakeOffRoll(double speed_kt) {
    if (speed_kt <= 30.0) return {40.0, 0.0};
    if (speed_kt <= 60.0) return {80.0, 0.0};
    if (speed_kt <= 100.0) return {110.0, 0.0};
    if (speed_kt <= 140.0) return {150.0, 600.0};
    if (speed_kt <= 160.0) return {170.0, 1200.0};
    return {180.0, 2400.0};
}

double lf_prolongLandingRoll(double speed_kt) {
    if (speed_kt >= 140.0) return 100.0;
    if (speed_kt >= 100.0) return 80.0;
    if (speed_kt >= 80.0) return 60.0;
    if (speed_kt >= 60.0) return 30.0;
    // A slow roll keeps slowing: at 20 kt a glider whose records ended at walking pace rolled on
    // past where the feed last saw it.
    return std::min(20.0, speed_kt / 2.0);
}

double lf_rollOnInSilence_kt(double speed_kt, double seconds) {
    constexpr double kRollOutBraking_ktps = 2.0;  // the demo's roll-outs lose 1.8 kt every second
    return std::max(lf_prolongLandingRoll(speed_kt), speed_kt - kRollOutBraking_ktps * seconds);
}

double lf_prolongAir(double speed_kt, bool approach) {
    return std::max(1.0, speed_kt * (approach ? 0.9 : 0.95));
}

double lf_trackSpeed(double firstSpeed_kt, double secondSpeed_kt, double dist_nm, std::int32_t ticks) {
    if (firstSpeed_kt == 0.0 && secondSpeed_kt == 0.0)
        return std::max(1.0, dist_nm * kTicksPerHour / std::max(ticks, kMinLegTicks));
    return std::max(1.0, (firstSpeed_kt + secondSpeed_kt) / 2.0);
}

std::int32_t lf_planAirDueTick(std::int32_t tick, double dist_nm, double speed_kt, std::int32_t feedDue,
                               std::int32_t slackEarly, std::int32_t slackLate) {
    const double ticks = dist_nm * kTicksPerHour / std::max(speed_kt, 1.0);
    const std::int32_t n = std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround(std::min(ticks, 1e9))));
    const std::int32_t planned = std::clamp(tick + n, feedDue - slackEarly, feedDue + slackLate);
    return std::max(planned, tick);
}

// At the service's cadence of a record every 2 s a taxiing aircraft moves less than 0.00015°
// between records (15 kt northward, 10 kt in a turn, the first seconds of a take-off roll): a
// near record that reports itself moving is a step of the taxi, not a stop. Taken for stops,
// such records cut the queue and left a real taxiing aircraft 154 m behind its records. A near
// record at a take-off speed is still a glitch.
bool lf_isSlowMove(const SampleView& candidate) {
    return candidate.groundSpeed_kt >= kMovingNear_kt && candidate.groundSpeed_kt <= kMovingNearMax_kt;
}

// An aircraft slowing to its stop creeps the last metres below the speed that tells a near
// record moving: a near record at a creep or standing, ahead on the way it moved into the newest
// record (within 45 degrees), while that record still moved, is where it goes, not a repeat.
// Taken for repeats, an arrival slowing from 6 kt over its last 14 m stood at its 6 kt record,
// 14 m short of where its records stopped and of its stand beyond.
bool lf_creepsOnToItsStop(const SampleView& newest, const SampleView& candidate, double newestWay_rad) {
    constexpr double kAheadWithin_rad = core::kPi / 4.0;
    if (std::isnan(newestWay_rad) || newest.airborne || candidate.airborne || newest.groundSpeed_kt <= 0.0) return false;
    const core::Position from{newest.lat_deg, newest.lon_deg};
    const core::Position to{candidate.lat_deg, candidate.lon_deg};
    if (from == to) return false;
    return std::fabs(core::gf_angleDifference(core::gf_initialBearing(from, to), newestWay_rad)) <= kAheadWithin_rad;
}

// Two records of an aircraft that reports itself standing lie up to some 20 m apart in the feed's
// scatter, beyond the near test: the second is a stop too. Taken for moves, such records had a
// departure waiting for its take-off creep about at 1 kt with its nose wandering through 60°.
bool lf_standsWithinScatter(const SampleView& newest, const SampleView& candidate) {
    constexpr double kStandingScatter_nm = 25.0 / core::kMetresPerNm;
    return !candidate.airborne && !newest.airborne && candidate.groundSpeed_kt == 0.0 && newest.groundSpeed_kt == 0.0 &&
           core::gf_distanceNm({newest.lat_deg, newest.lon_deg}, {candidate.lat_deg, candidate.lon_deg}) <
               kStandingScatter_nm;
}

SampleVerdict lf_checkSample(const SampleView& newest, const SampleView& candidate, const SampleContext& context) {
    if (context.rotorcraft) return SampleVerdict::Pass;
    const bool repeat = candidate.lat_deg == newest.lat_deg && candidate.lon_deg == newest.lon_deg;
    const bool near = (std::fabs(candidate.lat_deg - newest.lat_deg) < kStationaryNear_deg &&
                       std::fabs(candidate.lon_deg - newest.lon_deg) < kStationaryNear_deg) ||
                      lf_standsWithinScatter(newest, candidate);
    if (repeat || near) {
        if (candidate.airborne || context.flyingInSim) return SampleVerdict::Refuse;
        const double rollLimit_kt = repeat ? 30.0 : 50.0;
        if (context.takeOffRoll && candidate.groundSpeed_kt > 0.0 && newest.groundSpeed_kt >= rollLimit_kt)
            return SampleVerdict::Refuse;
        if (!repeat && lf_isSlowMove(candidate)) return SampleVerdict::Pass;
        if (!repeat && lf_creepsOnToItsStop(newest, candidate, context.newestWay_rad))
            return candidate.groundSpeed_kt > 0.0 ? SampleVerdict::Pass : SampleVerdict::StopsAhead;
        return SampleVerdict::Stationary;
    }
    // A stop far from the last position while fast is a glitch of the feed.
    if (candidate.groundSpeed_kt == 0.0 && newest.groundSpeed_kt >= 50.0 &&
        (context.takeOffRoll || candidate.airborne || context.flyingInSim))
        return SampleVerdict::Refuse;
    return SampleVerdict::Pass;
}

DepartureVerdict lf_departureTest(DepartureWatch& watch, double dist_nm, double size_nm, bool goingToStand) {
    const double limit_nm = goingToStand ? 2.0 * kDepartureLimit_nm : kDepartureLimit_nm;
    if (dist_nm > limit_nm) {
        if (goingToStand) return DepartureVerdict::TaxisAgain;
        return dist_nm > kStandRemoval_nm ? DepartureVerdict::Remove : DepartureVerdict::Departs;
    }
    if (watch.firstDist_nm < 0.0) {
        watch.firstDist_nm = dist_nm;
        watch.lastDist_nm = dist_nm;
        return DepartureVerdict::Stays;
    }
    const double step_nm = dist_nm - watch.lastDist_nm;
    if (step_nm >= kDepartureStep_nm) {
        ++watch.moves;
        watch.lastDist_nm = dist_nm;
    } else if (step_nm <= -kDepartureStep_nm) {
        watch.moves = 0;
        watch.lastDist_nm = dist_nm;
    }
    const double moved_nm = dist_nm - watch.firstDist_nm;
    if ((watch.moves >= 3 && moved_nm >= size_nm / 2.0) || moved_nm > size_nm) return DepartureVerdict::Departs;
    return DepartureVerdict::Stays;
}

bool lf_pullsOut(const core::Position& stand, double standHeading_rad, const core::Position& firstTaxi) {
    const double bearing = core::gf_initialBearing(stand, firstTaxi);
    return std::fabs(core::gf_angleDifference(lf_wrapHeading(standHeading_rad), bearing)) < core::kPi / 2.0;
}

std::vector<PushBackPoint> lf_pushBackTrack(const core::Position& stand, double standHeading_rad, double standRadius_nm,
                                            double size_nm, bool turnRight) {
    const double back = lf_wrapHeading(standHeading_rad + core::kPi);
    // Turning the nose to the right swings the tail to the left.
    const double tailSide = lf_wrapHeading(standHeading_rad + (turnRight ? -core::kPi / 2.0 : core::kPi / 2.0));
    const double straight_nm = 2.5 * standRadius_nm;
    const core::Position turnStart = along(stand, back, straight_nm);
    const core::Position turnEnd = along(along(turnStart, back, size_nm), tailSide, size_nm);
    return {{stand, lf_wrapHeading(standHeading_rad), 0.0},
            {turnStart, lf_wrapHeading(standHeading_rad), straight_nm},
            {turnEnd, lf_wrapHeading(tailSide + core::kPi), straight_nm + size_nm * core::kPi / 2.0}};
}

std::int32_t lf_ticksFor(double dist_nm, double speed_kt) {
    if (speed_kt <= 0.0) return 1;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(dist_nm / speed_kt * kTicksPerHour)));
}

core::GroundCurve lf_curveThrough(const core::Position& from, const core::Position& control, const core::Position& to) {
    const Offset c = offsetFrom(from, control);
    const Offset end = offsetFrom(from, to);
    return {from.lat_deg, from.lon_deg, 0.0, end.north_m, end.east_m, 1.0, c.east_m, c.north_m};
}

namespace {

// Metres per unit of the curve's parameter at the parameter: the speed of a quadratic curve
// from its origin through its control point to its end.
double lf_curveMetresPerParam(const core::GroundCurve& curve, double param) {
    const double span = curve.end_dist - curve.start_dist;
    if (!(span > 0.0)) return 0.0;
    const double t = std::clamp((param - curve.start_dist) / span, 0.0, 1.0);
    const double east = 2.0 * (1.0 - t) * curve.controlEast_m + 2.0 * t * (curve.endEast_m - curve.controlEast_m);
    const double north = 2.0 * (1.0 - t) * curve.controlNorth_m + 2.0 * t * (curve.endNorth_m - curve.controlNorth_m);
    return std::hypot(east, north) / span;
}

}  // namespace

double lf_curveLength_m(const core::GroundCurve& curve) {
    // Simpson's rule over the speed along the curve.
    constexpr int kIntervals = 16;
    const double span = curve.end_dist - curve.start_dist;
    if (!(span > 0.0)) return 0.0;
    const double h = span / kIntervals;
    double sum = 0.0;
    for (int i = 0; i <= kIntervals; ++i) {
        const double weight = i == 0 || i == kIntervals ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum += weight * lf_curveMetresPerParam(curve, curve.start_dist + i * h);
    }
    const double length = sum * h / 3.0;
    return std::isfinite(length) ? length : 0.0;
}

double lf_curveParamAfter(const core::GroundCurve& curve, double param, double dist_m) {
    // A midpoint step: the speed along the curve changes little within one tick's metres.
    const double first = lf_curveMetresPerParam(curve, param);
    if (!(first > 1e-9) || !(dist_m > 0.0)) return param;
    const double mid = lf_curveMetresPerParam(curve, param + dist_m / first / 2.0);
    const double step = dist_m / (mid > 1e-9 ? mid : first);
    return std::isfinite(step) ? param + step : param;
}

double lf_turnAngle(const core::Position& a, const core::Position& b, const core::Position& c) {
    return core::gf_angleDifference(core::gf_initialBearing(a, b), core::gf_initialBearing(b, c));
}

TurnPlan lf_planTurn(const core::Position& from, const core::Position& corner, const core::Position& after,
                     double speed_kt, double turnStep_rad) {
    TurnPlan plan;
    plan.turn_rad = lf_turnAngle(from, corner, after);
    const double leg1_nm = core::gf_distanceNm(from, corner);
    const double leg2_nm = core::gf_distanceNm(corner, after);
    // The radius the aircraft turns on at its speed and turn rate, and where it meets the next leg.
    const double rate_radps = std::max(turnStep_rad, 1e-6) / kSecondsPerTick;
    const double radius_nm = speed_kt / 3600.0 / rate_radps;
    const double lead_nm = std::min({radius_nm * std::tan(std::fabs(plan.turn_rad) / 2.0), leg2_nm / 2.0, leg1_nm});
    const core::Position end = along(corner, core::gf_initialBearing(corner, after), lead_nm);

    const Offset control = offsetFrom(from, corner);
    const Offset finish = offsetFrom(from, end);
    plan.curve = {from.lat_deg, from.lon_deg, 0.0, finish.north_m, finish.east_m, 1.0, control.east_m, control.north_m};
    // The length from chords: the ticks of the curve follow from it.
    core::Position previous = from;
    double length_nm = 0.0;
    for (int i = 1; i <= 16; ++i) {
        core::Position point;
        double heading = 0.0;
        if (!core::gf_curvePointAt(plan.curve, point, heading, i / 16.0)) break;
        length_nm += core::gf_distanceNm(previous, point);
        previous = point;
    }
    plan.length_nm = length_nm;
    return plan;
}

std::uint32_t lf_flareStage(double height_ft, double staticCg_ft, bool approach, std::uint32_t current) {
    std::uint32_t stage = current;
    if (stage < 1 && height_ft <= staticCg_ft + 30.0) stage = 1;
    if (!approach) return stage;
    if (stage < 2 && height_ft <= staticCg_ft + 20.0) stage = 2;
    if (stage < 3 && height_ft <= staticCg_ft + 10.0) stage = 3;
    if (stage < 4 && height_ft <= staticCg_ft + 3.0) stage = 4;
    return stage;
}

double lf_flareSink_ft(std::uint32_t stage) {
    static constexpr double kSink_ft[] = {0.0, 0.1, 0.075, 0.05, 0.025};
    return stage < std::size(kSink_ft) ? kSink_ft[stage] : 0.0;
}

double lf_flareVerticalRate_fpm(std::uint32_t stage) {
    static constexpr double kRate_fpm[] = {0.0, -601.0, -450.0, -300.0, -150.0};
    return stage < std::size(kRate_fpm) ? kRate_fpm[stage] : 0.0;
}

double lf_climbShare(std::int32_t takeOffCounter) {
    if (takeOffCounter >= 1) return 0.0;
    if (takeOffCounter > -99) return 0.1;
    if (takeOffCounter > -199) return 0.2;
    if (takeOffCounter > -300) return 0.5;
    return 1.0;
}

}  // namespace traffic
