#include "ui/live_counters.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/main_window.h"
#include "traffic/sim_aircraft.h"
#include "traffic/traffic_state.h"

namespace ui {

namespace {

std::int32_t lf_liveAircraftFlying() {
    std::lock_guard lock(traffic::g_trafficMutex);
    return static_cast<std::int32_t>(std::count_if(traffic::g_liveAircraft.begin(), traffic::g_liveAircraft.end(),
                                                   [](const traffic::SimAircraft& a) {
                                                       return a.state == traffic::StateInSim &&
                                                              a.phase != traffic::PhaseAtStand;
                                                   }));
}

}  // namespace

void gf_updateLiveCounters() {
    const std::int32_t live = lf_liveAircraftFlying();
    if (core::g_mainWindow.liveCount.exchange(live) != live) core::g_mainWindow.invalidateBand(core::kSourcesBand);
}

}  // namespace ui
