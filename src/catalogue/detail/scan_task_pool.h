#pragma once
// The worker threads of one folder walk. Each thread holds one worker slot of the throttle
// (core/worker_slots.h) for its life and runs the walk's folder tasks one after another, so
// that a task costs a queue hand-over instead of a thread start. The maxThreads threads are
// started (by the thread that makes the pool, which waits for their slots) with the pool and
// joined when it goes. Tasks may queue further tasks, also while the pool goes: these still
// run before the threads end.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "catalogue/detail/folder_walk.h"

namespace catalogue::detail {

class ScanTaskPool {
public:
    using Result = FolderFindings;

    explicit ScanTaskPool(std::int32_t maxThreads);
    // Runs what is queued to its end, then stops and joins the threads.
    ~ScanTaskPool();
    ScanTaskPool(const ScanTaskPool&) = delete;
    ScanTaskPool& operator=(const ScanTaskPool&) = delete;

    // Queues the task (from any thread); its future gives the folder's findings or the
    // task's exception.
    std::future<Result> submit(std::function<Result()> task);

private:
    void run(std::stop_token stop);
    void stopAndJoin();

    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::packaged_task<Result()>> queue_;
    std::size_t idleThreads_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace catalogue::detail
