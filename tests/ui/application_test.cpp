#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "app/run_context.h"
#include "app/run_services.h"
#include "app/driven_clock.h"
#include "app/recording_services.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"
#include "ui/application.h"
#include "ui/window_procedure.h"

namespace gui = platform::gui;

namespace {

namespace fs = std::filesystem;

// The whole road from the start to the close button, in this process, with the headless window.
// (An exit request is granted once per process, so this is one test.)
TEST(Application, StartsTheRunAndTheCloseButtonEndsTheProgramWithZero) {
    testsupport::TempFolder t;
    testsupport::ParameterSandbox parameters;
    const fs::path previousFolder = fs::current_path();
    fs::create_directories(t / "work");
    fs::current_path(t / "work");
    platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(t / "roaming"));

    gui::HeadlessRecorder& screen = gui::gf_useHeadlessBackend();
    // The run works on a driven clock with recording services; what it posts reaches the window.
    testsupport::DrivenClock clock;
    testsupport::RecordingServices services;
    services.work = t / "work";
    services.onCall = [](const std::string& call) {
        if (call == fmt::format("postAppMessage({})", core::kEndProgramMessage))
            gui::postMessage(core::g_mainWindow.hwnd.load(), core::kEndProgramMessage, 0, 0);
    };
    core::gf_setRunContext(clock, services);
    core::gf_initDataFolder();
    core::gf_openLog("MSFS 2020");

    int exitCode = -5;
    ASSERT_TRUE(ui::lf_startApplication(exitCode));
    EXPECT_EQ(screen.windowTitle(), "Vurn");
    EXPECT_EQ(screen.windowRect(), (gui::Rect{400, 20, 1280, 536}));
    EXPECT_TRUE(screen.windowVisible());
    EXPECT_TRUE(fs::is_directory(t / "roaming" / "Vurn"));  // made before the run starts

    // The user moves the window, then clicks the close button while the run starts.
    screen.moveWindow(500, 60);
    ASSERT_TRUE(gui::postMessage(core::g_mainWindow.hwnd.load(), gui::WM_CLOSE, 0, 0));
    EXPECT_EQ(ui::lf_runUntilQuit(), 0);
    // The exit thread flushed the log after its end message: it is done before process end would
    // destroy the log.
    EXPECT_EQ(core::g_runningThreads.load(), 0);

    std::vector<gui::UINT> posted;
    for (const auto& m : screen.postedMessages()) posted.push_back(m.message);
    // The run starts first; the close button's request ends in the run's end message.
    EXPECT_EQ(posted, (std::vector<gui::UINT>{core::kStartRunMessage, gui::WM_CLOSE, core::kEndProgramMessage, gui::WM_QUIT}));
    EXPECT_EQ(core::g_exitCode.load(), core::kExitUserClosedSim);
    EXPECT_EQ(core::g_mainWindow.statusText(), "Close window button clicked, closing Vurn ...");

    // The position is kept for the next start, and the log is on disk.
    EXPECT_EQ(core::MAIN_WINDOW_X.value(), 500);
    EXPECT_EQ(core::MAIN_WINDOW_Y.value(), 60);
    const std::string settings = testsupport::readFile(t / "roaming" / "Vurn" / "parameters.xml");
    EXPECT_NE(settings.find(R"(name="MAIN_WINDOW_X" value="500")"), std::string::npos) << settings;
    const std::string log = testsupport::readText(t / "work" / "Log.txt");
    EXPECT_NE(log.find("MAIN_WINDOW_X=500\n"), std::string::npos) << log;

    // The exit is granted once per run: leave the flags as a new process has them.
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    core::g_exitRequested.store(false);
    core::g_stopRequested.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
    core::g_logger.close();
    platform::gf_setEnvironment("VURN_ROAMING_DIR", std::nullopt);
    fs::current_path(previousFolder);
    core::gf_setRunContext(core::gf_systemRunClock(), core::gf_liveRunServices());  // the doubles die here
}

TEST(WindowPaint, PaintDrawsTheMainWindow) {
    gui::HeadlessRecorder& screen = gui::gf_useHeadlessBackend();
    gui::registerClass({"Vurn", ui::gf_wndProc, core::kBlack});
    ASSERT_NE(gui::createWindow("Vurn", "Vurn", 0, 0, 880, 516), gui::kNoWindow);
    bool titleShown = false;
    for (const auto& call : screen.paint())
        if (call.kind == gui::PaintCall::Kind::Text && call.text == "Vurn") titleShown = true;
    EXPECT_TRUE(titleShown);
}

}  // namespace
