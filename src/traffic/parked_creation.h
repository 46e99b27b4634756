#pragma once
// The static parked aircraft: made one at a time from the static positions (livery, tail
// number, creation request), settled at their stand, and the limit of aircraft at the
// stands, which removes the live aircraft standing longest or the parked aircraft parked
// longest. With g_trafficMutex held.
#include <cstdint>
#include <string>
#include <string_view>

#include "traffic/parked_aircraft.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// Creates at most one parked aircraft from the last static position.
void lf_fillStaticParking();
// The next parked id: 1 to 9999, then 1 again; never 0 and never one still in use.
std::uint32_t lf_nextParkedId();
// The tail number: the callsign when the aircraft stays, else the couple callsign, without
// trailing "_", with one "*" at the end; airline, id and "*" without a callsign.
std::string lf_parkedTailNumber(const StaticPosition& position, std::uint32_t id);

// Engines off, throttle and flaps 0, the lights of a parked aircraft (cabin lights mostly on,
// off at a cargo stand).
void lf_parkedSetUp(std::uint32_t objectId, std::uint32_t category, bool cargoStand, std::uint32_t& lastThrottleStep,
                    std::uint32_t& lastFlapsStep);
void lf_parkedSetUp(ParkedAircraft& aircraft);
void lf_parkedSetUp(SimAircraft& aircraft);

// More aircraft at the stands than wanted: the live one standing longest and the parked one
// parked longest go. arriving: called for an aircraft arriving at its stand.
void lf_enforceStandLimit(bool arriving);
// The n live aircraft that have stood longest at their stands are removed.
void lf_removeLongestStandingLive(std::size_t n);
// Pending parked creations with the tail number are dropped with their aircraft.
bool lf_dropPendingParkedCreates(std::string_view tailNumber);

}  // namespace traffic
