#pragma once
// The last stage of the ground motion: what the simulator is sent on the ground. The motion
// steps give a pose each tick (the target); a vehicle follows it as an airliner taxis: its
// speed changes within an airliner's rates, its heading changes only while it moves, on a turn
// of at least some 20 m radius at the main gear (tighter only under a tug), and it moves along
// its nose (its tail when pushed back). So whatever the steps make of gaps, outages and
// scattered records, no position sent on the ground is one an airliner cannot taxi to. It
// catches up with the target within the feed's tolerances and ends an arrival on its stand.
// Leaving the ground, the offset between the two fades out over the first seconds of the climb.
// With g_trafficMutex held (the tick).
#include "traffic/sim_aircraft.h"

namespace traffic {

// The pose sent to the simulator.
struct SentPose {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double heading_rad = 0.0;
};

// One tick of the vehicle after the motion steps moved the aircraft (its pose the target).
void lf_driveGroundVehicle(SimAircraft& aircraft);
// The pose to send this tick: the vehicle's on the ground, the aircraft's (with the fading
// offset) in the air.
SentPose lf_sentPose(const SimAircraft& aircraft);
// The speed to send on the ground (negative pushed back): the vehicle's.
double lf_vehicleSpeed_kt(const SimAircraft& aircraft);
// Whether the simulator shows the aircraft on its stand (within the stand's circle): the motion
// may reach a stand the vehicle cannot drive onto.
bool lf_shownOnItsStand(const SimAircraft& aircraft);

}  // namespace traffic
