// The hand-over from the feed: due ticks, the delay-0 buffer and its drain.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "traffic/feed_handover.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

std::vector<std::int32_t> dueTicks(const std::vector<double>& times, std::int32_t tick, int delay_s) {
    std::vector<feed::LiveTrafficRecord> records;
    for (double t : times) records.push_back(gf_record({.time_s = t}));
    traffic::lf_stampDueTicks(records, tick, delay_s);
    std::vector<std::int32_t> due;
    for (const auto& r : records) due.push_back(r.dueTick);
    return due;
}

TEST(DueTicks, MedianTimeAndDelayPlaceEveryRecord) {
    struct Case {
        std::vector<double> times;
        std::int32_t tick;
        int delay_s;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        {{100.0, 101.0, 104.0}, 5000, 30, {7900, 8000, 8300}},
        {{104.0, 100.0, 101.0}, 5000, 30, {8300, 7900, 8000}},  // batch order kept, median sorted
        {{55.5}, 123, 12, {1323}},                              // its own time is the median
        {{10.0, 12.37}, 0, 0, {-230, 0}},                       // median index n/2: the later one
        {{10.0, 10.05, 9.95}, 0, 6, {600, 600, 600}},           // tenths truncated toward zero
        {{10.0, 10.19, 9.81}, 0, 6, {600, 610, 590}},
    };
    for (const Case& c : cases) EXPECT_EQ(dueTicks(c.times, c.tick, c.delay_s), c.expected);
}

TEST(DueTicks, ARecordWithoutUsableTimeNeitherPoisonsTheBatchNorOverflows) {
    struct Case {
        const char* name;
        std::vector<double> times;
        std::int32_t tick;
        int delay_s;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        // A null time reads as 0: it is due with the delay alone and the others keep their median.
        {"null among normal", {1717171717.0, 0.0}, 100, 6, {700, 700}},
        {"null among three", {1717171717.0, 0.0, 1717171718.0, 1717171719.0}, 0, 30, {2900, 3000, 3000, 3100}},
        {"no usable time", {0.0, -5.0}, 50, 12, {1250, 1250}},
        // Times 2.2e7 s apart: the offset is bounded, the sum stays in range.
        {"far apart", {1.0e6, 2.3e7}, 0, 0, {-360000, 0}},
        {"far apart, three", {1.0e6, 2.3e7, 2.3e7 + 1.0}, 0, 0, {-360000, 0, 100}},
        {"tick near the top", {100.0, 200.0}, 2147483000, 30, {2147476000, 2147483647}},
    };
    for (const Case& c : cases) EXPECT_EQ(dueTicks(c.times, c.tick, c.delay_s), c.expected) << c.name;
}

// The service's answers come every 2 s, some late (a slow service, a busy machine). A late
// answer's records are due when the feed's times say, on the clock of the answers that came on
// time: stamped by the tick they were handed at, a steady turn's records were due 1.5 s apart
// from their times and the aircraft chased them, 130 m ahead and behind. Late answers move the
// clock later by 1 % of the time between answers (3.5 s: 4 ticks), so that a lasting lateness is
// taken up slowly; an answer more than 5 s later starts it again (the service's time base changed).
class FeedClockHandOver : public TrafficTest {
protected:
    static constexpr double kEpoch_s = 1.7e9;

    // The due tick of a batch of one record of the time (after kEpoch_s; 0: none usable) handed
    // at the tick with the regular delay.
    std::int32_t dueOfBatch(std::int32_t atTick, double time_s) {
        tickTo(atTick);
        hand({gf_record({.time_s = time_s > 0.0 ? kEpoch_s + time_s : 0.0})}, 30);
        std::lock_guard lock(traffic::g_trafficBufferMutex);
        return traffic::g_handedBatches.empty() ? -1 : traffic::g_handedBatches.back().front().dueTick;
    }
};

