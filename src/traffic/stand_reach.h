#pragma once
// Which stands an arriving aircraft can still drive onto, as the simulator shows it: the ground
// vehicle (ground_vehicle.h) moves along its nose on a turn of some 20 m at the least and never
// reverses. With g_trafficMutex held (the tick).
#include <functional>

#include "airports/stand.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// The aircraft is shown on the stand already (within its circle), or the stand lies ahead of
// its nose and outside the circles of its tightest turns either side, so near that its circle
// reaches past them: it gets onto the stand driving on.
bool lf_canStillReachStand(const SimAircraft& aircraft, const airports::Stand& stand);

// lf_canStillReachStand for the aircraft, as a stand look-up's filter.
std::function<bool(const airports::Stand&)> lf_standsWithinReachOf(const SimAircraft& aircraft);
// The stands onto whose lead-in line the aircraft the simulator shows still gets, before their
// centre (stand_creep.h), as a stand look-up's filter.
std::function<bool(const airports::Stand&)> lf_standsOntoWhoseLineItGets(const SimAircraft& aircraft);

}  // namespace traffic
