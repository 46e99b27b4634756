/*
 * Decides whether a stand can still be driven onto by placing it ahead of and beside the nose of
 * the aircraft's sent pose, and wraps this test and the lead-in line test as filters.
 */
#include "traffic/stand_reach.h"

#include <algorithm>
#include <cmath>

#include "core/geo.h"
#include "traffic/ground_turn_round.h"
#include "traffic/ground_vehicle.h"
#include "traffic/stand_creep.h"

namespace traffic {

bool lf_canStillReachStand(const SimAircraft& aircraft, const airports::Stand& stand) {
    const SentPose shown = lf_sentPose(aircraft);
    const vehicle::Offset to = vehicle::lf_offset(shown.lat_deg, shown.lon_deg, stand.latitude, stand.longitude);
    const double within_m = std::max(stand.radius_nm * core::kMetresPerNm, vehicle::kShownOnStandWithin_m);
    if (std::hypot(to.north_m, to.east_m) <= within_m) return true;
    // Rotates the north and east offset into the aircraft's frame: heading east, a stand 100 m to
    // the east is 100 m ahead and 0 m aside.
    const double ahead_m = to.north_m * std::cos(shown.heading_rad) + to.east_m * std::sin(shown.heading_rad);
    const double aside_m = -to.north_m * std::sin(shown.heading_rad) + to.east_m * std::cos(shown.heading_rad);
    if (ahead_m <= 0.0) return false;
    // From the centre of the tightest turn toward the stand's side.
    const double fromTurnCentre_m = std::hypot(ahead_m, std::fabs(aside_m) - vehicle::kTaxiTurnRadius_m);
    // With a turn radius of 20 m and a stand circle of 5 m, 15 m from the turn's centre is enough.
    return fromTurnCentre_m >= vehicle::kTaxiTurnRadius_m - within_m;
}

// The filter holds a reference, so the aircraft must outlive it.
std::function<bool(const airports::Stand&)> lf_standsWithinReachOf(const SimAircraft& aircraft) {
    return [&aircraft](const airports::Stand& stand) { return lf_canStillReachStand(aircraft, stand); };
}

std::function<bool(const airports::Stand&)> lf_standsOntoWhoseLineItGets(const SimAircraft& aircraft) {
    return [&aircraft](const airports::Stand& stand) { return lf_getsOntoTheLineOf(aircraft, stand); };
}

}  // namespace traffic
