#include "traffic/ground_separation.h"

#include <algorithm>
#include <cmath>

#include "core/geo.h"

namespace traffic {

namespace {

constexpr double kMetresPerDegree = 60.0 * core::kMetresPerNm;
constexpr double kMpsPerKt = core::kMetresPerNm / 3600.0;
// How far ahead the vehicle looks for a live aircraft in its way: beyond its braking distance
// at a taxi's pace.
constexpr double kLookAhead_m = 200.0;
// The follower holds with the centres this many of their two half wingspans apart: twice the
// least (wing tip to wing tip), which leaves some 25 m from its nose to the tail ahead of it.
constexpr double kHoldHalfSpans = 2.0;
// Slower than this the one ahead stands; faster and coming the other way, it is no hold (two
// aircraft facing each other would both wait for ever).
constexpr double kMovingAbove_mps = 1.0 * kMpsPerKt;
constexpr double kNoRoom_m = 1e9;

struct Along {
    double ahead_m;
    double aside_m;
};

// Where a point lies from the vehicle: along its nose and to its side.
Along lf_along(const GroundVehicle& v, double lat_deg, double lon_deg) {
    const double north = (lat_deg - v.lat_deg) * kMetresPerDegree;
    const double east = std::remainder(lon_deg - v.lon_deg, 360.0) * kMetresPerDegree *
                        std::cos(v.lat_deg * core::kRadiansPerDegree);
    return {north * std::cos(v.heading_rad) + east * std::sin(v.heading_rad),
            -north * std::sin(v.heading_rad) + east * std::cos(v.heading_rad)};
}

// A live aircraft taxiing (not on a runway's roll, pushed back or creeping onto its stand, where
// the stand rules keep it apart) holds behind others.
bool lf_holdsBehindOthers(const SimAircraft& a) {
    const MotionState& m = a.motion;
    return a.state == StateInSim && a.onGround && a.vehicle.active && a.vehicle.objectId == a.objectId &&
           (a.phase == PhaseTaxi || a.phase == PhasePushedBack) && !m.takeOffRoll && !m.landingRoll &&
           a.vehicle.speed_mps >= 0.0;
}

bool lf_standsInTheWay(const SimAircraft& o) {
    return o.state == StateInSim && o.onGround && o.vehicle.active && o.vehicle.objectId == o.objectId;
}

// The room the follower has before it must hold behind the other; none when the other is not in
// its way: beside its line, behind it, far ahead, coming toward it, or beyond where the
// follower's own motion is going (the follower turns off before it).
double lf_roomBehind_m(const SimAircraft& follower, const SimAircraft& other) {
    const GroundVehicle& v = follower.vehicle;
    const GroundVehicle& o = other.vehicle;
    const Along at = lf_along(v, o.lat_deg, o.lon_deg);
    const double halfSpans_m = (follower.size + other.size) * core::kMetresPerNm;
    if (at.ahead_m <= 0.0 || at.ahead_m > kLookAhead_m || std::fabs(at.aside_m) >= halfSpans_m) return kNoRoom_m;
    const bool comesTowardIt = std::fabs(o.speed_mps) > kMovingAbove_mps &&
                               std::fabs(std::remainder(o.heading_rad - v.heading_rad, core::kTwoPi)) > core::kPi / 2.0;
    if (comesTowardIt) return kNoRoom_m;
    const Along target = lf_along(v, follower.lat_deg, follower.lon_deg);
    if (target.ahead_m < at.ahead_m - halfSpans_m * kHoldHalfSpans) return kNoRoom_m;
    return at.ahead_m - halfSpans_m * kHoldHalfSpans;
}

}  // namespace

void lf_noteRoomAhead(std::vector<SimAircraft>& aircraft) {
    for (SimAircraft& follower : aircraft) {
        follower.vehicle.roomAhead_m = kNoRoom_m;
        if (!lf_holdsBehindOthers(follower)) continue;
        for (const SimAircraft& other : aircraft)
            if (&other != &follower && lf_standsInTheWay(other))
                follower.vehicle.roomAhead_m = std::min(follower.vehicle.roomAhead_m, lf_roomBehind_m(follower, other));
    }
}

}  // namespace traffic
