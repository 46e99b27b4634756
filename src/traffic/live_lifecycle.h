#pragma once
// The life of a live aircraft from new to removed: reconciliation with the traffic around
// the user, livery, stand, the creation request, the simulator's reply, the flight plan, the
// marking for removal and a refused creation. With g_trafficMutex held.
#include <cstdint>
#include <string>
#include <string_view>

#include "simlink/sim_events.h"
#include "traffic/parked_aircraft.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

inline constexpr double kStandSearchRadius_nm = 0.029697624190064796;  // 55 m
inline constexpr std::size_t kMaxQueuedLiveCreates = 10;

// Each tick while the aircraft is new (state 0); tick T.
void lf_reconcileWithTraffic(SimAircraft& aircraft, std::int32_t tick);
void lf_reconcileRecord(SimAircraft& aircraft);
// True when matching is over (with or without a livery).
bool lf_matchLivery(SimAircraft& aircraft);
// "{:3} {:4}" of airline and type, and the registration when there is one.
std::string lf_unmatchedLine(const SimAircraft& aircraft);

void liveAIAdded(SimAircraft& aircraft, const simlink::SimEvent& event);
void lf_setFlightPlan(SimAircraft& aircraft);

void gf_markForRemoval(SimAircraft& aircraft);
void gf_markForRemoval(ParkedAircraft& aircraft);
// Frees the stand of an aircraft that leaves its list. One marked for removal freed its stand
// then, and the stand may hold another aircraft since.
void lf_freeStandOnErase(const SimAircraft& aircraft);
void lf_freeStandOnErase(const ParkedAircraft& aircraft);
// Drops the queued creations with this tail number; their aircraft leave the list at the end
// of the next tick. True when one was dropped.
bool gf_dropPendingLiveCreates(std::string_view callsign);
// Raises nwk::UserErrorException 81 once the simulator refused 20 titles.
void lf_reportSimCreateFailure(const core::InjectedAircraft& aircraft);

// The farthest live aircraft in the simulator beyond dist_nm (the search starts there) is
// marked for removal; true when none was farther.
bool lf_removeFarthestLive(double dist_nm);

}  // namespace traffic
