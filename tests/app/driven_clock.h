#pragma once
// A steady clock that tests drive: a sleep records its length and moves the
// clock to its deadline at once, then calls the test's hook.
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "app/run_clock.h"

namespace testsupport {

class DrivenClock final : public core::RunClock {
public:
    using Duration = std::chrono::steady_clock::duration;

    SteadyTime steadyNow() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepUntil(SteadyTime deadline) override {
        Duration elapsed;
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(deadline - now_);
            if (deadline > now_) now_ = deadline;
            elapsed = now_ - start_;
        }
        if (onSleep) onSleep(elapsed);
    }
    void advance(Duration d) {
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    std::vector<Duration> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    Duration elapsed() const {
        std::lock_guard lock(mutex_);
        return now_ - start_;
    }

    // Called after each sleep with the time driven so far.
    std::function<void(Duration elapsed)> onSleep;

private:
    mutable std::mutex mutex_;
    SteadyTime start_{std::chrono::hours(1000)};
    SteadyTime now_{start_};
    std::vector<Duration> sleeps_;
};

}  // namespace testsupport
