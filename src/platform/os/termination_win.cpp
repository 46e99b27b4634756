#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/os/termination.h"

namespace platform {

namespace {

std::function<bool()>& requestHandler() {
    static std::function<bool()> handler;  // set once, before the console can call
    return handler;
}

std::atomic<bool> g_asked{false};

// Runs on a thread the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    const int code = 128 + (event == CTRL_C_EVENT ? 2 : 15);
    if (g_asked.exchange(true) || !requestHandler()()) std::_Exit(code);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process when this returns; give the close some time first.
        ::Sleep(5000);
    }
    return TRUE;
}

}  // namespace

void gf_routeTerminationSignals(std::function<bool()> onRequest) {
    requestHandler() = std::move(onRequest);
    ::SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

}  // namespace platform
#endif
