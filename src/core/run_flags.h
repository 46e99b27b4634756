#pragma once
// Process-wide flags and the thread counter shared by every thread of a run.
// Each is an atomic: the window thread, the start-up thread, the main loop, the
// readers, the simulator thread and FinalExit all read and change them.
#include <atomic>
#include <cstdint>

namespace core {

// Counted threads alive; FinalExit waits until only itself is counted.
extern std::atomic<std::int32_t> g_runningThreads;
// An exit is being carried out: every loop gives up on it.
extern std::atomic<bool> g_exitRequested;
// The user closed the program: stops every loop for good.
extern std::atomic<bool> g_stopRequested;
// Raised by the simulator link once per simulator second; test-and-cleared by the main loop.
extern std::atomic<bool> g_simSecondFlag;
// Set while the simulator reports a running flight.
extern std::atomic<bool> g_flightRunning;
// A traffic-service reader stopped with an error (turned into exit code 5).
extern std::atomic<bool> g_readerStopped;

// The current week slot (WeekSlot::packed), refreshed by the start-up and the main loop.
extern std::atomic<std::uint64_t> g_currentWeekSlot;
void gf_refreshCurrentWeekSlot();

// True when an exit or a stop is under way: what every wait and loop of a run tests.
inline bool gf_runEnding() {
    return g_exitRequested.load() || g_stopRequested.load();
}

// Counts the calling thread in g_runningThreads for the object's lifetime.
class CountedThread {
public:
    CountedThread() { g_runningThreads.fetch_add(1); }
    ~CountedThread() { g_runningThreads.fetch_sub(1); }
    CountedThread(const CountedThread&) = delete;
    CountedThread& operator=(const CountedThread&) = delete;
};

}  // namespace core
