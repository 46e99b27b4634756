// A whole run cycle on the headless window: the window starts the run, the start-up
// thread hands over to the orchestrator, which waits for a simulator; the close button
// ends the run through the exit sequence, and the message loop ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/run/run_context.h"
#include "core/run/run_entry.h"
#include "core/run_flags.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "run/driven_clock.h"
#include "run/run_fixture.h"
#include "run/recording_services.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "ui/window_procedure.h"

namespace {

namespace gui = platform::gui;

// The recorded services, with the run's messages posted to the real window.
class WindowedServices : public testsupport::RecordingServices {
public:
    void postAppMessage(unsigned message) override {
        RecordingServices::postAppMessage(message);
        gui::postMessage(core::g_mainWindow.hwnd.load(), message, 0, 0);
    }
    void setStatusLine(std::string_view text, bool alsoLog) override {
        RecordingServices::setStatusLine(text, alsoLog);
        core::g_mainWindow.setStatusLine(text, alsoLog);
    }
};

// Pumps the window's messages until `done` holds or the loop ended; false when it ended
// first. A run that never gets there fails the test instead of hanging it.
template <typename Done>
bool pumpUntil(gui::HeadlessRecorder& recorder, Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (!recorder.pumpMessages()) return false;
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the run cycle did not get there";
            return true;
        }
        std::this_thread::yield();
    }
    return true;
}

TEST(RunCycle, StartWaitForTheSimulatorCloseAndEnd) {
    testsupport::resetRunFlags();  // earlier tests of this program may have ended their runs
    testsupport::LogCapture log;
    testsupport::ParameterSandbox parameters;
    testsupport::resetMainWindow();
    gui::HeadlessRecorder& recorder = gui::gf_useHeadlessBackend();
    gui::WindowClass wc;
    wc.name = "Vurn";
    wc.procedure = ui::gf_wndProc;
    ASSERT_TRUE(gui::registerClass(wc));
    ASSERT_TRUE(core::initInstance("Vurn"));

    testsupport::DrivenClock clock;
    WindowedServices services;
    services.work = parameters.folder();
    std::filesystem::create_directory(services.work / "docs");
    core::MSFS_INSTALL_PATH.setValue("/packages/Community");
    core::gf_setRunContext(clock, services);

    gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0);
    // The orchestrator polls for a running flight.
    ASSERT_TRUE(pumpUntil(recorder, [&] { return clock.elapsed() >= std::chrono::seconds(1); }));
    EXPECT_EQ(services.count("startSimClient"), 1);
    EXPECT_EQ(services.count("loginToRt"), 0);

    recorder.pressCloseButton();
    EXPECT_FALSE(pumpUntil(recorder, [] { return false; })) << "the loop ends";
    EXPECT_EQ(recorder.quitCode(), 0);
    const auto posted = recorder.postedMessages();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().message, core::kStartRunMessage);
    EXPECT_EQ(services.calls().back(), "postAppMessage(32770)");
    EXPECT_TRUE(core::g_stopRequested.load());

    // The start-up thread ends on the stop; the exit thread ends after its message.
    core::g_startUpThread.join();
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    const std::string text = log.text();
    EXPECT_NE(text.find("Exiting: USER CLOSED SIM"), std::string::npos);
    EXPECT_NE(text.find("User closed Vurn"), std::string::npos);

    core::gf_setExitSequence({});
    core::g_exitRequested.store(false);
    core::g_stopRequested.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
    testsupport::resetMainWindow();
}

}  // namespace
