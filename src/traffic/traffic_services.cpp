#include "traffic/traffic_services.h"

#include <mutex>

namespace traffic {

namespace {

std::mutex g_trafficBufferMutex;
bool g_trafficBuffering = false;

}  // namespace

void gf_initTrafficState() {}
void gf_resetTrafficState() {}

void gf_setTrafficBuffering(bool on) {
    std::lock_guard lock(g_trafficBufferMutex);
    g_trafficBuffering = on;
}

bool gf_trafficBuffering() {
    std::lock_guard lock(g_trafficBufferMutex);
    return g_trafficBuffering;
}

void gf_trafficSimTick() {}
void gf_processSimEvents() {}
void gf_takeTrafficOutOfSimulator() {}
void gf_clearMatchMemo() {}
void gf_logUnmatched() {}
void gf_parkingTick(bool) {}
bool gf_checkReservedStand(bool, std::string&) { return false; }
bool gf_staticParkingBusy() { return false; }
void gf_clearReservedStand() {}
void gf_serveCoupledSearch() {}
void gf_reportCallsignQuery() {}
void gf_removeAllStaticParked() {}
void gf_avoidUserCollision() {}
void gf_avoidAirborneUserCollision() {}
void gf_avoidLiveParkedCollisions() {}
void gf_blockCallsign(std::string_view) {}
void gf_disableParkingControls() {}
void gf_requestParkingCalculation() {}
void gf_adjustParking(int) {}
bool gf_staticParkedListEmpty() { return true; }
void gf_removeParkedTwinsOfLiveAircraft() {}
std::size_t gf_noMatchCount() { return 0; }
void gf_clearNoMatchList() {}
void gf_setWorkingMaximumLive(int) {}

}  // namespace traffic
