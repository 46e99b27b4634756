#pragma once
// Rules that keep the simulator free of doubles: ghosts (a callsign followed by "_") give way
// to their real aircraft, a blocked callsign goes at once, a new aircraft at a taken stand is
// refused or replaces what stands there. With g_trafficMutex held.
#include <cstdint>
#include <string>
#include <string_view>

#include "traffic/sim_aircraft.h"

namespace airports {
struct Stand;
}

namespace traffic {

void lf_removeGhost(std::string_view callsign);
// True when the real aircraft of a ghost callsign (without its "_") is live and not leaving.
bool lf_hasRealAircraft(std::string_view ghostCallsign);
// True when the aircraft has the address (then the block applies to it).
bool lf_removeBlocked(std::uint32_t hexId, SimAircraft& aircraft);
// Another live aircraft at the wanted stand. Returns true to stop the walk; refused is set
// when the new aircraft may not take the stand.
bool lf_resolveCallsignConflict(const airports::Stand& stand, const SimAircraft& newAircraft, SimAircraft& other,
                                bool& refused);

// Stands by their number 1..n; nullptr for 0 or a number beyond the list.
airports::Stand* lf_standByNumber(std::uint32_t number);
// The stand's name for log lines: "sid==0?" without a stand, "unknown" when not found.
std::string lf_standName(std::uint32_t number);
// Frees the stand an aircraft held.
void lf_releaseStand(std::uint32_t number);

}  // namespace traffic
