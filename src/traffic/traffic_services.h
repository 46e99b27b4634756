#pragma once
// What the run calls in the traffic manager.
// Stand-in until the traffic manager lands: it holds no aircraft, so every
// operation over the aircraft lists has nothing to do.
#include <cstddef>
#include <string>
#include <string_view>

namespace traffic {

void gf_initTrafficState();
void gf_resetTrafficState();
// Sets g_trafficBuffering under g_trafficBufferMutex.
void gf_setTrafficBuffering(bool on);
bool gf_trafficBuffering();
void gf_trafficSimTick();
void gf_processSimEvents();
// Exit: live aircraft out of the simulator (pending creations dropped), static
// parked aircraft removed, the removal queue handed to the simulator link.
void gf_takeTrafficOutOfSimulator();
void gf_clearMatchMemo();
void gf_logUnmatched();
void gf_parkingTick(bool starting);
bool gf_checkReservedStand(bool reread, std::string& message);
bool gf_staticParkingBusy();
void gf_clearReservedStand();
void gf_serveCoupledSearch();
void gf_reportCallsignQuery();
void gf_removeAllStaticParked();
void gf_avoidUserCollision();
void gf_avoidAirborneUserCollision();
void gf_avoidLiveParkedCollisions();
void gf_blockCallsign(std::string_view callsign);
void gf_disableParkingControls();
void gf_requestParkingCalculation();
void gf_adjustParking(int arg);
bool gf_staticParkedListEmpty();
void gf_removeParkedTwinsOfLiveAircraft();
std::size_t gf_noMatchCount();
void gf_clearNoMatchList();
void gf_setWorkingMaximumLive(int maxLive);

}  // namespace traffic
