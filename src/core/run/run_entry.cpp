#include "core/run/run_entry.h"

#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "platform/gui/window.h"

namespace core {

std::jthread g_startUpThread;
std::jthread g_mainLoopThread;

void gf_startRunThread() {
    // Until the run's own exit sequence is in: an exit ends the program at once.
    gf_setExitSequence([](int) {
        platform::gui::postMessage(g_mainWindow.hwnd.load(), platform::gui::WM_APP + 2, 0, 0);
    });
    if (g_startUpThread.joinable()) {
        g_startUpThread.request_stop();
        g_startUpThread.join();
    }
    g_startUpThread = std::jthread([] { g_logger.log("start-up"); });
}

void gf_startMainLoopThread() {}

}  // namespace core
