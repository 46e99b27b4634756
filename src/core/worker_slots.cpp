#include "core/worker_slots.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace core {

std::atomic<std::int32_t> g_activeWorkers{0};
std::atomic<std::int32_t> g_maxWorkers{1};

namespace {

// The counters stay atomics that tasks change without a lock; the mutex only orders a
// waiter's test against the wake-up of a release, so that no release is missed.
std::mutex g_slotMutex;
std::condition_variable g_slotFreed;
std::atomic<std::int32_t> g_waiters{0};

bool lf_slotFree() {
    return g_activeWorkers.load() < std::max<std::int32_t>(g_maxWorkers.load(), 1);
}

void lf_wakeWaiters() {
    { std::lock_guard lock(g_slotMutex); }
    g_slotFreed.notify_all();
}

}  // namespace

void gf_setMaxWorkers(std::int32_t limit) {
    g_maxWorkers.store(limit);
    lf_wakeWaiters();
}

void gf_waitForWorkerSlot() {
    if (lf_slotFree()) return;
    std::unique_lock lock(g_slotMutex);
    ++g_waiters;
    g_slotFreed.wait(lock, lf_slotFree);
    --g_waiters;
}

void gf_releaseWorkerSlot() {
    --g_activeWorkers;
    lf_wakeWaiters();
}

std::int32_t gf_workerSlotWaiters() { return g_waiters.load(); }

}  // namespace core
