/*
 * Exercises a throttle whose callers first wait for a free slot and then count themselves in
 * g_activeWorkers; a release counts them out and lets a waiter go on. Counter and limit are
 * global, so the fixture sets both around each test. Blocking is recognised by the number of
 * waiters, not by elapsed time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/worker_slots.h"

namespace {

// Runs each test on a clean throttle.
class WorkerSlots : public ::testing::Test {
protected:
    void SetUp() override {
        core::g_activeWorkers = 0;
        core::gf_setMaxWorkers(2);
    }
    void TearDown() override {
        core::g_activeWorkers = 0;
        core::gf_setMaxWorkers(1);
    }

    // Waits (yielding, with no clock) until the thread is blocked in the throttle.
    static void awaitBlockedWaiters(std::int32_t count) {
        while (core::gf_workerSlotWaiters() != count) std::this_thread::yield();
    }
};

TEST_F(WorkerSlots, FreeSlotReturnsAtOnce) {
    core::gf_waitForWorkerSlot();
    ++core::g_activeWorkers;
    core::gf_waitForWorkerSlot();
    EXPECT_EQ(core::gf_workerSlotWaiters(), 0);
}

TEST_F(WorkerSlots, LimitBelowOneCountsAsOne) {
    core::gf_setMaxWorkers(0);
    core::gf_waitForWorkerSlot();  // would never return if 0 were taken literally
    core::gf_setMaxWorkers(-3);
    core::gf_waitForWorkerSlot();
    SUCCEED();
}

TEST_F(WorkerSlots, FullThrottleWaitsUntilARelease) {
    core::g_activeWorkers = 2;
    std::atomic<bool> started{false};
    std::jthread starter([&] {
        core::gf_waitForWorkerSlot();
        started = true;
    });
    awaitBlockedWaiters(1);
    // The starter is known to be blocked by now, so reading false does not depend on timing.
    EXPECT_FALSE(started);
    core::gf_releaseWorkerSlot();
    starter.join();
    EXPECT_TRUE(started);
    // Waiting claims no slot: the release took the count from 2 to 1, and the woken starter did
    // not raise it.
    EXPECT_EQ(core::g_activeWorkers, 1);
}

TEST_F(WorkerSlots, RaisingTheLimitWakesAWaiter) {
    core::g_activeWorkers = 2;
    std::jthread starter([] { core::gf_waitForWorkerSlot(); });
    awaitBlockedWaiters(1);
    core::gf_setMaxWorkers(3);
    starter.join();
    EXPECT_EQ(core::gf_workerSlotWaiters(), 0);
}

TEST_F(WorkerSlots, NeverMoreThanTheLimitRun) {
    constexpr int kTasks = 64;
    std::atomic<int> running{0}, maxSeen{0}, done{0};
    std::vector<std::jthread> tasks;
    for (int i = 0; i < kTasks; ++i) {
        // Only this thread waits and counts up, so no other can take the slot between the two
        // steps.
        core::gf_waitForWorkerSlot();
        ++core::g_activeWorkers;
        tasks.emplace_back([&] {
            const int now = ++running;
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once the stored value is at least now.
            int seen = maxSeen;
            while (now > seen && !maxSeen.compare_exchange_weak(seen, now)) {
            }
            // Has to come before the release, or the next task could still count this one and see
            // 3 running.
            --running;
            ++done;
            core::gf_releaseWorkerSlot();
        });
    }
    tasks.clear();  // joins
    EXPECT_EQ(done, kTasks);
    EXPECT_LE(maxSeen, 2);
    EXPECT_EQ(core::g_activeWorkers, 0);
}

}  // namespace
