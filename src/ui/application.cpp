#include "ui/application.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <thread>

#include <pugixml.hpp>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameters_xml.h"
#include "core/paths.h"
#include "core/product.h"
#include "app/run_context.h"
#include "app/run_entry.h"
#include "app/run_services.h"
#include "core/run_flags.h"
#include "platform/gui/backend.h"
#include "platform/gui/window.h"
#include "platform/os/instance_lock.h"
#include "platform/os/termination.h"
#include "platform/simconnect/simulator_choice.h"
#include "core/control_groups.h"
#include "ui/live_counters.h"
#include "ui/time_shift.h"
#include "ui/version_check.h"
#include "ui/window_procedure.h"

namespace ui {

namespace gui = platform::gui;

namespace {

constexpr const char* kInstanceLockName = "Local\\$Vurnamo$";

// Why the log could not be opened; shown on the error line once the window exists.
std::optional<std::string> g_logOpenError;

// The banner names the selected simulator, so take it from the settings file already.
std::string lf_selectedSimulator() {
    pugi::xml_document document;
    if (document.load_file(core::gf_parametersXmlPath().c_str())) core::MSFS_2020.read(document);
    return core::MSFS_2020.value() ? "MSFS 2020" : "MSFS 2024";
}

void lf_openLog() {
    try {
        core::gf_openLog(lf_selectedSimulator());
    } catch (const nwk::SysErrorException& e) {
        g_logOpenError = e.what();  // the program runs on with the log off
    } catch (const std::filesystem::filesystem_error& e) {
        g_logOpenError = e.what();
    }
}

// A request from outside to end (a signal) is the close button's: it may come before the
// run has started, when WM_CLOSE would find no exit sequence yet, so it waits for the start.
std::mutex g_closeMutex;
bool g_runStarted = false;  // WM_APP+1 is posted
bool g_closeWaiting = false;

bool lf_askToClose() {
    std::lock_guard lock(g_closeMutex);
    if (g_runStarted) return gui::postMessage(core::g_mainWindow.hwnd.load(), gui::WM_CLOSE, 0, 0);
    g_closeWaiting = true;
    return true;
}

void lf_stopThread(std::jthread& thread) {
    if (!thread.joinable()) return;
    thread.request_stop();
    thread.join();
}

// The exit thread posts the end message as its last step but one and is detached: let it (and
// any other counted thread) finish before the log and the window are destroyed with the process.
void lf_waitForDetachedThreads() {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (core::g_runningThreads.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
}

}  // namespace

void gf_installWindowCommands() {
    core::gf_setWindowCommands({.updateLiveCounters = gf_updateLiveCounters, .applyTimeShift = gf_applyTimeShift});
    core::gf_setTimeShiftCommands({.applySimTimeOption = lf_applySimTimeOption, .applyTimeShift = gf_applyTimeShift});
}

int gf_runProgram() {
    // Held for the life of the process; the kernel releases it when the process ends.
    static platform::InstanceLock instanceLock(kInstanceLockName);
    if (instanceLock.heldElsewhere()) return -1;

    gui::gf_useBackendFromEnvironment();  // before any other thread starts
    // Asked from outside to end: close as the user would (the window's close button).
    platform::gf_routeTerminationSignals(lf_askToClose);
    core::gf_initDataFolder();
    lf_openLog();
    if (core::g_dataFolder.is_relative())
        core::g_logger.logError("no application-data folder: settings stay in the working folder");
    return gf_runApplication();
}

bool lf_startApplication(int& exitCode) {
    const std::string name(core::kProductShortName);
    gui::registerClass({name, gf_wndProc, core::kBlack});
    if (core::g_dataFolder.empty()) core::gf_initDataFolder();

    if (!core::initInstance(name)) {
        core::g_logger.log("initInstance failed");
        exitCode = 0;
        return false;
    }
    if (g_logOpenError) core::g_mainWindow.showError(*g_logOpenError);

    try {
        if (!std::filesystem::exists(core::g_dataFolder)) std::filesystem::create_directory(core::g_dataFolder);
    } catch (const std::filesystem::filesystem_error& e) {
        core::g_logger.logError(e.what());  // names the operation and the path
        exitCode = 1;
        return false;
    }

    // The window commands the run's tick and the start-up states call.
    gf_installWindowCommands();

    // The run posts its restart and end messages to the main window.
    const gui::WindowHandle window = core::g_mainWindow.hwnd.load();
    if (window != gui::kNoWindow) {
        std::lock_guard lock(g_closeMutex);
        gui::postMessage(window, core::kStartRunMessage, 0, 0);
        g_runStarted = true;
        if (std::exchange(g_closeWaiting, false)) gui::postMessage(window, gui::WM_CLOSE, 0, 0);
    }
    return true;
}

int lf_runUntilQuit() {
    const int exitCode = gui::runMessageLoop();
    // Before static destruction: the log and the window die then, and these threads may use them.
    lf_stopThread(core::g_startUpThread);
    lf_stopThread(core::g_mainLoopThread);
    lf_stopThread(core::g_simThread);
    gf_waitForVersionCheck();
    lf_waitForDetachedThreads();
    return exitCode;
}

int gf_runApplication() {
    // The simulator the connection thread reaches (VURN_SIMULATOR: the simulator's library or
    // the simulated one of the working folder's scenario); it outlives the connection thread,
    // which lf_runUntilQuit stops.
    const platform::SimulatorSession simulator(std::filesystem::current_path());
    int exitCode = 0;
    if (!lf_startApplication(exitCode)) return exitCode;
    return lf_runUntilQuit();
}

}  // namespace ui
