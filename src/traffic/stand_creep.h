#pragma once
// An arrival that cannot get onto its stand's lead-in line on a taxi's turn creeps onto it: at a
// walking pace on a tighter turn (ground_vehicle.h drives the vehicle). Far beside that line, it
// closes on it at the angle its turn takes out. With g_trafficMutex held (the tick).
#include <optional>

#include "airports/stand.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// Where the vehicle is from its stand's lead-in line: short of the centre along the line, beside
// it (right positive), and its nose off the stand's heading (turned right positive).
struct FromTheStandsLine {
    double short_m;
    double right_m;
    double off_rad;
};
FromTheStandsLine lf_fromTheStandsLine(const SimAircraft& aircraft);

// Whether the aircraft the simulator shows gets onto the stand's line before its centre, on a
// taxi's turn or creeping.
bool lf_getsOntoTheLineOf(const SimAircraft& aircraft, const airports::Stand& stand);

// Whether the vehicle gets onto the stand's line before the centre on turns of the radius: one
// toward the line, one back along it, at most.
bool lf_getsOntoTheStandsLine(const FromTheStandsLine& from, double radius_m);

// Arriving at its stand (`arriving`), the vehicle creeps onto it from when it sees it cannot get
// onto the stand's line on a taxi's turn but can creeping, until it leaves the stand's approach.
void lf_noteCreepOntoTheStand(SimAircraft& aircraft, bool arriving);

// The radius the vehicle steers onto its stand's line with, and turns on at the speed.
double lf_leadInTurnRadius_m(const GroundVehicle& v);
double lf_turnRadiusOntoTheStand_m(const GroundVehicle& v, double speed_mps);
// The angle the vehicle closes on its stand's line at, `right_m` beside it (toward the line's
// heading's left, positive, when it is beside it on the right), creeping or far beside the line;
// none near it, where the taxi's lead-in eases onto it.
std::optional<double> lf_closingOnTheStandsLine_rad(const GroundVehicle& v, double right_m);
// The most the vehicle wants while it creeps onto its stand (very large when it does not).
double lf_standCreepSpeed_mps(const GroundVehicle& v);

}  // namespace traffic
