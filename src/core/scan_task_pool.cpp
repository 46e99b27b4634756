#include "core/scan_task_pool.h"

#include <algorithm>

#include "core/worker_slots.h"

namespace core {

namespace {

// Gives the thread's worker slot back however the thread ends.
class WorkerSlotRelease {
public:
    WorkerSlotRelease() = default;
    ~WorkerSlotRelease() { gf_releaseWorkerSlot(); }
    WorkerSlotRelease(const WorkerSlotRelease&) = delete;
    WorkerSlotRelease& operator=(const WorkerSlotRelease&) = delete;
};

}  // namespace

ScanTaskPool::ScanTaskPool(std::int32_t maxThreads) {
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(1, maxThreads));
    threads_.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            gf_waitForWorkerSlot();
            g_activeWorkers.fetch_add(1);
            try {
                threads_.emplace_back([this](std::stop_token stop) { run(stop); });
            } catch (...) {
                gf_releaseWorkerSlot();
                throw;
            }
        }
    } catch (...) {
        stopAndJoin();
        throw;
    }
}

ScanTaskPool::~ScanTaskPool() { stopAndJoin(); }

void ScanTaskPool::stopAndJoin() {
    {
        std::lock_guard lock(mutex_);
        for (std::jthread& thread : threads_) thread.request_stop();
    }
    queued_.notify_all();
    threads_.clear();  // joins
}

void ScanTaskPool::enqueue(std::function<void()> job) {
    bool wakeIdle = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // A busy thread takes the task when it looks at the queue again: only an idle one
        // needs waking, which spares a system call per task while all are busy.
        wakeIdle = idleThreads_ > 0;
    }
    if (wakeIdle) queued_.notify_one();
}

void ScanTaskPool::run(std::stop_token stop) {
    WorkerSlotRelease slot;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ++idleThreads_;
            // A stop ends the thread only once the queue is empty: no queued task is lost.
            queued_.wait(lock, [&] { return !queue_.empty() || stop.stop_requested(); });
            --idleThreads_;
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();  // its exception goes to its future
    }
}

}  // namespace core
