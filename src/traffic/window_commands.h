#pragma once
// What the window's commands ask of the aircraft lists. Each takes g_trafficMutex, so the
// window thread never meets the tick inside the lists.
namespace traffic {

// A new traffic time: every live aircraft in the simulator is marked for removal; one whose
// creation is still queued is dropped with its queue entry, one whose creation was already
// sent is removed as soon as the simulator reports it. The static parked aircraft stay (the
// caller removes them with gf_removeAllStaticParked).
void gf_takeLiveTrafficOutForTimeShift();

// Nav lights on or off for every static parked aircraft in the simulator and every live
// aircraft standing at its stand.
void gf_setParkedNavLights(bool on);

}  // namespace traffic
