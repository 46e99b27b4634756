/*
 * Defines the run's shared flags and thread counter at their idle values, and publishes the
 * current week slot as one packed atomic value.
 */
#include "core/run_flags.h"

#include "core/week_slot.h"

namespace core {

std::atomic<std::int32_t> g_runningThreads{0};
std::atomic<bool> g_exitRequested{false};
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_simSecondFlag{false};
std::atomic<bool> g_flightRunning{false};
std::atomic<bool> g_readerStopped{false};
std::atomic<std::uint64_t> g_currentWeekSlot{0};

void gf_refreshCurrentWeekSlot() { g_currentWeekSlot.store(gf_currentWeekSlot().packed()); }

}  // namespace core
