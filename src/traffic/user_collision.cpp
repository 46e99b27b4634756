#include "traffic/user_collision.h"

#include <cmath>

#include "simlink/user_aircraft.h"
#include "traffic/live_lifecycle.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kGroundUserHeight_ft = 500.0;
constexpr double kGroundReach_nm = 1.0;
constexpr double kGroundLineWidth_ft = 50.0;
constexpr double kAirReach_nm = 4.0;
constexpr double kAirLevelBand_ft = 1000.0;
constexpr double kAirLineWidth_ft = 700.0;
constexpr double kClearanceFactor = 1.1;

// Where the user stood when the ground rule last looked at the static parked aircraft.
core::Position g_lastUserGroundPosition;

double lf_clearance_nm(double size_nm) { return (simlink::g_userSize.load() + size_nm) * kClearanceFactor; }

// An aircraft on the ground straight ahead of (or behind) the user's nose.
bool lf_onUserHeadingLine(double dist_nm, double bearing_rad) {
    if (g_userState.altAboveGround_ft > kGroundUserHeight_ft || dist_nm > kGroundReach_nm) return false;
    const double b = core::gf_angleDifference(g_userState.heading_rad, bearing_rad);
    return std::fabs(std::sin(b)) * dist_nm * core::kFeetPerNm <= kGroundLineWidth_ft;
}

// The user close to the airborne aircraft's track line, at about its level.
bool lf_userOnTrackLine(const SimAircraft& aircraft, double dist_nm, double bearing_rad) {
    if (dist_nm > kAirReach_nm || std::fabs(aircraft.alt_ft - g_userState.alt_ft) >= kAirLevelBand_ft) return false;
    const double a_deg = core::gf_angleDifference(bearing_rad, aircraft.heading_rad) * core::kDegreesPerRadian;
    const double offLine_ft =
        std::cos(std::fabs(90.0 - std::fabs(a_deg)) * core::kRadiansPerDegree) * dist_nm * core::kFeetPerNm;
    return offLine_ft <= kAirLineWidth_ft;
}

}  // namespace

bool gf_blocksUserAircraft(SimAircraft& aircraft) {
    if (aircraft.state != StateInSim) return false;
    const core::Position user = gf_userPosition();
    const double dist_nm = core::gf_distanceNm(user, aircraft.position());
    const double bearing_rad = core::gf_initialBearing(user, aircraft.position());
    const bool blocks = aircraft.onGround ? lf_onUserHeadingLine(dist_nm, bearing_rad)
                                          : lf_userOnTrackLine(aircraft, dist_nm, bearing_rad);
    if (blocks) gf_markForRemoval(aircraft);
    return blocks;
}

void lf_avoidUserCollision() {
    const core::Position user = gf_userPosition();
    for (SimAircraft& live : g_liveAircraft) {
        if (!live.onGround || live.state != StateInSim) continue;
        if (core::gf_distanceNm(user, live.position()) > lf_clearance_nm(live.size)) continue;
        gf_markForRemoval(live);
        return;
    }
    // Static parked aircraft do not move: worth a look only when the user did.
    if (user == g_lastUserGroundPosition) return;
    g_lastUserGroundPosition = user;
    for (ParkedAircraft& parked : g_parkedAircraft) {
        if (parked.state != StateInSim) continue;
        const core::Position standing{parked.standLat_deg, parked.standLon_deg};
        if (core::gf_distanceNm(user, standing) > lf_clearance_nm(parked.size)) continue;
        gf_markForRemoval(parked);
        return;
    }
}

void lf_forgetUserGroundPosition() { g_lastUserGroundPosition = {}; }

}  // namespace traffic
