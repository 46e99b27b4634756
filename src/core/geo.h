#pragma once
// Positions on a spherical earth on which one nautical mile is one minute of arc.
// Latitude first, degrees, north and east positive; courses and headings in radians
// from true north towards east.
#include <string>
#include <string_view>

namespace core {

inline constexpr double kEarthDiameter_nm = 6875.493541569878;
inline constexpr double kRadiansPerFoot = 4.787404208238998e-8;
inline constexpr double kFeetPerNm = 6076.11549;
inline constexpr double kMetresPerNm = 1852.0;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 2.0 * kPi;
// Metres per degree of latitude on the ground curves.
inline constexpr double kCurveMetresPerDegree = 111132.95;

struct Position {
    double lat_deg = 0.0;
    double lon_deg = 0.0;

    bool operator==(const Position&) const = default;
};

// A quadratic Bézier curve on the ground in metres around its start point P0 (the origin),
// covering the path distances start_dist to end_dist. The field order is the stored order.
struct GroundCurve {
    double originLat_deg = 0.0;
    double originLon_deg = 0.0;
    double start_dist = 0.0;
    double endNorth_m = 0.0;  // P2
    double endEast_m = 0.0;
    double end_dist = 0.0;
    double controlEast_m = 0.0;  // P1
    double controlNorth_m = 0.0;
};

// Great-circle (haversine) distance.
double gf_distanceNm(const Position& a, const Position& b);

// Initial great-circle course from a to b, in [0, 2π).
double gf_initialBearing(const Position& a, const Position& b);

// The point reached from start on a great circle with the initial course; longitude in -180 to 180.
Position gf_destinationPoint(const Position& start, double course_rad, double dist_ft);

// Point and tangent heading (in [0, 2π)) at path distance s. False, writing nothing,
// when s is outside the curve or the curve is not made of finite numbers.
bool gf_curvePointAt(const GroundCurve& curve, Position& point, double& heading_rad, double s);

// Signed turn from a to b, in [-π, π] for angles in [0, 2π).
double gf_angleDifference(double a_rad, double b_rad);

// False for the placeholder box at 0°N 0°E (0 ≤ lat ≤ 0.0009, 0 ≤ lon ≤ 0.05) of a position
// not reported yet, true for a real position. False as well for NaN or infinite values.
bool gf_outsideTolerance(const Position& position);

// "1.500000,-2.250000"
std::string gf_positionText(const Position& position);

// The value in the caller's format, e.g. gf_doubleText("{:.2F}", 1.234).
std::string gf_doubleText(std::string_view format, double value);

}  // namespace core