TEST_F(FeedClockHandOver, ALateAnswersRecordsAreDueWhenTheFeedsTimesSay) {
    struct Batch {
        std::int32_t tick;
        double time_s;
        std::int32_t due;
    };
    struct Case {
        const char* name;
        std::vector<Batch> batches;
    };
    const std::vector<Case> cases = {
        {"on time, then 1.5 s late, then on time", {{1000, 100.0, 4000}, {1350, 102.0, 4204}, {1400, 104.0, 4400}}},
        {"more than 5 s late: the clock starts again", {{1000, 100.0, 4000}, {1800, 102.0, 4800}, {1950, 103.5, 4950}}},
        {"an earlier answer sets the clock", {{1000, 100.0, 4000}, {1100, 102.0, 4100}, {1450, 104.0, 4304}}},
        {"a record without a usable time leaves the clock", {{1000, 100.0, 4000}, {1200, 0.0, 4200}, {1350, 102.0, 4204}}},
        // A fuzzed answer's: in ticks it overflowed the clock.
        {"a record time no feed means leaves the clock", {{1000, 100.0, 4000}, {1200, 1e300, 4200}, {1350, 102.0, 4204}}},
    };
    for (const Case& c : cases) {
        traffic::gf_resetTrafficState();
        for (const Batch& b : c.batches) EXPECT_EQ(dueOfBatch(b.tick, b.time_s), b.due) << c.name << ", batch at tick " << b.tick;
    }
}

// Answers that all come 1 s later than the first, one every 2 s: the clock creeps 2 ticks an
// answer toward them, and from the 50th on their records are due by the tick they were handed at.
TEST_F(FeedClockHandOver, ALastingLatenessIsTakenUpSlowly) {
    EXPECT_EQ(dueOfBatch(1100, 101.0), 4100);
    for (int k = 1; k <= 60; ++k) {
        const std::int32_t handed = 1000 + 200 * k + 100;
        const std::int32_t expected = handed + 3000 - std::max(0, 100 - 2 * k);
        EXPECT_EQ(dueOfBatch(handed, 100.0 + 2.0 * k), expected) << "answer " << k;
    }
}

