#pragma once
// A static parked aircraft is placed by the program; a live arrival is where the feed says. Where
// the arrival is going to pass a static parked aircraft nearer than their two wingspans allow,
// the parked one is in the wrong place: it makes place ("makes place for" in the log, as when an
// arrival takes its stand) before the arrival comes near. With g_trafficMutex held (the tick).
#include <cstdint>

#include "traffic/parked_aircraft.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// On each sample step of an arrival taxiing in: the parked aircraft its queued records pass near.
void lf_makePlaceAlongRecords(SimAircraft& aircraft);
// Before a static parked aircraft is placed on its stand: a live arrival taxiing in whose queued
// records pass that stand within their two wingspans, or none.
const SimAircraft* lf_arrivalLeadingOnto(const ParkedAircraft& parked);
// On each tick after the vehicle moved: the parked aircraft within the way the vehicle still runs
// at least, on its own brakes, where that way runs past the end of its queued records.
void lf_makePlaceForOverrun(SimAircraft& aircraft, std::int32_t tick);

}  // namespace traffic
