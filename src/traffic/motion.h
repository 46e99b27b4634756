#pragma once
// How a live aircraft in the simulator follows its track samples. This is the plain form:
// a straight leg from sample to sample, reaching each at its due tick, turning by at most
// the category's turn step per tick; a track that runs out removes the aircraft. The ground
// manoeuvres, take-off, landing and prolonging of silent tracks build on these seams.
// All with g_trafficMutex held (the tick).
#include <cstdint>

#include "feed/live_traffic_record.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// The record's identity and route against the aircraft; false refuses the record.
bool lf_checkIdentityChange(const feed::LiveTrafficRecord& record, SimAircraft& aircraft);
// Appends the record's position part as a new track sample.
void lf_applyTrafficUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft);
// The oldest sample is due (tick T): the step toward the next one, or the end of the track.
void lf_updateAircraft(SimAircraft& aircraft, std::int32_t tick);
// One tick of motion along the current leg.
void lf_followCurve(SimAircraft& aircraft);
// The simulator reports the aircraft on the ground.
void lf_landed(SimAircraft& aircraft);

}  // namespace traffic
