#include "ui/live_counters.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/main_window.h"
#include "traffic/parking_tick.h"
#include "traffic/removal_rules.h"
#include "traffic/sim_aircraft.h"
#include "traffic/traffic_state.h"

namespace ui {

namespace {

std::int32_t lf_liveAircraftFlying() {
    return static_cast<std::int32_t>(std::count_if(traffic::g_liveAircraft.begin(), traffic::g_liveAircraft.end(),
                                                   [](const traffic::SimAircraft& a) {
                                                       return a.state == traffic::StateInSim &&
                                                              a.phase != traffic::PhaseAtStand;
                                                   }));
}

}  // namespace

void gf_updateLiveCounters() {
    {
        std::lock_guard lock(traffic::g_trafficMutex);
        const std::int32_t live = lf_liveAircraftFlying();
        if (core::g_mainWindow.liveCount.exchange(live) != live) core::g_mainWindow.invalidateBand(core::kSourcesBand);
        // Arrivals reach stands, parked aircraft make place, "Flush static" empties the airport
        // between two calculations: the parking band follows them on every tick, not only when
        // a calculation ends. Each count repaints the parking band when it changed.
        traffic::gf_updateLiveCounter(true);
    }
    traffic::gf_updateParkedCounter(true);  // takes the traffic lock itself
}

}  // namespace ui
