/*
 * Runs the real window procedure and the main window's controls on the headless window layer and
 * checks what the user would see. The recorder plays the user: a click, typed text or a press of
 * the close button passes through ui::gf_wndProc and ends in a parameter, a request flag, the
 * status or error text, the log or the parameter file, where the tests read it. Fields and buttons
 * take no input until they are enabled. Flags, hooks and parameters in core are shared by the
 * whole process, so several tests put them back by hand at their end.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/main_window.h"
#include "app/run_services.h"
#include "core/request_flags.h"
#include "core/run_flags.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/text.h"
#include "core/control_groups.h"
#include "ui/window_controls.h"
#include "ui/window_procedure.h"

namespace {

namespace gui = platform::gui;
using Kind = gui::ControlSnapshot::Kind;

using testsupport::contains;

// The log capture and the parameter sandbox are members, so they stand before SetUp sets a
// parameter and still stand while TearDown resets the window. The recorder's initializer also
// switches to the headless backend before a window class is registered.
class WindowProcedure : public ::testing::Test {
protected:
    // The class must be registered with its procedure before initInstance, which is given the same
    // name. A failed ASSERT here keeps the test body from running on a window that was not made.
    void SetUp() override {
        testsupport::resetMainWindow();
        core::LOG.setValue(false);  // stored off: its box starts unchecked
        gui::WindowClass wc;
        wc.name = "Vurn";
        wc.procedure = ui::gf_wndProc;
        ASSERT_TRUE(gui::registerClass(wc));
        ASSERT_TRUE(core::initInstance("Vurn"));
    }
    void TearDown() override { testsupport::resetMainWindow(); }

    // Looks the control up by id at the time of the call, so a snapshot taken earlier does not
    // follow later clicks. An unknown id fails the test but yields an empty snapshot, so the
    // remaining checks still run instead of reading an empty optional.
    gui::ControlSnapshot control(const core::WindowControl& c) {
        const auto snapshot = recorder.control(c.controlId);
        EXPECT_TRUE(snapshot.has_value()) << c.controlId;
        return snapshot.value_or(gui::ControlSnapshot{});
    }

    testsupport::LogCapture log;
    testsupport::ParameterSandbox parameters;
    gui::HeadlessRecorder& recorder = gui::gf_useHeadlessBackend();
};

TEST_F(WindowProcedure, EveryControlStandsAtItsPlaceInItsStartingState) {
    const auto controls = recorder.controls();
    ASSERT_EQ(controls.size(), 44u);  // 26 boxes, 14 fields, 4 buttons; MAX_FIT has no control of its own
    EXPECT_EQ(controls.front().id, core::MSFS_2020.controlId);
    EXPECT_EQ(controls.back().id, core::REREAD_BUTTON.controlId);

    // Each rectangle gives two opposite corners, not a corner and a size: {5, 121, 17, 133} is a
    // box 12 wide and 12 high. The fields listed are 16 high and the buttons 20, which helps to
    // spot a mistyped row.
    struct Case {
        const core::WindowControl* c;
        Kind kind;
        gui::Rect rect;
    } const cases[] = {
        {&core::MSFS_2020, Kind::CheckBox, {5, 121, 17, 133}},
        {&core::MSFS_INSTALL_PATH, Kind::Edit, {111, 119, 1311, 135}},
        {&core::LOG, Kind::CheckBox, {652, 177, 664, 189}},
        {&core::MATCHING_DEPTH, Kind::Edit, {217, 231, 241, 247}},
        {&core::CHECK_VERSION_BUTTON, Kind::Button, {692, 257, 812, 277}},
        {&core::TIME_SHIFT_DAYS, Kind::Edit, {748, 315, 778, 331}},
        {&core::UNBLOCK_BUTTON, Kind::Button, {323, 285, 393, 305}},
        {&core::AIRPORT_HEIGHT, Kind::Edit, {586, 343, 636, 359}},
        {&core::MAX_FIT_FL, Kind::Edit, {460, 371, 484, 387}},
        {&core::RT_PARKTRAFFIC_ONLY, Kind::CheckBox, {536, 373, 548, 385}},
        {&core::REREAD_BUTTON, Kind::Button, {758, 369, 848, 389}},
    };
    for (const Case& c : cases) {
        const gui::ControlSnapshot s = control(*c.c);
        EXPECT_EQ(s.kind, c.kind) << c.c->controlId;
        EXPECT_EQ(s.rect, c.rect) << c.c->controlId;
        // The handle kept in the control's descriptor must be that of the control the recorder
        // finds by id. Other tests enable through the handle and click through the id, so both
        // have to mean the same control.
        EXPECT_EQ(s.handle, c.c->hwnd.load()) << c.c->controlId;
    }
    for (const gui::ControlSnapshot& s : controls) {
        EXPECT_EQ(s.enabled, s.kind == Kind::CheckBox) << s.id;  // fields and buttons start disabled
        if (s.kind == Kind::Edit) {
            EXPECT_EQ(s.text, "") << s.id;
        }
        if (s.kind != Kind::Button) {
            EXPECT_EQ(s.background, core::kLightBlue) << s.id;  // on the options band
        }
    }
    // LOG was set to false in SetUp before the window was made, so the two boxes show that the
    // starting check mark follows the parameter and is not one fixed state.
    EXPECT_TRUE(control(core::MSFS_2020).checked);
    EXPECT_FALSE(control(core::LOG).checked);
    EXPECT_EQ(control(core::FLUSH_STATIC_BUTTON).text, "Flush static");
}

TEST_F(WindowProcedure, ClickFlipsTheBoxAndSavesItsSetting) {
    recorder.click(core::LOG.controlId);
    EXPECT_TRUE(control(core::LOG).checked);
    EXPECT_TRUE(core::LOG.value());
    EXPECT_TRUE(contains(testsupport::readFile(parameters.file()), "name=\"LOG\" value=\"true\""));
    recorder.click(core::LOG.controlId);
    EXPECT_FALSE(core::LOG.value());
    // The two lines must follow each other directly: one click logs one line, with nothing between
    // them.
    EXPECT_TRUE(contains(log.text(), "LOG=true\nLOG=false\n"));

    // Toggling with another box's id changes nothing.
    EXPECT_FALSE(core::gf_toggleCheckBoxParameter(core::g_mainWindow.hwnd.load(), core::WEEK.controlId, core::LOG));
    // The value was false before the call, so a toggle that ignored the foreign id would show here
    // as true.
    EXPECT_FALSE(core::LOG.value());
}

TEST_F(WindowProcedure, ButtonsAndFieldsRouteTheirCommandsOnlyWhenEnabled) {
    // The flag is global, so it is lowered first; otherwise a request left by another test would
    // look like the disabled button's click.
    core::g_rereadRequested.store(false);
    recorder.click(core::REREAD_BUTTON.controlId);  // disabled
    EXPECT_FALSE(core::g_rereadRequested.load());
    gui::enableWindow(core::REREAD_BUTTON.hwnd.load(), true);
    recorder.click(core::REREAD_BUTTON.controlId);
    // exchange reads the flag and lowers it in one step, so the request does not stay up for a
    // later test.
    EXPECT_TRUE(core::g_rereadRequested.exchange(false));

    recorder.type(core::MATCHING_DEPTH.controlId, "3");  // disabled
    recorder.pressEnter(core::MATCHING_DEPTH.controlId);
    // 4 is the value held before the typing, so neither the text nor Enter got through the
    // disabled field.
    EXPECT_EQ(core::MATCHING_DEPTH.value(), 4);
    gui::enableWindow(core::MATCHING_DEPTH.hwnd.load(), true);
    recorder.type(core::MATCHING_DEPTH.controlId, "3");
    recorder.pressEnter(core::MATCHING_DEPTH.controlId);
    EXPECT_EQ(core::MATCHING_DEPTH.value(), 3);
    gui::enableWindow(core::BLOCK_CALLSIGN.hwnd.load(), true);
    // Typed in lower case on purpose: the stored value and the log line below have the callsign in
    // capitals.
    recorder.type(core::BLOCK_CALLSIGN.controlId, "dlh4");
    recorder.pressEnter(core::BLOCK_CALLSIGN.controlId);
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "DLH4");
    EXPECT_TRUE(contains(log.text(), "MATCHING_DEPTH=3\nBLOCK_CALLSIGN=DLH4\n"));
    EXPECT_EQ(control(core::MATCHING_DEPTH).text, "3");  // Enter inserts nothing
    core::g_blockCallsignRequested.store(false);
}

// The window stays up after the press; closing it is left to whoever acts on the exit request.
TEST_F(WindowProcedure, CloseButtonOnlyRequestsTheExit) {
    core::g_exitRequested.store(false);
    // The window has to be visible first, or the later windowVisible check could not tell that the
    // close button left it open.
    gui::showWindow(core::g_mainWindow.hwnd.load());
    recorder.pressCloseButton();
    EXPECT_TRUE(core::g_exitRequested.load());
    EXPECT_EQ(core::g_exitCode.load(), core::kExitUserClosedSim);
    core::g_exitRequested.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
    core::g_stopRequested.store(false);
    EXPECT_TRUE(recorder.windowVisible());
    EXPECT_EQ(core::g_mainWindow.statusText(), "Close window button clicked, closing Vurn ...");
    // The closing message goes to the status line alone and is not logged.
    EXPECT_FALSE(contains(log.text(), "Close window"));
}

TEST_F(WindowProcedure, FailureInAHandlerIsShownAndTheWindowGoesOn) {
    core::g_exitRequested.store(false);
    // The exception must be caught in the window procedure. The text shown is then the procedure's
    // name, a colon and what() of the exception, and the same text is logged after "Error".
    core::gf_setExitSequence([](int) { throw std::runtime_error("thread resources exhausted"); });
    gui::showWindow(core::g_mainWindow.hwnd.load());
    recorder.pressCloseButton();  // the exit sequence throws inside the window procedure
    EXPECT_EQ(core::g_mainWindow.errorText(), "gf_wndProc: thread resources exhausted");
    EXPECT_TRUE(contains(log.text(), "Error gf_wndProc: thread resources exhausted"));
    EXPECT_TRUE(recorder.windowVisible());

    core::gf_setExitSequence([](int) { throw nwk::UserErrorException(42, "wrong folder"); });
    core::g_exitRequested.store(false);
    // With the flag lowered and the old text cleared, the error read after the second press can
    // come from that press only.
    core::g_mainWindow.clearError();
    recorder.pressCloseButton();
    EXPECT_EQ(core::g_mainWindow.errorText(), "42: wrong folder");  // a user error is shown as it is

    // The throwing sequence is taken out again, since it is held outside the fixture and would
    // fire at the next close request.
    core::gf_setExitSequence({});
    core::g_exitRequested.store(false);
    core::g_stopRequested.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
}

TEST_F(WindowProcedure, EndOfProgramStoresThePositionAndEndsTheLoop) {
    struct Case {
        int x;
        int y;
        const char* stored_x;
        const char* stored_y;
    } const cases[] = {{640, 100, "640", "100"}, {40000, 50, "640", "50"}};  // x on the limit: the position held before
    // The order of the cases matters: the second expects the 640 stored by the first. Its x of
    // 40000 is clamped to 30000, counts as out of range and gives way to 640, while its y of 50 is
    // stored as usual.
    for (const Case& c : cases) {
        recorder.moveWindow(c.x, c.y);
        gui::sendMessage(core::g_mainWindow.hwnd.load(), core::kEndProgramMessage, 0, 0);
        const std::string file = testsupport::readFile(parameters.file());
        EXPECT_TRUE(contains(file, std::string("\"MAIN_WINDOW_X\" value=\"") + c.stored_x + "\"")) << c.x;
        EXPECT_TRUE(contains(file, std::string("\"MAIN_WINDOW_Y\" value=\"") + c.stored_y + "\"")) << c.x;
    }
    EXPECT_TRUE(contains(log.text(), "MAIN_WINDOW_X=30000\n"));  // clamped first, then put back
    // The queue is drained until pumpMessages returns false, and the quit code is read after that.
    while (recorder.pumpMessages()) {
    }
    EXPECT_EQ(recorder.quitCode(), 0);
}

TEST_F(WindowProcedure, StartUpStatesOfTheControlGroups) {
    core::BLOCK_CALLSIGN.setValue("");
    core::gf_enableControlGroups();
    EXPECT_TRUE(control(core::CHECK_VERSION_BUTTON).enabled);
    EXPECT_FALSE(control(core::UNBLOCK_BUTTON).enabled);
    EXPECT_FALSE(control(core::LATERAL_RANGE).enabled);
    EXPECT_TRUE(control(core::MAX_LIVE).enabled);
    EXPECT_EQ(control(core::MAX_LIVE).text, "");  // 300 shows as an empty field
    EXPECT_FALSE(control(core::LEARN_SOFT).enabled);
    EXPECT_FALSE(control(core::CALLSIGN_2_OBJECTID).enabled);
    EXPECT_TRUE(control(core::TIME_SHIFT_HOURS).enabled);
    EXPECT_TRUE(control(core::parking_percentage).enabled);
    EXPECT_EQ(control(core::parking_percentage).text, "30");
    EXPECT_EQ(control(core::MAX_FIT_FL).text, "24");
    EXPECT_TRUE(core::g_mainWindow.controlsEnabled.load());
}

TEST_F(WindowProcedure, StartUpAppliesTheStoredTimeShiftQuietlyOrTheSimulatorTime) {
    std::vector<std::string> calls;
    // The commands are replaced by recorders that hold a reference to the local calls, so they
    // must be removed before the test returns.
    core::gf_setTimeShiftCommands({[&] { calls.push_back("sim time"); },
                                   [&](int minutes, bool quiet) {
                                       calls.push_back(fmt::format("shift {} quiet {}", minutes, quiet));
                                   }});
    struct Case {
        bool simTime;
        int days, hours, minutes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, 1, 2, 3, {"shift 1563 quiet true"}},  // (1 x 24 + 2) x 60 + 3
        {false, 0, 0, 0, {}},                         // nothing stored: the fields are emptied
        {true, 0, 5, 0, {"sim time"}},                // the simulator's time wins over a stored shift
    };
    for (const Case& c : cases) {
        calls.clear();
        core::SIM_TIME.setValue(c.simTime);
        core::TIME_SHIFT_DAYS.setValue(c.days);
        core::TIME_SHIFT_HOURS.setValue(c.hours);
        core::TIME_SHIFT_MINS.setValue(c.minutes);
        core::gf_enableControlGroups();
        EXPECT_EQ(calls, c.expected) << c.days << " " << c.hours << " " << c.minutes;
        EXPECT_EQ(control(core::SIM_TIME).enabled, true);  // the group is enabled last in every case
    }
    // The last case stored 0 days, and a zero shift shows as an empty field.
    EXPECT_EQ(control(core::TIME_SHIFT_DAYS).text, "");
    core::gf_setTimeShiftCommands({});
    core::SIM_TIME.setValue(false);
    core::TIME_SHIFT_HOURS.setValue(0);
}

TEST_F(WindowProcedure, ParkTrafficOnlyDisablesAndEmptiesTheGeneratedParkingControls) {
    // 3.5 differs from the 24 seen at start-up, so the text that comes back at the end must be the
    // stored value and not a default.
    core::MAX_FIT_FL.setValue(3.5F);
    core::RT_PARKTRAFFIC_ONLY.setValue(true);
    core::gf_enableParkingControls();
    // The controls have different types, so each pointer is cast to the common base to give the
    // list one element type.
    for (const core::WindowControl* c : {static_cast<const core::WindowControl*>(&core::parking_percentage),
                                         static_cast<const core::WindowControl*>(&core::MAX_FIT_FL),
                                         static_cast<const core::WindowControl*>(&core::WEEK)})
        EXPECT_FALSE(control(*c).enabled) << c->controlId;
    EXPECT_EQ(control(core::parking_percentage).text, "");
    EXPECT_EQ(control(core::MAX_FIT_FL).text, "");
    // Only the field is emptied; the parameter keeps 30, which is how the text can return once the
    // option is off.
    EXPECT_EQ(core::parking_percentage.value(), 30);

    core::RT_PARKTRAFFIC_ONLY.setValue(false);
    core::gf_enableParkingControls();
    EXPECT_TRUE(control(core::WEEK).enabled);
    EXPECT_EQ(control(core::parking_percentage).text, "30");
    EXPECT_EQ(control(core::MAX_FIT_FL).text, "3.5");
}

}  // namespace

namespace {

TEST_F(WindowProcedure, ShownValuesAreFormattedAndBadTextKeepsTheFieldAsItWas) {
    // Whole hours appear without a decimal point and fractions without trailing zeros.
    const std::pair<float, const char*> hours[] = {{24.0F, "24"}, {0.5F, "0.5"}, {3.5F, "3.5"}};
    for (const auto& [value, shown] : hours) {
        core::MAX_FIT_FL.setValue(value);
        core::gf_showFloatParameter(core::MAX_FIT_FL);
        EXPECT_EQ(control(core::MAX_FIT_FL).text, shown);
    }
    core::MSFS_INSTALL_PATH.setValue("D:/MSFS/Community");
    core::gf_showTextParameter(core::MSFS_INSTALL_PATH);
    // The byte FF cannot occur in UTF-8, so this path cannot be converted for display. The good
    // path shown just before must stay in the field, and the reason goes to the log.
    core::MSFS_INSTALL_PATH.setValue("D:/\xFF");
    core::gf_showTextParameter(core::MSFS_INSTALL_PATH);
    EXPECT_EQ(control(core::MSFS_INSTALL_PATH).text, "D:/MSFS/Community");
    EXPECT_NE(log.text().find("Invalid UTF-8 sequence found in input string.\n"), std::string::npos);
}

}  // namespace
