#pragma once
// Where the window starts a run: WM_APP+1 calls gf_startRunThread.
#include <functional>
#include <stop_token>
#include <thread>

#include "app/run_ticket.h"

namespace core {

// The start-up thread (which runs the orchestrator) and the main loop thread.
// Each is stopped and joined before it is replaced, and at process end.
extern std::jthread g_startUpThread;
extern std::jthread g_mainLoopThread;
// The simulator connection thread: asked to stop by FinalExit, joined when the
// next run replaces it or at process end.
extern std::jthread g_simThread;

// Installs the exit sequence, stops and joins a previous start-up thread,
// and starts lf_startUpVurn.
void gf_startRunThread();

// Starts mainLoop for `run` in g_mainLoopThread (a previous loop is stopped and joined first).
void gf_startMainLoopThread(const RunTicket& run);

// Stops and joins the previous simulator thread, then starts `body` in g_simThread.
void gf_startSimThread(std::function<void(std::stop_token)> body);
// Asks the simulator thread to stop without joining it (FinalExit); any thread may call it.
void gf_stopSimThread();

}  // namespace core
