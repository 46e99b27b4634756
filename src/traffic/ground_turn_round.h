#pragma once
// The ground vehicle's turn round (ground_vehicle.h drives the vehicle). Where the feed turns
// round on the spot the vehicle drives round on a loop about the reversal; where the records
// creep round, it turns round once toward their side at their pace; where they come back
// reversed after a gap, it turns round once (ground_turn_round_once.h). With g_trafficMutex
// held (the tick).
#include <cmath>

#include "core/geo.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// What the vehicle and its turn round share.
namespace vehicle {

inline constexpr double kTick_s = 0.01;
inline constexpr double kMpsPerKt = core::kMetresPerNm / 3600.0;
inline constexpr double kMetresPerDegree = 60.0 * core::kMetresPerNm;
inline constexpr double kMaxTurnPerTick_rad = 0.2 * core::kRadiansPerDegree;
// The braking the vehicle plans with toward a slower target: below what it may brake, so that
// the last metres are reached on its own rate.
inline constexpr double kPlannedBrake_mps2 = 2.2 * kMpsPerKt;
// With the target far off its nose the vehicle turns first, at the speed of its tightest turn
// (faster, the turn rate's limit would widen it); it turns round at that speed too.
inline constexpr double kTurningSpeed_mps = 10.0 * kMpsPerKt;
inline constexpr double kStoppedBelow_mps = 0.3 * kMpsPerKt;
inline constexpr double kTurnWithTargetWithin_m = 15.0;
// The smallest turn at the main gear taxiing.
inline constexpr double kTaxiTurnRadius_m = 20.0;
// An arrival is on its stand where the simulator shows it within the stand's circle, and no
// less near than this to its centre where the stand has no circle.
inline constexpr double kShownOnStandWithin_m = 10.0;

struct Offset {
    double north_m;
    double east_m;
};

inline Offset lf_offset(double fromLat_deg, double fromLon_deg, double toLat_deg, double toLon_deg) {
    const double lonScale = std::cos(fromLat_deg * core::kRadiansPerDegree);
    return {(toLat_deg - fromLat_deg) * kMetresPerDegree,
            std::remainder(toLon_deg - fromLon_deg, 360.0) * kMetresPerDegree * lonScale};
}

inline double lf_signedTurn(double from_rad, double to_rad) { return std::remainder(to_rad - from_rad, core::kTwoPi); }

}  // namespace vehicle

// How much the vehicle's speed may change this tick, up and down (its own rates).
struct SpeedChangeLimits {
    double gain_mps;
    double brake_mps;
};

// The speed at which the vehicle turns toward a target far off its nose.
double lf_turningSpeed_mps(const SimAircraft& aircraft);
// The most the vehicle may want while the records creep (very large when they do not).
double lf_gainWhileTheRecordsCreep_mps(const SimAircraft& aircraft, double speed_mps);
// Begins a turn round where the motion turned round where it stands, near the vehicle.
bool lf_startsTurningRound(SimAircraft& aircraft, double distance_m);
// Begins a turn round where the queued records ahead reverse.
bool lf_startsTurningRoundAhead(SimAircraft& aircraft);
// The speed that lets the vehicle begin the turn round the records ahead ask for (very large
// when none).
double lf_speedForTurnRoundAhead_mps(const SimAircraft& aircraft);
// One tick of a turn round begun.
void lf_driveTurnRound(SimAircraft& aircraft, SpeedChangeLimits limits);
// The motion's turn per tick where it turns by turn_rad standing before it moves on: its own
// spot turn, and a turn round at the pace of the vehicle's.
double lf_turnStepWhereItStands_rad(const SimAircraft& aircraft, double turn_rad);

}  // namespace traffic
