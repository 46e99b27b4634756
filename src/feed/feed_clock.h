#pragma once
// The feed's waits: every pause of the readers and of the login goes through the feed
// clock and ends early when the client's stop is requested. Tests install a clock of
// their own that returns at once, so reader loops run without sleeping.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace feed {

// A client's stop request: a flag that also wakes a wait in progress.
class StopRequest {
public:
    void request() {
        {
            std::lock_guard lock(mutex_);
            flag_.store(true);
        }
        wake_.notify_all();
    }
    void clear() { flag_.store(false); }
    bool isSet() const { return flag_.load(); }
    // For the HTTP client: a request in progress is cancelled when the flag is set.
    const std::atomic<bool>* flag() const { return &flag_; }

    // Waits up to `duration`; returns early when the stop is requested.
    void waitFor(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, duration, [this] { return flag_.load(); });
    }

private:
    std::atomic<bool> flag_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

class FeedClock {
public:
    virtual ~FeedClock() = default;
    // Pauses up to `duration`, less when `stop` is requested.
    virtual void sleepFor(std::chrono::milliseconds duration, StopRequest& stop) = 0;
};

// The clock in use: the real one unless a test installed its own.
FeedClock& gf_feedClock();
// nullptr puts the real clock back.
void gf_setFeedClock(FeedClock* clock);

}  // namespace feed
