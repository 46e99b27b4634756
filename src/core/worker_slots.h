#pragma once
// The worker-slot throttle that bounds the parallel tasks of the livery scan and of the
// add-on airport scan. The one thread that starts a scan's tasks waits for a free slot,
// counts the task in g_activeWorkers and starts it; each task releases its slot when it ends.
//
//   core::gf_waitForWorkerSlot();
//   ++core::g_activeWorkers;
//   std::jthread task([] { ...; core::gf_releaseWorkerSlot(); });
#include <atomic>
#include <cstdint>

namespace core {

// Scan tasks now running.
extern std::atomic<std::int32_t> g_activeWorkers;
// The limit: the hardware thread count, set by the start-up thread (a limit below 1 counts as 1).
extern std::atomic<std::int32_t> g_maxWorkers;

// Sets the limit and wakes the waiters.
void gf_setMaxWorkers(std::int32_t limit);

// Blocks (without polling) until fewer than the limit are running.
void gf_waitForWorkerSlot();

// Ends one task's slot and wakes the waiters.
void gf_releaseWorkerSlot();

// Threads now blocked in gf_waitForWorkerSlot (for diagnostics and tests).
std::int32_t gf_workerSlotWaiters();

}  // namespace core
