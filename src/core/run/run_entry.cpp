/*
 * Owns the run's start-up, main loop and simulator threads as global std::jthread objects. A new
 * start-up or simulator thread starts only after its predecessor has been joined.
 */
#include "core/run/run_entry.h"

#include "core/run/exit.h"
#include "core/run/run_context.h"
#include "core/run/main_loop.h"
#include "core/run/startup.h"

namespace core {

std::jthread g_startUpThread;
std::jthread g_mainLoopThread;
std::jthread g_simThread;

void gf_startRunThread() {
    // The exit sequence must be in place before the thread starts, because the start-up itself can
    // request an exit.
    gf_installExitSequence();
    gf_bindSubsystemsToRun();
    if (g_startUpThread.joinable()) {
        g_startUpThread.request_stop();
        g_startUpThread.join();
    }
    g_startUpThread = std::jthread([] { lf_startUpVurn(); });
}

void gf_startSimThread(std::function<void(std::stop_token)> body) {
    if (g_simThread.joinable()) {
        g_simThread.request_stop();
        g_simThread.join();
    }
    g_simThread = std::jthread(std::move(body));
}

void gf_startMainLoopThread() {
    g_mainLoopThread = std::jthread([](std::stop_token stop) { mainLoop(stop); });
}

}  // namespace core