TEST_F(TrafficTest, TheFiveBufferedSnapshotsAreDueSixSecondsApart) {
    tickTo(400);
    // The first answer's five snapshots, handed together at one tick on the regular answers'
    // clock: the oldest 6 s on, the newest 30 s on, as a regular answer.
    const int delays[] = {6, 12, 18, 24, 30};
    for (int delay : delays) hand({gf_record({.hexId = 0x400000u + static_cast<std::uint32_t>(delay),
                                              .callsign = "KLM" + std::to_string(100 + delay)})},
                                  delay, delay == 6 ? traffic::BatchRoute::CreationBuffer : traffic::BatchRoute::Matching);
    // The oldest waits in the buffer; the others are matched on the next tick.
    ASSERT_EQ(traffic::g_trafficBuffer.size(), 1u);
    EXPECT_EQ(traffic::g_trafficBuffer[0].dueTick, 1000);
    tick();
    ASSERT_EQ(traffic::g_liveAircraft.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(traffic::g_liveAircraft[i].oldest().dueTick, 400 + 600 * (int(i) + 2));
}

TEST_F(TrafficTest, TheFeedsMarkNotTheDelaySendsABatchToTheBuffer) {
    hand({gf_record({.hexId = 1})}, 6, traffic::BatchRoute::CreationBuffer);
    hand({gf_record({.hexId = 2})}, 0, traffic::BatchRoute::Matching);
    std::lock_guard lock(traffic::g_trafficBufferMutex);
    ASSERT_EQ(traffic::g_trafficBuffer.size(), 1u);
    EXPECT_EQ(traffic::g_trafficBuffer[0].hexId, 1u);
    EXPECT_EQ(traffic::g_trafficBuffer[0].dueTick, 600);
    ASSERT_EQ(traffic::g_handedBatches.size(), 1u);
    EXPECT_EQ(traffic::g_handedBatches[0].at(0).hexId, 2u);
}

TEST_F(TrafficTest, BatchesHandedWhileNoFlightRunsAreMatchedWithoutPilingUp) {
    for (int batch = 0; batch < 3; ++batch)
        hand({gf_record({.time_s = 1000.0 + 10.0 * batch, .lon_deg = 4.70 + 0.0228 * batch})}, 30);  // 300 kt east
    traffic::gf_processSimEvents();  // the main loop's pass while the flight is paused
    EXPECT_TRUE(traffic::g_handedBatches.empty());
    ASSERT_EQ(traffic::g_liveAircraft.size(), 1u);
    EXPECT_EQ(traffic::g_liveAircraft[0].samples.size(), 3u);
    EXPECT_EQ(traffic::g_trafficTickCount.load(), 0) << "the traffic clock stands";
}

TEST_F(TrafficTest, TheFirstAnswersOldestSnapshotEntersOnlyAnEmptyBufferWhileBuffering) {
    hand({gf_record({.hexId = 1}), gf_record({.hexId = 2})},  0, traffic::BatchRoute::CreationBuffer);
    hand({gf_record({.hexId = 3})},  0, traffic::BatchRoute::CreationBuffer);  // the buffer is occupied: dropped
    {
        std::lock_guard lock(traffic::g_trafficBufferMutex);
        ASSERT_EQ(traffic::g_trafficBuffer.size(), 2u);
        EXPECT_EQ(traffic::g_trafficBuffer[0].hexId, 1u);
        traffic::g_trafficBuffer.clear();
    }
    traffic::gf_setTrafficBuffering(false);
    hand({gf_record({.hexId = 4})},  0, traffic::BatchRoute::CreationBuffer);
    EXPECT_TRUE(traffic::g_trafficBuffer.empty());
    std::vector<feed::LiveTrafficRecord> batch{gf_record({.hexId = 5})};
    traffic::gf_updateFromTrafficRecords(batch, 30, traffic::BatchRoute::Matching);
    EXPECT_TRUE(batch.empty()) << "the client's vector is emptied";
}

TEST_F(TrafficTest, TheBufferDrainsFromItsEndStartingAfterTwoHundredTicks) {
    std::vector<feed::LiveTrafficRecord> batch;
    for (std::uint32_t i = 1; i <= 3; ++i) batch.push_back(gf_record({.hexId = i, .callsign = "KLM10" + std::to_string(i)}));
    hand(batch,  0, traffic::BatchRoute::CreationBuffer);
    // The drain counter passes 200 on the 201st tick; 210 is the first multiple of ten above.
    tick(209);
    EXPECT_EQ(traffic::g_trafficBufferPending, 0u);
    tick();
    EXPECT_EQ(traffic::g_trafficBufferPending, 3u);
    tick();
    ASSERT_EQ(traffic::g_trafficBuffer.size(), 2u);
    EXPECT_EQ(traffic::g_trafficBuffer.back().hexId, 2u) << "taken from the end";
    EXPECT_EQ(traffic::g_trafficBufferPending, 2u);
    tick(2);
    EXPECT_TRUE(traffic::g_trafficBuffer.empty());
    EXPECT_EQ(traffic::g_trafficBufferPending, 0u);
    // Drained, the buffer takes the next batch.
    hand({gf_record({.hexId = 9})},  0, traffic::BatchRoute::CreationBuffer);
    EXPECT_EQ(traffic::g_trafficBuffer.size(), 1u);
}

TEST_F(TrafficTest, MoreThanOneHundredFiftyPendingAreTakenTwoPerTick) {
    struct Case {
        std::uint32_t size;
        std::uint32_t ticksToEmpty;
    };
    for (const Case c : {Case{150, 150}, Case{151, 76}}) {
        traffic::gf_resetTrafficState();
        traffic::gf_setTrafficBuffering(true);
        std::vector<feed::LiveTrafficRecord> batch;
        // Records of one aircraft: each is matched, none adds a second aircraft.
        for (std::uint32_t i = 0; i < c.size; ++i) batch.push_back(gf_record({.hexId = 7, .time_s = 1000.0 + i}));
        hand(batch,  0, traffic::BatchRoute::CreationBuffer);
        tick(210);
        ASSERT_EQ(traffic::g_trafficBufferPending, c.size);
        tick(c.ticksToEmpty - 1);
        EXPECT_EQ(traffic::g_trafficBufferPending, 1u) << c.size;
        tick();
        EXPECT_EQ(traffic::g_trafficBufferPending, 0u) << c.size;
    }
}

}  // namespace
}  // namespace traffictest
