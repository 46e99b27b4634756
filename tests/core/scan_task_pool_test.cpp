// The worker threads of a scan: tasks that queue further tasks, and the pool going
// while they still run.
#include "core/scan_task_pool.h"

#include <atomic>
#include <string>
#include <functional>

#include <gtest/gtest.h>

#include "core/worker_slots.h"

namespace core {
namespace {

TEST(ScanTaskPool, TasksQueuedByTasksAllRunBeforeThePoolGoes) {
    core::gf_setMaxWorkers(3);
    std::atomic<int> ran{0};
    std::function<void(int)> spread;  // outlives the pool, whose tasks call it
    {
        ScanTaskPool pool(3);
        // A tree of tasks, each queueing two more down to the fifth level: 63 in all. Nothing
        // waits for their futures, so most are still queued when the pool goes.
        spread = [&](int level) {
            pool.submit([&, level] {
                ++ran;
                if (level < 5) {
                    spread(level + 1);
                    spread(level + 1);
                }
            });
        };
        spread(0);
        EXPECT_EQ(core::g_activeWorkers.load(), 3);
    }
    EXPECT_EQ(ran.load(), 63);
    EXPECT_EQ(core::g_activeWorkers.load(), 0);
}

TEST(ScanTaskPool, ATaskExceptionReachesItsFuture) {
    core::gf_setMaxWorkers(2);
    ScanTaskPool pool(2);
    auto failing = pool.submit([]() -> int { throw std::runtime_error("broken"); });
    auto fine = pool.submit([] { return std::string("listed"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(fine.get(), "listed");
}

}  // namespace
}  // namespace core
