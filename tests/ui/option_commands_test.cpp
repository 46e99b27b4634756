/*
 * Drives the option controls of the main window by simulated clicks and checks what each click
 * leaves behind: the parameter's value, the control's look, the saved setting, the status line and
 * the request flags that other parts of the program read. Nearly all of that state is global and
 * outlives a test. A test therefore first sets the flags and values it depends on, then clicks,
 * then compares, and puts back what the teardown does not cover.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "airports/park_airport.h"
#include "airports/park_airports.h"
#include "app/main_loop.h"
#include "core/parameter_registry.h"
#include "simlink/ids.h"
#include "simlink/sim_queues.h"
#include "traffic/traffic_state.h"
#include "ui/version_check.h"
#include "updates/update_host.h"
#include "window_fixture.h"

namespace {

using testsupport::contains;

// Adds only a teardown to the window fixture. The park airport flags and the second counter are
// globals that tests here change, so they go back to their idle values before the base class takes
// its own state down.
class OptionCommands : public testsupport::MainWindowTest {
protected:
    void TearDown() override {
        airports::g_parkAirportActive.store(false);
        airports::g_parkAirportSettingsChanged.store(false);
        core::g_secondCounter.store(0);
        MainWindowTest::TearDown();
    }
};

// Every check box flips exactly once per click, shows and saves its new state; clicking again
// puts it back.
TEST_F(OptionCommands, EveryCheckBoxFlipsOncePerClickAndIsSaved) {
    const core::ParameterRegistry registry = core::gf_makeParameterRegistry();
    // The fixed count makes a box that is added to or dropped from the registry show up here; the
    // number has to change along with the registry.
    ASSERT_EQ(registry.checkBoxes.size(), 26u);
    for (core::CheckBoxParameter* box : registry.checkBoxes) {
        // The expectations are built from the state found, so the loop holds for boxes that start
        // on and for those that start off: one that starts on must be stored as "false" after the
        // first click and as "true" after the second.
        const bool before = box->value();
        click(*box);
        EXPECT_EQ(box->value(), !before) << box->name;
        EXPECT_EQ(control(*box).checked, !before) << box->name;
        EXPECT_TRUE(stored(box->name, before ? "false" : "true")) << box->name;
        click(*box);
        EXPECT_EQ(box->value(), before) << box->name;
        EXPECT_TRUE(stored(box->name, before ? "true" : "false")) << box->name;
        testsupport::resetCommandFlags();  // the simulator switch asks for a restart
    }
}

// Each hint belongs to one direction of the click only. SCAN_LIVERIES starts off, so its hint
// comes when it is switched on; LIG_AUTOMATIC starts on, so its hint comes when it is switched
// off. The click back must leave the status line without text.
TEST_F(OptionCommands, HintsFollowTheNewStateOfTheBox) {
    struct Case {
        core::CheckBoxParameter* box;
        bool startsOn;
        const char* afterFirstClick;
    } const cases[] = {
        {&core::SCAN_LIVERIES, false,
         "Your liveries will be scanned at the next start of Vurn, recommended after you have add/removed AI "
         "aircraft models/liveries"},
        {&core::SCAN_AIRPORTS, false,
         "Your airports will be scanned at the next start of Vurn, recommended after you have add/removed airports"},
        {&core::LIG_AUTOMATIC, true, "The liveries defined by your lfolder parameters will be scanned"},
        {&core::LIG_PRIORITIZE, false, "Liveries in lower lfolders that are already available will be skipped"},
        {&core::AFG_AUTOMATIC, true, "The airports defined by your afolder parameters will be scanned"},
        {&core::INITIAL_LOAD_ONLY, false,
         "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes"},
        {&core::COLLISION_LIVE_PARKED_GND, true,
         "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {&core::COLLISION_USER_GND, true, "Be aware, no collision avoidance with user aircraft on the ground"},
        {&core::COLLISION_USER_AIR, true, "Be aware, no collision avoidance with user aircraft in the air"},
        {&core::SUPPRESS_STUB, false, "Exclude FSLTL-liveries titles ending with _STUB from scan"},
        {&core::GUID_CHANGES, true,
         "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc.."},
        {&core::ALWAYS_ON_TOP, false, "Vurn's window will remain visible"},
    };
    for (const Case& c : cases) {
        core::CheckBoxParameter& box = *c.box;
        box.setValue(c.startsOn);
        // Parameter and check mark are set separately, so both have to agree on the starting state
        // before the click.
        platform::gui::setCheck(box.hwnd.load(), c.startsOn);
        click(box);
        EXPECT_EQ(core::g_mainWindow.statusText(), c.afterFirstClick) << box.name;
        click(box);
        EXPECT_EQ(core::g_mainWindow.statusText(), "") << box.name;
    }
    EXPECT_FALSE(contains(log.text(), "Be aware"));  // hints are shown, not logged
}

TEST_F(OptionCommands, StayOnTopKeepsTheWindowAboveOthers) {
    click(core::ALWAYS_ON_TOP);
    EXPECT_TRUE(recorder.topmost());
    click(core::ALWAYS_ON_TOP);
    EXPECT_FALSE(recorder.topmost());
}

TEST_F(OptionCommands, SwitchingTheSimulatorRescansAndRestarts) {
    // Both scan switches start off, so finding them on afterwards can only be the work of the
    // simulator switch.
    core::SCAN_AIRPORTS.setValue(false);
    core::SCAN_LIVERIES.setValue(false);
    click(core::MSFS_2020);  // on at start: now MSFS 2024
    EXPECT_TRUE(core::SCAN_AIRPORTS.value());
    EXPECT_TRUE(core::SCAN_LIVERIES.value());
    EXPECT_TRUE(control(core::SCAN_LIVERIES).checked);
    EXPECT_TRUE(stored("SCAN_AIRPORTS", "true"));
    EXPECT_TRUE(stored("SCAN_LIVERIES", "true"));
    EXPECT_TRUE(contains(log.text(), "Switching Simulator to MSFS 2024\n"));
    EXPECT_EQ(core::g_exitCode.load(), core::kExitRestartIpp);
    click(core::MSFS_2020);  // a second click is saved; the first restart request stands
    EXPECT_TRUE(stored("MSFS_2020", "true"));
    EXPECT_EQ(core::g_exitCode.load(), core::kExitRestartIpp);
}

TEST_F(OptionCommands, SimulatorTimeTakesTheTimeShiftFromTheSimulator) {
    // The fields are enabled first; otherwise the checks for disabled fields could pass without
    // the click having done anything.
    for (const core::IntFieldParameter* f : {&core::TIME_SHIFT_DAYS, &core::TIME_SHIFT_HOURS, &core::TIME_SHIFT_MINS})
        platform::gui::enableWindow(f->hwnd.load(), true);
    click(core::SIM_TIME);  // on: the fields are the simulator's
    EXPECT_FALSE(control(core::TIME_SHIFT_HOURS).enabled);
    EXPECT_FALSE(control(core::TIME_SHIFT_MINS).enabled);

    // Stands in for a shift taken from the simulator. With 3 in place, the return to 0 can be seen
    // in the value and in the saved setting.
    core::TIME_SHIFT_HOURS.setValue(3);
    click(core::SIM_TIME);  // off: the shift ends and the fields are the user's again
    EXPECT_TRUE(control(core::TIME_SHIFT_DAYS).enabled);
    EXPECT_EQ(core::TIME_SHIFT_HOURS.value(), 0);
    EXPECT_TRUE(stored("TIME_SHIFT_HOURS", "0"));
    // A shift of zero is saved as "0" but shown as an empty field.
    EXPECT_EQ(fieldText(core::TIME_SHIFT_HOURS), "");
    EXPECT_TRUE(contains(log.text(), "No time shift\n"));
    EXPECT_TRUE(core::g_parkingAdjustRequested.load());  // the traffic is rebuilt
}

TEST_F(OptionCommands, AutoRangeOffPutsTheTypedRangeBack) {
    // The range to return to differs from the automatic 8 set below, so a restored 40 cannot be
    // mistaken for a value left alone.
    airports::g_savedLateralRange.store(40);
    core::AUTO_RANGE.setValue(true);
    platform::gui::setCheck(core::AUTO_RANGE.hwnd.load(), true);
    core::LATERAL_RANGE.setValue(8);  // the automatic range
    click(core::AUTO_RANGE);
    EXPECT_EQ(core::LATERAL_RANGE.value(), 40);
    EXPECT_EQ(core::g_rtRangeNm.load(), 40.0);
    // 40 nautical miles are 40 x 1852 = 74080 metres; the expected range in metres is 10000 more
    // than that.
    EXPECT_EQ(core::g_rtRangeMetres.load(), 84080);
    EXPECT_EQ(fieldText(core::LATERAL_RANGE), "40");
    EXPECT_TRUE(control(core::LATERAL_RANGE).enabled);
    EXPECT_TRUE(airports::g_parkAirportSettingsChanged.load());

    // Now the other direction: switching on must first save the 25, replacing the 40 from before,
    // or the next switch off would bring back an old range.
    core::LATERAL_RANGE.setValue(25);
    click(core::AUTO_RANGE);  // on: the typed range is kept, the field is the program's
    EXPECT_EQ(airports::g_savedLateralRange.load(), 25);
    EXPECT_FALSE(control(core::LATERAL_RANGE).enabled);
    // The teardown does not reset this global, so the test does it here.
    airports::g_savedLateralRange.store(0);
}

// The announced wait is what is left of the minute, 60 minus the second counter: 47 gives 13 and
// 45 gives 15. At 59 just 1 is left, which also checks the singular "second".
TEST_F(OptionCommands, ParkingOptionsAnnounceWhenTheParkingAnswers) {
    struct Case {
        int secondCounter;
        const char* status;
    } const cases[] = {{47, "Vurn will respond in 13 seconds ..."},
                       {59, "Vurn will respond in 1 second ..."},
                       {45, "Vurn will respond in 15 seconds ..."}};
    airports::g_parkAirportActive.store(true);
    for (const Case& c : cases) {
        // Lowered in each pass, so that the request found afterwards comes from this click and not
        // from the one before.
        core::g_parkingAdjustRequested.store(false);
        core::g_secondCounter.store(c.secondCounter);
        click(core::WEEK);
        EXPECT_EQ(core::g_mainWindow.statusText(), c.status);
        EXPECT_TRUE(core::g_parkingAdjustRequested.load());
        EXPECT_TRUE(airports::g_parkAirportSettingsChanged.load());
    }
    core::INITIAL_LOAD_ONLY.setValue(true);  // no renewal to wait for: no notice, still adjusted
    // The last notice of the loop is still on the status line and would otherwise be taken for a
    // new one.
    core::g_mainWindow.clearStatusLine();
    core::g_parkingAdjustRequested.store(false);
    click(core::PARK_SOFT);
    EXPECT_EQ(core::g_mainWindow.statusText(), "");
    EXPECT_TRUE(core::g_parkingAdjustRequested.load());

    airports::g_parkAirportActive.store(false);  // no park airport: nothing to adjust
    core::g_parkingAdjustRequested.store(false);
    click(core::PARK_FAKE);
    EXPECT_FALSE(core::g_parkingAdjustRequested.load());
}

TEST_F(OptionCommands, ParkTrafficOnlyEmptiesTheGeneratedParkingFieldsAndRequestsAnAdjustment) {
    airports::g_parkAirportActive.store(true);
    click(core::RT_PARKTRAFFIC_ONLY);
    // The argument tells the two directions apart: 1 when the option goes on, 0 when it goes off.
    EXPECT_EQ(core::g_parkingAdjustArg.load(), 1);
    EXPECT_TRUE(core::g_parkingAdjustRequested.load());
    EXPECT_FALSE(control(core::parking_percentage).enabled);
    EXPECT_EQ(fieldText(core::MAX_FIT_FL), "");
    click(core::RT_PARKTRAFFIC_ONLY);
    EXPECT_EQ(core::g_parkingAdjustArg.load(), 0);
    // The number is back after the second click, so emptying the fields on screen must not lose
    // the parameter's value.
    EXPECT_EQ(fieldText(core::parking_percentage), "30");
}

TEST_F(OptionCommands, NavLightsReachParkedAircraftOnly) {
    auto aircraft = [](std::uint32_t objectId, std::uint32_t state, std::uint32_t phase) {
        traffic::SimAircraft a(traffic::TrackSample{}, core::InjectedAircraft{}, 0.0);
        a.objectId = objectId;
        a.state = state;
        a.phase = phase;
        return a;
    };
    {
        // The inner block gives the mutex back before the click, so the click's handler does not
        // run while the test holds it.
        std::lock_guard lock(traffic::g_trafficMutex);
        // An aircraft must be both in the simulator and at its stand to get the event. Only 11 is:
        // 12 is taxiing and 13 has merely been requested.
        traffic::g_liveAircraft = {aircraft(11, traffic::StateInSim, traffic::PhaseAtStand),
                                   aircraft(12, traffic::StateInSim, traffic::PhaseTaxi),
                                   aircraft(13, traffic::StateCreateRequested, traffic::PhaseAtStand)};
        // Of the static aircraft, 21 is in the simulator and qualifies, while 22 is already being
        // removed and must be passed over.
        traffic::g_parkedAircraft.resize(2);
        traffic::g_parkedAircraft[0].objectId = 21;
        traffic::g_parkedAircraft[0].state = traffic::StateInSim;
        traffic::g_parkedAircraft[1].objectId = 22;
        traffic::g_parkedAircraft[1].state = traffic::StateRemoving;
    }
    simlink::gf_clearSimQueues();
    click(core::NAV_LIGHTS_WHILE_PARKED);
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        // Stops the test on a wrong count, since the lines below index the first two entries. The
        // order is checked as well: static parked aircraft come before live ones.
        ASSERT_EQ(simlink::g_clientEventQueue.size(), 2u);
        EXPECT_EQ(simlink::g_clientEventQueue[0].objectId, 21u);
        EXPECT_EQ(simlink::g_clientEventQueue[1].objectId, 11u);
        for (const auto& entry : simlink::g_clientEventQueue) {
            EXPECT_EQ(entry.eventId, simlink::kNavLightsSet);
            // Compared with the box's state after the click, so the test does not depend on the
            // box's default.
            EXPECT_EQ(entry.value, core::NAV_LIGHTS_WHILE_PARKED.value() ? 1u : 0u);
        }
    }
    simlink::gf_clearSimQueues();
    std::lock_guard lock(traffic::g_trafficMutex);
    traffic::g_liveAircraft.clear();
    traffic::g_parkedAircraft.clear();
}

TEST_F(OptionCommands, ButtonsRaiseTheirRequestAndDisableThemselves) {
    click(core::REREAD_BUTTON);
    EXPECT_TRUE(core::g_rereadRequested.load());
    EXPECT_FALSE(control(core::REREAD_BUTTON).enabled);

    click(core::FLUSH_STATIC_BUTTON);
    EXPECT_TRUE(core::g_removeAllParkedRequested.load());
    EXPECT_FALSE(control(core::FLUSH_STATIC_BUTTON).enabled);
    EXPECT_EQ(core::g_mainWindow.statusText(), "All static parked aircraft will be removed ...");

    click(core::UNBLOCK_BUTTON);  // nothing blocked
    EXPECT_EQ(core::g_mainWindow.statusText(), "Nothing to block or unblock...");

    // Disabled buttons do nothing.
    core::g_rereadRequested.store(false);
    // The button was disabled by the first click of this test and the flag has just been lowered,
    // so a raised flag would mean that a disabled button still acts.
    recorder.click(core::REREAD_BUTTON.controlId);
    EXPECT_FALSE(core::g_rereadRequested.load());
}

TEST_F(OptionCommands, CheckVersionRunsOffTheWindowThreadAndSaysWhatItFound) {
    // A server that does not answer: that is said, never "up to date".
    updates::gf_updateHost().serverBase = [] { return std::string("http://127.0.0.1:1"); };
    click(core::CHECK_VERSION_BUTTON);
    EXPECT_FALSE(control(core::CHECK_VERSION_BUTTON).enabled);
    // The check runs on another thread, so the wait must come before the update host is reset;
    // otherwise the check could still be using the replaced server while it is being put back.
    ui::gf_waitForVersionCheck();
    updates::gf_resetUpdateHost();
    EXPECT_EQ(core::g_mainWindow.statusText(),
              "Could not check for updates: no version for Vurn, dbase.xml, archive, AIG-regcodes.xml");

    core::DATA_CHECKED_AT_DATE.setValue("X1");
    // Hands in a ready result in place of a real check. The news text reaches the status line with
    // the advice to restart added, while the second member's "dbase.xml" does not appear there.
    ui::gf_startVersionCheck([] { return updates::UpdateSummary{"==> New version for: archive", {"dbase.xml"}}; });
    ui::gf_waitForVersionCheck();
    EXPECT_EQ(core::g_mainWindow.statusText(), "==> New version for: archive  ( exit Vurn and restart )");
    EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value(), "");
    EXPECT_TRUE(stored("DATA_CHECKED_AT_DATE", ""));

    // Enabled again by hand, so that the disabled state expected below must come from this check
    // and not from the click at the start.
    platform::gui::enableWindow(core::CHECK_VERSION_BUTTON.hwnd.load(), true);
    ui::gf_startVersionCheck([] { return updates::UpdateSummary{}; });
    ui::gf_waitForVersionCheck();
    EXPECT_EQ(core::g_mainWindow.statusText(), "Vurn is up to date");
    EXPECT_FALSE(control(core::CHECK_VERSION_BUTTON).enabled);

    // An exception that leaves a thread's function ends the whole program, so it has to be caught
    // and its text shown. The lambda names its return type because a body that only throws would
    // be deduced as void.
    ui::gf_startVersionCheck([]() -> updates::UpdateSummary { throw std::runtime_error("disk full"); });
    ui::gf_waitForVersionCheck();
    EXPECT_EQ(core::g_mainWindow.statusText(), "Could not check for updates: disk full");
}

TEST_F(OptionCommands, UnknownIdDoesNothing) {
    // Drops the repaints recorded so far, so that only those caused by the message below count.
    recorder.clearInvalidations();
    platform::gui::sendMessage(core::g_mainWindow.hwnd.load(), platform::gui::WM_COMMAND, 0x7FFF, 0);
    EXPECT_TRUE(recorder.invalidations().empty());
    // The counterpart to the empty list above: it proves that the recorder does see repaints, so
    // the first check cannot pass for the wrong reason.
    click(core::LOG);
    EXPECT_FALSE(recorder.invalidations().empty());  // a handled id repaints the options band
}

}  // namespace
