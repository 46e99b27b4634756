/*
 * Fills the global traffic lists with aircraft in chosen states, runs one update of the counters
 * and checks the result in the main window. Repaints are seen through the headless recorder, by
 * counting the invalidated areas that equal the band in question. The lists are changed under the
 * traffic mutex, which is released again before the update runs.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core/main_window.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "traffic/parked_aircraft.h"
#include "traffic/traffic_state.h"
#include "ui/live_counters.h"

namespace {

namespace gui = platform::gui;

// Track sample and identity stay at their defaults; these tests vary only the state and the phase.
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
        // Two of these five count. The third is at its stand, the fourth is not yet created and
        // the fifth is already leaving, though its phase is still airborne.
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
    // The repaints are compared with this starting number, so that areas invalidated before the
    // first update do not matter.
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
    // From 2 down to 0 is a change as well, so an emptied list must also cause a repaint.
    ui::gf_updateLiveCounters();
    EXPECT_EQ(core::g_mainWindow.liveCount.load(), 0);
    EXPECT_EQ(sourcesRepaints(), before + 2);
}

traffic::ParkedAircraft lf_parked(std::uint32_t state) {
    traffic::ParkedAircraft p;
    p.state = state;
    return p;
}

// The parking band's "parked live" and "parked static" follow every tick: an arrival reaching
// its stand, a parked aircraft making place, "Flush static" emptying the airport. Before, they
// were refreshed only when a calculation ended and stayed stale for the rest of the run.
TEST(LiveCounters, ParkedCountersFollowEveryTickAndRepaintTheParkingBand) {
    testsupport::HeadlessMainWindow window;
    gui::HeadlessRecorder& recorder = window.recorder;
    core::g_mainWindow.hwnd.store(gui::createWindow("Vurn", "Vurn", 0, 0, 880, 516));
    // The parking band is tested with an airport that is entered, accepted and active, and with
    // room for 16 aircraft.
    core::g_mainWindow.parkAirportText.set("EHAM AMS");
    core::g_mainWindow.parkAirportOk.store(true);
    core::g_mainWindow.parkAirportActive.store(true);  // its stands are read
    core::g_mainWindow.maxPark.store(16);
    const auto parkingRepaints = [&] {
        int n = 0;
        for (const auto& area : recorder.invalidations())
            if (area == std::optional<gui::Rect>(core::kParkingBand)) ++n;
        return n;
    };
    // Paints the window and looks for the text, so the check covers what the user would read and
    // not just the stored counters.
    const auto shown = [&](const std::string& text) { return testsupport::findText(recorder.paint(), text).has_value(); };
    // One tick of the program: the change is made under the lock, the lock ends with the inner
    // block, and then the counters are updated.
    const auto tick = [&](auto&& change) {
        {
            std::lock_guard lock(traffic::g_trafficMutex);
            change();
        }
        ui::gf_updateLiveCounters();
    };

    tick([] {
        traffic::g_liveAircraft = {lf_aircraft(traffic::StateInSim, traffic::PhaseTaxi),
                                   lf_aircraft(traffic::StateInSim, traffic::PhaseTaxi)};
        traffic::g_parkedAircraft = {lf_parked(traffic::StateInSim), lf_parked(traffic::StateInSim),
                                     lf_parked(traffic::StateCreateRequested)};
    });
    EXPECT_TRUE(shown("parked live:   0"));
    EXPECT_TRUE(shown("parked static:   2"));  // the one still queued for creation is not there yet

    struct Step {
        const char* what;
        // A plain function pointer is enough because the steps capture nothing and work on the
        // global lists.
        void (*change)();
        const char* live;
        const char* parked;
    };
    // The steps build on each other and must stay in this order. Each one changes exactly one of
    // the two counters: live goes 0, 1, 1, 1, 2, 2 and static goes 2, 2, 3, 2, 2, 0, counting from
    // the first tick. So each step must cause a repaint of its own.
    const Step steps[] = {
        {"an arrival reaches its stand", [] { traffic::g_liveAircraft[0].phase = traffic::PhaseAtStand; },
         "parked live:   1", "parked static:   2"},
        {"the queued parked aircraft is created", [] { traffic::g_parkedAircraft[2].state = traffic::StateInSim; },
         "parked live:   1", "parked static:   3"},
        {"a parked aircraft made place and is gone", [] { traffic::g_parkedAircraft.erase(traffic::g_parkedAircraft.begin()); },
         "parked live:   1", "parked static:   2"},
        {"the second arrival reaches its stand", [] { traffic::g_liveAircraft[1].phase = traffic::PhaseAtStand; },
         "parked live:   2", "parked static:   2"},
        {"Flush static removed them all", [] { traffic::g_parkedAircraft.clear(); }, "parked live:   2",
         "parked static:   0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = parkingRepaints();
        tick(step.change);
        // More than one invalidation per step is allowed; what counts is that there is at least
        // one.
        EXPECT_GT(parkingRepaints(), before);
        EXPECT_TRUE(shown(step.live));
        EXPECT_TRUE(shown(step.parked));
    }
    const int before = parkingRepaints();
    tick([] {});  // nothing changed: no repaint
    EXPECT_EQ(parkingRepaints(), before);

    // The lists are globals, so they are emptied here for the tests that follow in the same
    // process.
    std::lock_guard lock(traffic::g_trafficMutex);
    traffic::g_liveAircraft.clear();
    traffic::g_parkedAircraft.clear();
}

}  // namespace
