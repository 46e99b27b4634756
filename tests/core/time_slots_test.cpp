/*
 * Checks how points in time become texts, half-hour slots and week slots, and how far apart two
 * week slots are. A fixed wall clock stands in for the system clock while it is in scope, so
 * functions that take no time argument give known results. Traffic time can come from the feed
 * instead, which two global variables control; tests that depend on them reset them on leaving.
 * Expected texts are in UTC, so they do not depend on the machine's time zone.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/clock.h"
#include "core/time_text.h"
#include "core/week_slot.h"
#include "support/log_capture.h"

namespace {

using core::WeekSlot;

// 2026-12-12 is a Saturday.
constexpr std::time_t kSat20261212_000000 = 1797033600;
constexpr std::time_t kHour = 3600, kMinute = 60, kDay = 86400;

// Keeps the time shift and the feed's data time of one test from leaking into the next.
struct TimeShiftReset {
    // Doing this in a destructor covers a test that ends early as well.
    ~TimeShiftReset() {
        core::g_timeShiftActive = false;
        core::g_feedDataTime = 0.0;
    }
};

TEST(TimeText, HasTheAsctimeFormWithBlankPaddedDay) {
    // Second 0 has to print as midnight, which holds only without a local time offset.
    EXPECT_EQ(core::gf_timeText(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(core::gf_timeText(kSat20261212_000000 + 9 * kHour + 3 * kMinute + 7), "Sat Dec 12 09:03:07 2026");
    EXPECT_EQ(core::gf_timeText(kSat20261212_000000 - 7 * kDay), "Sat Dec  5 00:00:00 2026");
}

TEST(TimeText, DateNowAndStampTextsFollowTheClock) {
    struct Case {
        std::time_t now;
        const char* nowText;
        const char* dateText;
        const char* stamp;
    };
    // The stamp keeps the blank that pads a one-digit day, so "DEC 52026" is the 5th of December
    // 2026. Its length is thus the same for every day of the month.
    const Case cases[] = {
        {kSat20261212_000000 + 23 * kHour + 59 * kMinute + 59, "23:59:59", "Dec 12, 2026", "DEC122026"},
        {kSat20261212_000000 - 7 * kDay + 5, "00:00:05", "Dec  5, 2026", "DEC 52026"},
        {0, "00:00:00", "Jan  1, 1970", "JAN 11970"},
    };
    core::FixedWallClock clock(0);
    for (const Case& c : cases) {
        // The one clock object is moved from case to case; the three functions below read the time
        // from it.
        clock.set(c.now);
        EXPECT_EQ(core::gf_nowText(), c.nowText) << c.now;
        EXPECT_EQ(core::gf_dateText(), c.dateText) << c.now;
        EXPECT_EQ(core::gf_plainDateStamp(), c.stamp) << c.now;
    }
}

TEST(TimeText, HoursTextDropsAZeroFraction) {
    EXPECT_EQ(core::gf_hoursText(2.0f), "2");
    EXPECT_EQ(core::gf_hoursText(1.5f), "1.5");
    EXPECT_EQ(core::gf_hoursText(0.0f), "0");
    // 0.25 is held exactly in binary, so it lies midway between 0.2 and 0.3, and the tie goes to
    // the even digit.
    EXPECT_EQ(core::gf_hoursText(0.25f), "0.2");  // one decimal, as printed
}

TEST(HalfHourSlot, OfGivenTimes) {
    struct Case {
        std::time_t sinceMidnight;
        std::int32_t slot;
    };
    // A slot is the number of whole half hours since midnight, from 0 to 47. 12:45 is 765 minutes,
    // and 765 / 30 cut to a whole number is 25.
    const Case cases[] = {
        {0, 0},
        {29 * kMinute + 59, 0},
        {30 * kMinute, 1},
        {kHour, 2},
        {12 * kHour + 45 * kMinute, 25},
        {23 * kHour + 29 * kMinute + 59, 46},
        {23 * kHour + 30 * kMinute, 47},
        {23 * kHour + 59 * kMinute + 59, 47},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::gf_halfHourSlotOf(kSat20261212_000000 + c.sinceMidnight), c.slot) << c.sinceMidnight;
    }
}

TEST(WeekSlotTest, OfTheWallClockOnEveryWeekday) {
    TimeShiftReset reset;
    core::FixedWallClock clock(0);
    // Monday 2026-12-07 ... Sunday 2026-12-13, each at 10:30.
    for (std::uint32_t weekday = 1; weekday <= 7; ++weekday) {
        // Five days before the Saturday is Monday, weekday 1. 10:30 is 21 half hours after
        // midnight, hence slot 21 on each day.
        clock.set(kSat20261212_000000 - 5 * kDay + (weekday - 1) * kDay + 10 * kHour + 30 * kMinute);
        EXPECT_EQ(core::gf_currentWeekSlot(), (WeekSlot{weekday, 21})) << weekday;
        EXPECT_EQ(core::gf_currentHalfHourSlot(), 21);
    }
}

TEST(WeekSlotTest, PacksWeekdayIntoTheLowHalf) {
    const WeekSlot slot{3, 47};
    // The slot sits in the upper 32 bits. The ull suffix matters, because shifting a 32-bit int by
    // 32 is undefined.
    EXPECT_EQ(slot.packed(), 3u + (47ull << 32));
    EXPECT_EQ(WeekSlot::fromPacked(slot.packed()), slot);
}

// Walks through the conditions in turn: the feed's time counts only when the shift is active and
// the data time is at least one whole second. In the other cases tried here the fixed clock
// decides.
TEST(TrafficTime, FeedTimeOnlyWhileShiftedAndDataArrived) {
    TimeShiftReset reset;
    core::FixedWallClock clock(kSat20261212_000000 + 10 * kHour);  // Saturday 10:00
    // The fraction of 0.75 seconds must be cut, not rounded, for the log to show 22:15:00.
    const double feedTime = kSat20261212_000000 - 3 * kDay + 22 * kHour + 15 * kMinute + 0.75;  // Wednesday 22:15:00

    EXPECT_EQ(core::gf_logTimePrefix(), "10:00:00");
    core::g_feedDataTime = feedTime;
    EXPECT_EQ(core::gf_logTimePrefix(), "10:00:00") << "no shift: the wall clock";

    core::g_timeShiftActive = true;
    core::g_feedDataTime = 0.0;
    EXPECT_EQ(core::gf_logTimePrefix(), "10:00:00") << "shift without data: the wall clock";
    // Week slots follow the same choice of clock as the log: Saturday 10:00 is weekday 6, slot 20.
    EXPECT_EQ(core::gf_currentWeekSlot(), (WeekSlot{6, 20}));

    core::g_feedDataTime = 0.9;  // cut to whole seconds it is still 0
    EXPECT_EQ(core::gf_logTimePrefix(), "10:00:00");

    core::g_feedDataTime = feedTime;
    // The "<<< " in front marks a time taken from the feed, so it can be told from wall clock time
    // in the log.
    EXPECT_EQ(core::gf_logTimePrefix(), "<<< 22:15:00");
    EXPECT_EQ(core::gf_currentHalfHourSlot(), 44);
    EXPECT_EQ(core::gf_currentWeekSlot(), (WeekSlot{3, 44}));
}

TEST(DayNames, DecodeAndName) {
    const char* names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Weekdays count from 1 for Monday, hence the d - 1 into the arrays. 0 is left free to mean an
    // unknown day.
    for (std::uint32_t d = 1; d <= 7; ++d) {
        EXPECT_EQ(core::lf_decodeDay(days[d - 1]), d);
        EXPECT_EQ(core::gf_dayName(d), names[d - 1]);
    }
    EXPECT_EQ(core::lf_decodeDay("mon"), 0u);
    EXPECT_EQ(core::lf_decodeDay("Mo"), 0u);
    EXPECT_EQ(core::lf_decodeDay(""), 0u);
    EXPECT_EQ(core::gf_dayName(0), "wrong day");
    EXPECT_EQ(core::gf_dayName(8), "wrong day");
}

TEST(WeekSlotDistance, TableAndSymmetry) {
    struct Case {
        WeekSlot a, b;
        std::uint32_t distance;
    };
    // The distance is counted in half hours, 48 to a day: from Monday slot 4 to Tuesday slot 10 is
    // 48 + 6 = 54. For Monday with Sunday, Monday is taken as day 8, so Monday 47 and Sunday 0 are
    // 48 + 47 = 95 apart. Sunday and Tuesday get no such turn and stay 5 * 48 = 240 apart,
    // although going round the week would be 96.
    const Case cases[] = {
        {{2, 10}, {1, 4}, 54},
        {{1, 0}, {7, 47}, 1},      // Sunday 23:30 to the next Monday 00:00
        {{1, 20}, {7, 20}, 48},    // Monday counts as the day after Sunday
        {{1, 47}, {7, 0}, 95},
        {{3, 5}, {3, 5}, 0},
        {{3, 6}, {3, 5}, 1},
        {{7, 47}, {6, 0}, 95},
        {{7, 0}, {2, 0}, 240},     // only the Monday/Sunday pair wraps
        {{2, 0}, {7, 47}, 287},
        {{6, 47}, {1, 0}, 287},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::gf_weekSlotDistance(c.a, c.b), c.distance) << c.a.weekday << "/" << c.a.slot << " "
                                                                   << c.b.weekday << "/" << c.b.slot;
        EXPECT_EQ(core::gf_weekSlotDistance(c.b, c.a), c.distance) << "swapped";
    }
    // Symmetric and below a week for every pair of valid week slots.
    for (std::uint32_t da = 1; da <= 7; ++da)
        for (std::uint32_t db = 1; db <= 7; ++db)
            for (std::uint32_t sa = 0; sa < 48; sa += 7)
                for (std::uint32_t sb = 0; sb < 48; sb += 5) {
                    // The loop steps of 7 and 5 take samples of the day's slots, up to 42 and 45.
                    const auto d = core::gf_weekSlotDistance({da, sa}, {db, sb});
                    ASSERT_EQ(d, core::gf_weekSlotDistance({db, sb}, {da, sa}));
                    // 336 is 7 * 48, the half hours in a week.
                    ASSERT_LT(d, 336u);
                }
}

TEST(WallClock, FixedClockAdvancesAndReleases) {
    {
        // The inner block ends this object's life, and with it the fixed time, before the last
        // check.
        core::FixedWallClock clock(kSat20261212_000000);
        EXPECT_EQ(core::gf_wallClockSeconds(), kSat20261212_000000);
        // 31 minutes past midnight falls in the second half hour, slot 1.
        clock.advance(std::chrono::minutes(31));
        EXPECT_EQ(core::gf_currentHalfHourSlot(), 1);
    }
    EXPECT_GT(core::gf_wallClockSeconds(), kSat20261212_000000 - 400 * kDay) << "back on the system clock";
}

}  // namespace

namespace {

TEST(DayNames, UnknownDayIsLogged) {
    testsupport::LogCapture log;
    EXPECT_EQ(core::lf_decodeDay("mon"), 0u);
    // The whole captured text is compared, so the call must log this one line and nothing else.
    EXPECT_EQ(log.text(), "lf_decodeDay ?  mon\n");
}

}  // namespace
