#include "catalogue/detail/scan_task_pool.h"

#include <algorithm>

#include "core/worker_slots.h"

namespace catalogue::detail {

namespace {

// Gives the thread's worker slot back however the thread ends.
class WorkerSlotRelease {
public:
    WorkerSlotRelease() = default;
    ~WorkerSlotRelease() { core::gf_releaseWorkerSlot(); }
    WorkerSlotRelease(const WorkerSlotRelease&) = delete;
    WorkerSlotRelease& operator=(const WorkerSlotRelease&) = delete;
};

}  // namespace

ScanTaskPool::ScanTaskPool(std::int32_t maxThreads) {
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(1, maxThreads));
    threads_.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            core::gf_waitForWorkerSlot();
            core::g_activeWorkers.fetch_add(1);
            try {
                threads_.emplace_back([this](std::stop_token stop) { run(stop); });
            } catch (...) {
                core::gf_releaseWorkerSlot();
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

std::future<ScanTaskPool::Result> ScanTaskPool::submit(std::function<Result()> task) {
    std::packaged_task<Result()> packaged(std::move(task));
    std::future<Result> result = packaged.get_future();
    bool wakeIdle = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(packaged));
        // A busy thread takes the task when it looks at the queue again: only an idle one
        // needs waking, which spares a system call per task while all are busy.
        wakeIdle = idleThreads_ > 0;
    }
    if (wakeIdle) queued_.notify_one();
    return result;
}

void ScanTaskPool::run(std::stop_token stop) {
    WorkerSlotRelease slot;
    for (;;) {
        std::packaged_task<Result()> task;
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

}  // namespace catalogue::detail
