#pragma once
// The simulator's events applied to the live and static parked aircraft, and the first
// lights of a new aircraft: toggled at its 50th and 100th waiting tick, its engines, lights,
// flaps and throttle set at its 200th. A live aircraft is in the simulator (state 2), and
// moved, from the simulator's report on; a static parked one from its 200th waiting tick.
// With g_trafficMutex held (the tick).
#include "simlink/sim_events.h"
#include "traffic/parked_aircraft.h"

namespace traffic {

inline constexpr std::int32_t kLightWaitTicks = 200;
inline constexpr std::int32_t kLightEventDone = -1;

// Moves the link's events out in one swap and applies them in order, then the light events.
void lf_processSimEvents();
void lf_handleSimEvent(const simlink::SimEvent& event);
// Advances one light event; sets finished when an entry was done.
void gf_allLightsToggle(bool& finished, simlink::SimEvent& entry);
// True when the light event belongs to the parked aircraft (it is then set up in the simulator).
bool lf_setParkedInSim(simlink::SimEvent& entry, ParkedAircraft& aircraft);

}  // namespace traffic
