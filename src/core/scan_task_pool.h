#pragma once
// The worker threads of a parallel scan (the livery folder walk, the add-on airport scan).
// Each thread holds one worker slot of the throttle (core/worker_slots.h) for its life and
// runs the scan's tasks one after another, so that a task costs a queue hand-over instead of
// a thread start. The maxThreads threads are started (by the thread that makes the pool,
// which waits for their slots) with the pool and joined when it goes. Tasks may queue
// further tasks, also while the pool goes: these still run before the threads end.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

namespace core {

class ScanTaskPool {
public:
    explicit ScanTaskPool(std::int32_t maxThreads);
    // Runs what is queued to its end, then stops and joins the threads.
    ~ScanTaskPool();
    ScanTaskPool(const ScanTaskPool&) = delete;
    ScanTaskPool& operator=(const ScanTaskPool&) = delete;

    // Queues the task (from any thread); its future gives the task's result or exception.
    template <typename Task>
    std::future<std::invoke_result_t<Task&>> submit(Task task) {
        using Result = std::invoke_result_t<Task&>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        enqueue([packaged] { (*packaged)(); });
        return result;
    }

    std::size_t threadCount() const { return threads_.size(); }

private:
    void enqueue(std::function<void()> job);
    void run(std::stop_token stop);
    void stopAndJoin();

    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::function<void()>> queue_;
    std::size_t idleThreads_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace core
