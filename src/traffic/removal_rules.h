#pragma once
// Rules that keep the simulator free of doubles: ghosts (a callsign followed by "_") give way
// to their real aircraft, a blocked callsign goes at once, a new aircraft at a taken stand is
// refused or replaces what stands there. With g_trafficMutex held.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/geo.h"
#include "traffic/parked_aircraft.h"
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

// A live aircraft L and a static parked aircraft P (state 2) of the same identity: address,
// registration or (coupled) callsign. P is removed; true then.
bool gf_replaceSameIdentity(const SimAircraft& live, ParkedAircraft& parked);
// A new aircraft wants the stand; another live aircraft parks at an adjacent stand. Returns
// true to stop the walk; refused is set when their wingspans collide.
bool lf_checkAdjacentStand(const airports::Stand& wanted, std::uint32_t adjacentId, const SimAircraft& newAircraft,
                           const SimAircraft& other, bool& refused);
// An arriving aircraft takes the stand: a colliding live aircraft at the adjacent stand goes.
void lf_clearAdjacentLive(const airports::Stand& wanted, std::uint32_t adjacentId, const SimAircraft& arriving,
                          SimAircraft& other);
// Everything that stands in the way of a live aircraft taking the stand: live aircraft at it
// and colliding ones at adjacent stands, static parked aircraft at it (they make place) and
// colliding ones at adjacent stands.
void lf_clearStandForArrival(const airports::Stand& stand, const SimAircraft& arriving);
// A taxiing live aircraft too near a static parked one (state 2): the parked one goes; true then.
bool gf_avoidLiveCollision(const SimAircraft& live, ParkedAircraft& parked);
// The user's reserved stand is cleared of the first aircraft standing at it.
void lf_clearReservedStand();
// Every static parked aircraft goes: in the simulator, queued for creation, or once created.
void lf_removeAllStaticParked();
// The live aircraft parked at stands; shown in the window when asked.
std::size_t gf_updateLiveCounter(bool show);

// The stand within the radius nearest to the position that no aircraft holds; nullptr: none.
airports::Stand* lf_freeStandNear(const core::Position& position, double radius_nm);
// Stands by their number 1..n; nullptr for 0 or a number beyond the list.
airports::Stand* lf_standByNumber(std::uint32_t number);
// The stand's name for log lines: "sid==0?" without a stand, "unknown" when not found.
std::string lf_standName(std::uint32_t number);
// Frees the stand an aircraft held.
void lf_releaseStand(std::uint32_t number);

}  // namespace traffic
