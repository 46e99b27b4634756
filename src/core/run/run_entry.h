#pragma once
// Where the window starts a run: WM_APP+1 calls gf_startRunThread.
#include <thread>

namespace core {

// The start-up thread (which runs the orchestrator) and the main loop thread.
// Each is stopped and joined before it is replaced, and at process end.
extern std::jthread g_startUpThread;
extern std::jthread g_mainLoopThread;

// Installs the exit sequence, stops and joins a previous start-up thread,
// and starts lf_startUpVurn.
void gf_startRunThread();

// Starts mainLoop in g_mainLoopThread (a previous loop is stopped and joined first).
void gf_startMainLoopThread();

}  // namespace core
