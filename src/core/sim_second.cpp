#include "core/sim_second.h"

#include <atomic>
#include <cstdint>

#include "core/main_window.h"
#include "core/run_flags.h"

namespace core {

namespace {
// Main loops running now: one, or none outside a run's main loop (a count, not a flag, so that
// the end of a loop that outlived its run cannot clear the mark of the next run's loop).
std::atomic<std::int32_t> g_mainLoopsCountingSeconds{0};
}  // namespace

MainLoopCountsSeconds::MainLoopCountsSeconds() { g_mainLoopsCountingSeconds.fetch_add(1); }

MainLoopCountsSeconds::~MainLoopCountsSeconds() { g_mainLoopsCountingSeconds.fetch_sub(1); }

void gf_raiseSimSecond() {
    g_simSecondFlag.store(true);
    if (g_mainLoopsCountingSeconds.load() == 0) g_mainWindow.countStatusTick();
}

}  // namespace core
