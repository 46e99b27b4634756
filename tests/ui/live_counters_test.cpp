#include <gtest/gtest.h>

#include <mutex>

#include "core/main_window.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "traffic/traffic_state.h"
#include "ui/live_counters.h"

namespace {

namespace gui = platform::gui;

traffic::SimAircraft lf_aircraft(std::uint32_t state, std::uint32_t phase) {
    traffic::SimAircraft a(traffic::TrackSample{}, core::InjectedAircraft{}, 0.0);
    a.state = state;
    a.phase = phase;
    return a;
}

// Only aircraft in the simulator that are not standing at their stand count as live; the
// band is repainted only when the count changes.
TEST(LiveCounters, CountAircraftInTheSimulatorAwayFromTheirStandAndRepaintOnChange) {
    testsupport::HeadlessMainWindow window;
    gui::HeadlessRecorder& recorder = window.recorder;
    core::g_mainWindow.hwnd.store(gui::createWindow("Vurn", "Vurn", 0, 0, 880, 516));
    {
        std::lock_guard lock(traffic::g_trafficMutex);
        traffic::g_liveAircraft = {lf_aircraft(traffic::StateInSim, traffic::PhaseAirborne),
                                   lf_aircraft(traffic::StateInSim, traffic::PhaseTaxi),
                                   lf_aircraft(traffic::StateInSim, traffic::PhaseAtStand),
                                   lf_aircraft(traffic::StateCreateRequested, traffic::PhaseNew),
                                   lf_aircraft(traffic::StateRemoving, traffic::PhaseAirborne)};
    }
    const auto sourcesRepaints = [&] {
        int n = 0;
        for (const auto& area : recorder.invalidations())
            if (area == std::optional<gui::Rect>(core::kSourcesBand)) ++n;
        return n;
    };
    const int before = sourcesRepaints();
    ui::gf_updateLiveCounters();
    EXPECT_EQ(core::g_mainWindow.liveCount.load(), 2);
    EXPECT_EQ(sourcesRepaints(), before + 1);
    ui::gf_updateLiveCounters();  // nothing changed: no repaint
    EXPECT_EQ(sourcesRepaints(), before + 1);

    {
        std::lock_guard lock(traffic::g_trafficMutex);
        traffic::g_liveAircraft.clear();
    }
    ui::gf_updateLiveCounters();
    EXPECT_EQ(core::g_mainWindow.liveCount.load(), 0);
    EXPECT_EQ(sourcesRepaints(), before + 2);
}

}  // namespace
