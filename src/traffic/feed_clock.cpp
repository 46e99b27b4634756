#include "traffic/feed_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "traffic/feed_handover.h"

namespace traffic {

namespace {

constexpr std::int64_t kLateAnswer_ticks = static_cast<std::int64_t>(kLateAnswer_s * 100.0);

// How many ticks later than the feed's clock the batch came, after the clock crept toward it;
// the clock set anew where the batch is on time or earlier, or beyond a late answer (then 0).
std::int64_t lf_lateness_ticks(FeedClock& clock, std::int32_t tick, std::int64_t timeZeroDueTick) {
    const std::int64_t sinceLast = std::max<std::int64_t>(0, std::int64_t{tick} - clock.lastAnswerTick);
    clock.lastAnswerTick = tick;
    const std::int64_t late = clock.timeZeroDueTick ? timeZeroDueTick - *clock.timeZeroDueTick : 0;
    if (!clock.timeZeroDueTick || late <= 0 || late > kLateAnswer_ticks) {
        clock.timeZeroDueTick = timeZeroDueTick;
        return 0;
    }
    const auto creep = std::min(late, static_cast<std::int64_t>(std::llround(kClockCreep * static_cast<double>(sinceLast))));
    *clock.timeZeroDueTick += creep;
    return late - creep;
}

// A record time no feed means (beyond some 30,000 years either side of 1970; a fuzzed answer's
// 1e300) sets no clock: in ticks it does not fit, and the batch keeps the due ticks its hand-over
// gave it.
bool lf_isClockableRecordTime(double recordTime_s) {
    constexpr double kFarthestRecordTime_s = 1e12;
    return std::isfinite(recordTime_s) && std::fabs(recordTime_s) <= kFarthestRecordTime_s;
}

}  // namespace

void lf_stampOnFeedClock(std::vector<feed::LiveTrafficRecord>& records, std::int32_t tick, int delay_s,
                         FeedClock& clock) {
    lf_stampDueTicks(records, tick, delay_s);
    const std::optional<double> median_s = lf_medianRecordTime_s(records);
    if (!median_s || !lf_isClockableRecordTime(*median_s)) return;
    const std::int64_t timeZeroDueTick =
        std::int64_t{tick} + 100 * std::int64_t{delay_s} - std::llround(100.0 * *median_s);
    const std::int64_t late = lf_lateness_ticks(clock, tick, timeZeroDueTick);
    if (late == 0) return;
    for (auto& record : records)
        record.dueTick = static_cast<std::int32_t>(std::max<std::int64_t>(
            std::int64_t{record.dueTick} - late, std::numeric_limits<std::int32_t>::min()));
}

}  // namespace traffic
