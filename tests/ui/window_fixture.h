#pragma once
// The main window on the headless window layer with its real procedure and controls, in a
// parameter and log sandbox; the user enables, clicks and types as in the program.
#include <gtest/gtest.h>

#include <string>

#include "app/run_context.h"
#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameters.h"
#include "core/request_flags.h"
#include "core/run_flags.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/text.h"
#include "ui/window_procedure.h"

namespace testsupport {

// Every flag a window command may raise, back to rest.
inline void resetCommandFlags() {
    for (auto* flag : {&core::g_callsignQueryRequested, &core::g_removeAllParkedRequested,
                       &core::g_blockCallsignRequested, &core::g_noMatchClearRequested,
                       &core::g_parkingAdjustRequested, &core::g_rereadRequested, &core::g_exitRequested,
                       &core::g_stopRequested})
        flag->store(false);
    core::g_parkingAdjustArg.store(0);
    core::g_exitCode.store(core::kExitNotYetSet);
    core::gf_setExitSequence({});
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The commands reach the program's own modules (another test may have bound a double).
        core::gf_setRunContext(core::gf_systemRunClock(), core::gf_liveRunServices());
        resetMainWindow();
        resetCommandFlags();
        platform::gui::WindowClass wc;
        wc.name = "Vurn";
        wc.procedure = ui::gf_wndProc;
        ASSERT_TRUE(platform::gui::registerClass(wc));
        ASSERT_TRUE(core::initInstance("Vurn"));
    }
    void TearDown() override {
        resetCommandFlags();
        resetMainWindow();
    }

    platform::gui::ControlSnapshot control(const core::WindowControl& c) {
        const auto snapshot = recorder.control(c.controlId);
        EXPECT_TRUE(snapshot.has_value()) << c.controlId;
        return snapshot.value_or(platform::gui::ControlSnapshot{});
    }
    std::string fieldText(const core::WindowControl& c) { return control(c).text; }

    // The user clicks the control (enabled first, as the running program has it).
    void click(const core::WindowControl& c) {
        platform::gui::enableWindow(c.hwnd.load(), true);
        recorder.click(c.controlId);
    }
    // The user types into the field and presses Enter.
    void enter(const core::WindowControl& field, const std::string& text) {
        platform::gui::enableWindow(field.hwnd.load(), true);
        recorder.type(field.controlId, text);
        recorder.pressEnter(field.controlId);
    }
    // The stored entry in parameters.xml.
    bool stored(const std::string& name, const std::string& value) {
        return contains(readFile(parameters.file()), "name=\"" + name + "\" value=\"" + value + "\"");
    }

    LogCapture log;
    ParameterSandbox parameters;
    platform::gui::HeadlessRecorder& recorder = platform::gui::gf_useHeadlessBackend();
};

}  // namespace testsupport
