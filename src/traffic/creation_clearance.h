#pragma once
// A live aircraft is not created on the ground on top of another live one. Its records may put it
// on a spot another live aircraft has only just left (the other running some seconds ahead of
// its own records, on the clock of the service's first answer): the demo's KLM1366 appeared at
// its runway exit 27.8 m behind BAW1301's tail as BAW1301 rolled past at 92 kt, and KLM1366 at
// the same exit 38.2 m behind DAL1201 in another run, where their two half wingspans are 32.3 and
// 44.5 m. A pilot sees no aircraft appear within the wing tips of another: the creation waits
// until the spot is clear. With g_trafficMutex held (the tick).
#include <cstdint>

#include "traffic/sim_aircraft.h"

namespace traffic {

// True while the aircraft, new and about to be created on the ground, would appear nearer to a
// live aircraft on the ground (in the simulator, or its creation already asked for) than half
// their two wingspans: it waits this tick. Waiting past its next record's due tick, it drops its
// oldest record, so that it appears where its records then are.
bool lf_waitForClearGround(SimAircraft& aircraft, std::int32_t tick);

}  // namespace traffic
