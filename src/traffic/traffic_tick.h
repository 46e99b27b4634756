#pragma once
// The traffic tick, every 10 ms while a flight runs: the simulator's events, the motion of
// every aircraft, the release of removals (every 10th tick) and creations (every 50th), one
// buffered record matched, one creation request built, the in-range poll (every 20th) and
// the user's position (every 100th). With g_trafficMutex held.
#include <cstdint>

namespace traffic {

void lf_trafficSimTick();
void lf_updateAllAi(std::int32_t tick);
// Step 5: the newest address of g_createHexIds becomes a creation request.
void lf_buildCreateRequest();

}  // namespace traffic
