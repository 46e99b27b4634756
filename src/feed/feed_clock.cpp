/*
 * Supplies the clock for the feed's pauses: the installed one, else a static one that waits on the
 * StopRequest itself.
 */
#include "feed/feed_clock.h"

namespace feed {

namespace {

class RealFeedClock final : public FeedClock {
public:
    void sleepFor(std::chrono::milliseconds duration, StopRequest& stop) override { stop.waitFor(duration); }
};

RealFeedClock g_realFeedClock;
std::atomic<FeedClock*> g_installedClock{nullptr};

}  // namespace

FeedClock& gf_feedClock() {
    FeedClock* clock = g_installedClock.load();
    return clock != nullptr ? *clock : g_realFeedClock;
}

// Only the pointer is kept, so the caller's clock must outlive its use.
void gf_setFeedClock(FeedClock* clock) { g_installedClock.store(clock); }

}  // namespace feed
