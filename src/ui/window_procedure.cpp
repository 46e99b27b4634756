/*
 * Handles the main window's messages and keeps exceptions from leaving the window procedure.
 * gf_wndProc records the window, passes the message to lf_handleMessage and hands whatever is
 * thrown to gf_showProcedureException, which the edit fields also use. Closing takes two steps:
 * WM_CLOSE only requests the exit, and kEndProgramMessage later saves the position and ends the
 * message loop.
 */
#include "ui/window_procedure.h"

#include <exception>

#include <fmt/format.h>

#include "core/clock.h"
#include "core/errors.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/product.h"
#include "app/run_entry.h"
#include "app/run_services.h"
#include "core/time_text.h"
#include "platform/gui/window.h"
#include "ui/commands.h"
#include "ui/window_controls.h"

namespace ui {

namespace gui = platform::gui;

// gf_wndProc sets this before it handles a message, so command handlers find it filled.
std::atomic<gui::WindowHandle> g_lastWindow{gui::kNoWindow};

namespace {

// The window is closing for good: keep where it stands for the next start.
void lf_storeWindowPosition(gui::WindowHandle window) {
    const gui::Rect rect = gui::getWindowRect(window);
    // Read before the new values overwrite them, since storeWindowPosition is given the old
    // position.
    const std::int32_t previousX = core::MAIN_WINDOW_X.value();
    const std::int32_t previousY = core::MAIN_WINDOW_Y.value();
    core::MAIN_WINDOW_X.setValue(core::MAIN_WINDOW_X.clamp(rect.left));
    core::MAIN_WINDOW_X.save();
    core::MAIN_WINDOW_Y.setValue(core::MAIN_WINDOW_Y.clamp(rect.top));
    core::MAIN_WINDOW_Y.save();
    core::g_mainWindow.storeWindowPosition(previousX, previousY);
}

}  // namespace

namespace {

gui::LRESULT lf_handleMessage(gui::WindowHandle window, gui::UINT message, gui::WPARAM wParam, gui::LPARAM lParam) {
    switch (message) {
    case gui::WM_CREATE:
        gf_createControls(window);
        return 0;
    case gui::WM_DESTROY:
        gui::postQuitMessage(0);
        return 0;
    case gui::WM_PAINT:
        // beginPaint also marks the area as painted; without it the system would keep sending
        // WM_PAINT.
        core::g_mainWindow.paint(gui::beginPaint(window));
        gui::endPaint(window);
        return 0;
    case gui::WM_CLOSE:
        // Only asks for the exit; the window stays until the exit sequence ends the program.
        core::g_mainWindow.setStatusLine(
            fmt::format("Close window button clicked, closing {} ...", core::kProductShortName), false);
        // The message must not reach defWindowProc, whose answer to WM_CLOSE is to destroy the
        // window at once.
        core::gf_requestClose();
        return 0;
    case gui::WM_COMMAND:
        gf_onCommand(window, wParam, lParam);
        return 0;
    case gui::WM_CTLCOLOREDIT:
    case gui::WM_CTLCOLORSTATIC:
        return gui::controlColourResult(core::kLightBlue);  // the fields and boxes stand on the options band
    case core::kStartRunMessage:
        core::gf_startRunThread();
        return 0;
    case core::kEndProgramMessage:
        // Caught here rather than in gf_wndProc, so that a failed save still goes on to
        // postQuitMessage.
        try {
            lf_storeWindowPosition(window);
            core::gf_logLine(core::gf_timeText(core::gf_wallClockSeconds()));
            // Writes out what the log still holds before the program ends.
            core::g_logger.flush();
        } catch (const std::exception& e) {
            core::g_logger.logErrorf("gf_wndProc: {}", e.what());
        }
        gui::postQuitMessage(0);  // the program ends even when keeping its position failed
        return 0;
    default:
        return gui::defWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

void gf_showProcedureException() noexcept {
    try {
        try {
            // Throws the current exception again so that the handlers below can sort it by type.
            // Called with no exception in flight, this would end the program.
            throw;
        } catch (const nwk::UserErrorException& e) {
            core::g_mainWindow.showError(e.what());
        } catch (const std::exception& e) {
            core::g_mainWindow.showError(fmt::format("gf_wndProc: {}", e.what()));
        } catch (...) {
            core::g_mainWindow.showError("Unknown exception");
        }
    } catch (...) {
        // Showing the error can itself throw, and an exception leaving a noexcept function ends
        // the program; this last step only logs.
        core::g_logger.logError("gf_wndProc: exception while showing an exception");
    }
}

gui::LRESULT gf_wndProc(gui::WindowHandle window, gui::UINT message, gui::WPARAM wParam, gui::LPARAM lParam) {
    g_lastWindow.store(window);
    // Stored before the message is handled, so that the main window object already knows its
    // handle during WM_CREATE.
    core::g_mainWindow.hwnd.store(window);
    // Nothing may leave the procedure: on the window thread an exception would end the process.
    try {
        return lf_handleMessage(window, message, wParam, lParam);
    } catch (...) {
        gf_showProcedureException();
    }
    // After an exception the message counts as handled. For WM_CREATE, 0 lets the window open with
    // the controls made so far.
    return 0;
}

}  // namespace ui
