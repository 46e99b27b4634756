#include "ui/window_procedure.h"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/product.h"
#include "core/run/run_entry.h"
#include "core/time_text.h"
#include "platform/gui/window.h"

namespace ui {

namespace gui = platform::gui;

namespace {

// WM_APP+2: the last message of the program.
void lf_endProgram(gui::WindowHandle window) {
    const gui::Rect rect = gui::getWindowRect(window);
    const std::int32_t previousX = core::MAIN_WINDOW_X.value();
    const std::int32_t previousY = core::MAIN_WINDOW_Y.value();
    for (auto [parameter, edge] : {std::pair{&core::MAIN_WINDOW_X, rect.left}, std::pair{&core::MAIN_WINDOW_Y, rect.top}}) {
        parameter->setValue(std::clamp(edge, parameter->minValue, parameter->maxValue));
        parameter->save();
    }
    core::g_mainWindow.storeWindowPosition(previousX, previousY);
    core::gf_logLine(core::gf_timeText(std::time(nullptr)));
    core::g_logger.close();  // flushes; later writers find the log off
    gui::postQuitMessage(0);
}

}  // namespace

gui::LRESULT gf_wndProc(gui::WindowHandle window, gui::UINT message, gui::WPARAM wParam, gui::LPARAM lParam) {
    switch (message) {
        case gui::WM_DESTROY:
            gui::postQuitMessage(0);
            return 0;
        case gui::WM_PAINT: {
            gui::Painter& dc = gui::beginPaint(window);
            core::g_mainWindow.paint(dc);
            gui::endPaint(window);
            return 0;
        }
        case gui::WM_CLOSE:
            core::g_mainWindow.setStatusLine(
                fmt::format("Close window button clicked, closing {} ...", core::kProductShortName), false);
            core::gf_requestExit(core::kExitUserClosedSim, 0);
            return 0;
        case kStartRunMessage:
            core::gf_startRunThread();
            return 0;
        case kEndProgramMessage:
            lf_endProgram(window);
            return 0;
        default:
            return gui::defWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace ui
