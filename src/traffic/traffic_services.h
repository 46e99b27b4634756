#pragma once
// The traffic manager's entry points for the run (start-up, main loop, exit) and the window.
// Each takes g_trafficMutex: the tick, the window and the exit never meet in the lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace traffic {

// Reserves the containers and deletes "Callsign2ObjectId.txt". Before the readers start.
void gf_initTrafficState();
// Empties every container, the park airport's texts and the window's counters.
void gf_resetTrafficState();
// Sets the buffering flag under g_trafficBufferMutex.
void gf_setTrafficBuffering(bool on);
bool gf_trafficBuffering();
// One tick, every 10 ms while a flight runs.
void gf_trafficSimTick();
// Every pass while no flight runs: the simulator's events, and the batches the reader handed
// over meanwhile.
void gf_processSimEvents();
// Exit: live aircraft out of the simulator (pending creations dropped), static parked
// aircraft removed, the removal queue handed to the simulator link.
void gf_takeTrafficOutOfSimulator();
// Exit, after the ticks have stopped: the park airport ends and its learned data is saved.
// Under the tick's lock all the same, for a tick that outlived the exit's wait: the save
// erases options from the stands in place.
void gf_stopParkAirportAtExit();
// The callsigns and addresses the feed collected replace the ones taken before.
void gf_refreshCollectedTrafficIds();
void lf_refreshCollectedTrafficIds();  // with g_trafficMutex held
// The livery memory by 24-bit address is emptied.
void gf_clearMatchMemo();
void gf_logUnmatched();
void gf_parkingTick(bool starting);
bool gf_checkReservedStand(bool reread, std::string& message);
bool gf_staticParkingBusy();
void gf_clearReservedStand();
void gf_serveCoupledSearch();
void gf_reportCallsignQuery();
void gf_removeAllStaticParked();
// The user on the ground: the first aircraft that would touch it goes.
void gf_avoidUserCollision();
// The user airborne: the first live aircraft in its way (gf_blocksUserAircraft) goes.
void gf_avoidAirborneUserCollision();
void gf_avoidLiveParkedCollisions();
// Removes the live aircraft in the simulator with this callsign.
void gf_blockCallsign(std::string_view callsign);
void gf_disableParkingControls();
void gf_enableParkingControls();
void gf_requestParkingCalculation();
void gf_adjustParking(int arg);
bool gf_staticParkedListEmpty();
// Each live aircraft on the ground in the simulator removes its first static parked twin in the
// simulator: the callsign followed by "*", or the same registration.
void gf_removeParkedTwinsOfLiveAircraft();
std::size_t gf_noMatchCount();
void gf_clearNoMatchList();
void gf_setWorkingMaximumLive(int maxLive);
// MAX_LIVE lowered: the farthest aircraft in the simulator above the limit are removed.
void gf_syncLiveCount();
void lf_syncLiveCount();  // with g_trafficMutex held
// round(parking_percentage · stands / 100), 1 at airports with few stands.
std::int64_t gf_wantedParkedCount();
// Drops the queued creation of the aircraft with this callsign (the time shift).
bool gf_dropPendingLiveCreatesOf(std::string_view callsign);

// "Traffic: ... created, ... removed" and the livery ladder's counts, for the log's end.
std::string gf_trafficSummaryText();
// "Parking at EHAM: # stands 39, parked live 2, parked static 14": the parking band's counts,
// for the log's end (the demo's summary holds its park map against them). With g_trafficMutex held.
std::string lf_parkingBandText();

}  // namespace traffic
