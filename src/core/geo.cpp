/*
 * Stateless geometry on the sphere and on short ground curves. Degrees are turned into radians on
 * entry and positions back into degrees on return. gf_initialBearing and gf_distanceNm yield the
 * course and length that lead gf_destinationPoint from a to b, but the distance comes out in
 * nautical miles and goes in as feet, so multiply by kFeetPerNm between them.
 */
#include "core/geo.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace core {

namespace {

double lf_sinSquared(double x) {
    const double s = std::sin(x);
    return s * s;
}

}  // namespace

double gf_distanceNm(const Position& a, const Position& b) {
    const double latA = a.lat_deg * kRadiansPerDegree, latB = b.lat_deg * kRadiansPerDegree;
    const double dLat = latA - latB, dLon = (a.lon_deg - b.lon_deg) * kRadiansPerDegree;
    // For points one degree of latitude apart on a meridian the root of h is sin(0.5°), so the
    // result is 0.0087266 x 6875.49 = 60 nm.
    const double h = lf_sinSquared(dLat / 2) + std::cos(latB) * std::cos(latA) * lf_sinSquared(dLon / 2);
    // Rounding can push h a hair above 1 for antipodes; asin would then give NaN.
    return std::asin(std::sqrt(std::min(h, 1.0))) * kEarthDiameter_nm;
}

double gf_initialBearing(const Position& a, const Position& b) {
    const double latA = a.lat_deg * kRadiansPerDegree, latB = b.lat_deg * kRadiansPerDegree;
    const double dLon = (b.lon_deg - a.lon_deg) * kRadiansPerDegree;
    // atan2 gives -π to π, so western courses come out negative: from 0,0 to 0,-1 it gives -π/2,
    // which the next step turns into 3π/2.
    double course = std::atan2(std::sin(dLon) * std::cos(latB),
                               std::cos(latA) * std::sin(latB) - std::sin(latA) * std::cos(latB) * std::cos(dLon));
    if (course < 0) course += kTwoPi;
    return course;
}

Position gf_destinationPoint(const Position& start, double course_rad, double dist_ft) {
    const double lat1 = start.lat_deg * kRadiansPerDegree;
    // The distance as an angle at the earth's centre: 6076.11549 ft give 0.00029089 rad, one
    // minute of arc.
    const double d = dist_ft * kRadiansPerFoot;
    const double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(course_rad));
    const double dLon = std::atan2(std::sin(course_rad) * std::sin(d) * std::cos(lat1),
                                   std::cos(d) - std::sin(lat1) * std::sin(lat2));
    // West-positive longitude, brought into -π to π (fmod keeps the sign of its first argument).
    const double w1 = -(start.lon_deg * kRadiansPerDegree);
    // Going 2° east from 179° gives fmod(-1°) = -1°, so w2 is 181° and folds to -179°. The value
    // lies between -180° and 540° before folding, so a single turn is enough.
    double w2 = kPi - std::fmod(w1 - dLon + kPi, kTwoPi);
    if (w2 < -kPi) w2 += kTwoPi;
    if (w2 > kPi) w2 -= kTwoPi;
    return {lat2 * kDegreesPerRadian, w2 * kDegreesPerRadian};
}

bool gf_curvePointAt(const GroundCurve& curve, Position& point, double& heading_rad, double s) {
    const double values[] = {curve.originLat_deg, curve.originLon_deg, curve.start_dist,    curve.endNorth_m,
                             curve.endEast_m,     curve.end_dist,      curve.controlEast_m, curve.controlNorth_m};
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    // An empty curve (end not after start) would give t = 0/0 and a NaN heading.
    if (!std::isfinite(s) || curve.end_dist <= curve.start_dist) return false;
    if (s < curve.start_dist || s > curve.end_dist) return false;
    // t grows evenly with the distance s, so halfway between start_dist and end_dist is t = 0.5.
    const double t = (s - curve.start_dist) / (curve.end_dist - curve.start_dist);
    if (t < 0.0 || t > 1.0) return false;
    const double u = 1.0 - t;

    // The direction of the curve's derivative, 2u·P1 + 2t·(P2 - P1), with east as the first
    // argument so that the angle counts from north. With P1 50 m north and P2 50 m north and 50 m
    // east, it turns from 0 at t = 0 to π/2 at t = 1.
    double heading = std::atan2(2 * t * (curve.endEast_m - curve.controlEast_m) + 2 * u * curve.controlEast_m,
                                2 * t * (curve.endNorth_m - curve.controlNorth_m) + 2 * u * curve.controlNorth_m);
    // The P0 term drops out because P0 is the origin. The same example at t = 0.5 gives 12.5 m
    // east and 37.5 m north.
    const double east = 2 * u * t * curve.controlEast_m + t * t * curve.endEast_m;
    const double north = 2 * u * t * curve.controlNorth_m + t * t * curve.endNorth_m;

    double originLat = curve.originLat_deg;
    if (originLat > 180.0) originLat -= 360.0;
    point.lat_deg = north / kCurveMetresPerDegree + curve.originLat_deg;
    // A degree of longitude shrinks with the cosine of the latitude: at 60° it is half of
    // kCurveMetresPerDegree. The origin's latitude is used for the whole curve.
    point.lon_deg = east / (std::cos(originLat * kRadiansPerDegree) * kCurveMetresPerDegree) + curve.originLon_deg;

    if (heading < 0) heading += kTwoPi;
    if (heading > kTwoPi) heading -= kTwoPi;
    heading_rad = heading;
    return true;
}

double gf_angleDifference(double a_rad, double b_rad) {
    if (b_rad > a_rad) {
        // From 0.1 to 6.2 the difference of 6.1 exceeds π, so the short way is 6.1 - 2π = -0.18, a
        // turn to the left.
        const double d = b_rad - a_rad;
        return d > kPi ? d - kTwoPi : d;
    }
    // With the arguments swapped the first branch applies, so this recurses only once. Opposite
    // angles give π or -π depending on which is larger.
    if (a_rad > b_rad) return -gf_angleDifference(b_rad, a_rad);
    return 0.0;
}

bool gf_outsideTolerance(const Position& position) {
    // A position that is not made of numbers was never reported either.
    if (!std::isfinite(position.lat_deg) || !std::isfinite(position.lon_deg)) return false;
    const bool inPlaceholderBox = position.lat_deg >= 0.0 && position.lat_deg <= 0.0009 &&
                                  position.lon_deg >= 0.0 && position.lon_deg <= 0.05;
    return !inPlaceholderBox;
}

std::string gf_positionText(const Position& position) {
    return fmt::format("{:.6f},{:.6f}", position.lat_deg, position.lon_deg);
}

// The format is known only at run time, so a malformed one throws fmt::format_error here instead
// of failing the build.
std::string gf_doubleText(std::string_view format, double value) { return fmt::format(fmt::runtime(format), value); }

}  // namespace core
