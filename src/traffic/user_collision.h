#pragma once
// The two rules that clear the user aircraft's way: on the ground the nearest aircraft that
// would touch it goes, in the air (or just above the runway) an aircraft on the user's line.
// With g_trafficMutex held; the user's state is the copy the tick took last (g_userState).
#include "core/geo.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// A live aircraft in the simulator in the user's way is removed; true then.
// On the ground: the user at most 500 ft above the ground, the aircraft within 1 nm and at
// most 50 ft beside the user's heading line. In the air: within 4 nm, less than 1000 ft
// above or below, and the user within 700 ft of the aircraft's track line.
bool gf_blocksUserAircraft(SimAircraft& aircraft);

// The user on the ground: the first live aircraft on the ground in the simulator within
// 1.1 times the two sizes is removed; when none is and the user moved since it was last
// looked at, the first static parked aircraft in the simulator within that limit.
void lf_avoidUserCollision();

// The user's position the ground rule saw last; a new run starts without one.
void lf_forgetUserGroundPosition();

}  // namespace traffic
