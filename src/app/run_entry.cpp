/*
 * Owns the run's three threads and replaces them one at a time. The start-up thread is joined
 * before its successor begins, so two start-ups never overlap. The simulator thread's handle is
 * guarded by a mutex, because a stop request can arrive while it is being replaced.
 */
#include "app/run_entry.h"

#include <mutex>

#include "app/exit.h"
#include "app/run_context.h"
#include "app/main_loop.h"
#include "app/startup.h"

namespace core {

std::jthread g_startUpThread;
std::jthread g_mainLoopThread;
std::jthread g_simThread;

void gf_startRunThread() {
    gf_installExitSequence();
    gf_bindSubsystemsToRun();
    if (g_startUpThread.joinable()) {
        g_startUpThread.request_stop();
        g_startUpThread.join();
    }
    g_startUpThread = std::jthread([] { lf_startUpVurn(); });
}

namespace {

// The orchestrator replaces the simulator thread while an exit may be asking it to stop.
std::mutex g_simThreadMutex;

}  // namespace

void gf_startSimThread(std::function<void(std::stop_token)> body) {
    std::jthread previous;
    {
        std::lock_guard lock(g_simThreadMutex);
        // Moved out so that the join below happens without the mutex; otherwise gf_stopSimThread
        // would block until the old thread had ended.
        previous = std::move(g_simThread);
    }
    if (previous.joinable()) {
        previous.request_stop();
        previous.join();
    }
    std::lock_guard lock(g_simThreadMutex);
    g_simThread = std::jthread(std::move(body));
}

void gf_stopSimThread() {
    std::lock_guard lock(g_simThreadMutex);
    if (g_simThread.joinable()) g_simThread.request_stop();
}

void gf_startMainLoopThread(const RunTicket& run) {
    g_mainLoopThread = std::jthread([run](std::stop_token stop) { mainLoop(stop, run); });
}

}  // namespace core
