#pragma once
// What happens at a stand when a live aircraft takes it, arrives at it or leaves it: the
// stand's cargo attribute, the learned real option of the aircraft, the stand-choice
// throttle and the limit of aircraft at the stands. With g_trafficMutex held.
#include "traffic/sim_aircraft.h"

namespace traffic {

// A freighter at a stand without the cargo attribute gives the stand the attribute.
void lf_updateCargoAttribute(SimAircraft& aircraft);
// The aircraft stands at its stand now: its real option gets the half hour (and the
// stand-choice throttle the slot) when it is learned.
bool lf_recordRealOption(SimAircraft& aircraft);
// The aircraft leaves its stand: the option gets the half hour and the gap since it was last seen.
void lf_recordDeparture(SimAircraft& aircraft);

}  // namespace traffic
