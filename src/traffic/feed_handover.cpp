#include "traffic/feed_handover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/week_slot.h"
#include "feed/rt_client.h"
#include "traffic/feed_clock.h"
#include "traffic/record_matching.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

// A record time the due tick can rest on: a finite second after 1970. A null or missing time
// reads as 0 and must not become the median nor push its record billions of ticks away.
bool lf_isUsableTime(double time_s) { return std::isfinite(time_s) && time_s > 0.0; }

}  // namespace

std::optional<double> lf_medianRecordTime_s(const std::vector<feed::LiveTrafficRecord>& records) {
    std::vector<double> times;
    times.reserve(records.size());
    for (const auto& record : records)
        if (lf_isUsableTime(record.recordTime_s)) times.push_back(record.recordTime_s);
    std::sort(times.begin(), times.end());
    return times.empty() ? std::nullopt : std::optional<double>(times[times.size() / 2]);
}

void lf_stampDueTicks(std::vector<feed::LiveTrafficRecord>& records, std::int32_t tick, int delay_s) {
    if (records.empty()) return;
    const std::optional<double> median_s = lf_medianRecordTime_s(records);
    for (auto& record : records) {
        double offset_s = 0.0;
        if (median_s && lf_isUsableTime(record.recordTime_s))
            offset_s = std::clamp(record.recordTime_s - *median_s, -kMaxDueOffset_s, kMaxDueOffset_s);
        const auto tenths = static_cast<std::int64_t>(std::trunc(10.0 * offset_s));
        const std::int64_t due = std::int64_t{tick} + 100 * std::int64_t{delay_s} + 10 * tenths;
        record.dueTick = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            due, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
}

void gf_updateFromTrafficRecords(std::vector<feed::LiveTrafficRecord>& records, int delay_s, BatchRoute route) {
    if (records.empty()) {
        feed::g_rtTrafficClient.feedTime_s.store(0.0);
        core::g_feedDataTime.store(0.0);
        return;
    }
    std::lock_guard lock(g_trafficBufferMutex);
    lf_stampOnFeedClock(records, g_trafficTickCount.load(), delay_s, g_feedClock);
    if (route == BatchRoute::Matching) {
        g_handedBatches.push_back(std::exchange(records, {}));
        return;
    }
    if (g_trafficBuffering && g_trafficBuffer.empty()) g_trafficBuffer = std::move(records);
    records.clear();
}

void lf_matchHandedBatches() {
    std::vector<std::vector<feed::LiveTrafficRecord>> batches;
    {
        std::lock_guard lock(g_trafficBufferMutex);
        if (g_handedBatches.empty()) return;
        batches.swap(g_handedBatches);
    }
    for (const auto& batch : batches)
        for (const auto& record : batch) lf_matchTrafficRecord(record);
}

void lf_drainTrafficBuffer() {
    // Taken out under the buffer's lock, matched after it: the reader never waits for a match.
    // Made only when taken: most ticks take none, and a record is some ten strings to build.
    std::optional<feed::LiveTrafficRecord> taken[2];
    int count = 0;
    {
        std::lock_guard lock(g_trafficBufferMutex);
        ++g_trafficDrainCounter;
        if (g_trafficBufferPending > 0) {
            const int wanted = g_trafficBufferFast ? 2 : 1;
            while (count < wanted && g_trafficBufferPending > 0 && !g_trafficBuffer.empty()) {
                taken[count++] = std::move(g_trafficBuffer.back());
                g_trafficBuffer.pop_back();
                --g_trafficBufferPending;
            }
        } else if (g_trafficDrainCounter > 200 && g_trafficDrainCounter % 10 == 0 && !g_trafficBuffer.empty()) {
            g_trafficBufferPending = g_trafficBuffer.size();
            g_trafficBufferFast = g_trafficBuffer.size() > 150;
            g_trafficDrainCounter = 0;
        }
    }
    for (int i = 0; i < count; ++i) lf_matchTrafficRecord(*taken[i]);
}

}  // namespace traffic
