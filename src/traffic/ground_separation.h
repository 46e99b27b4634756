#pragma once
// Live aircraft on the ground keep apart. A live aircraft reaches the ground where its own feed
// says; two of them whose records run to one spot (two arrivals sent to the same parking spot)
// would drive through each other: the demo's TRA1691 taxied through KLM449 standing where both
// of their tracks ended. A taxi that comes up behind another live aircraft on the ground,
// standing there or going its way, holds behind it as a pilot holds behind the aircraft ahead on
// a taxiway, and moves up when that one moves on. With g_trafficMutex held (the tick).
#include <vector>

#include "traffic/sim_aircraft.h"

namespace traffic {

// Notes for each live aircraft taxiing how far its vehicle may still go along its nose before it
// comes too near a live aircraft ahead on the ground (GroundVehicle::roomAhead_m, very large when
// none). Each tick, before the vehicles are driven, from the poses sent the tick before.
void lf_noteRoomAhead(std::vector<SimAircraft>& aircraft);

}  // namespace traffic
