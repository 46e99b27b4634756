#pragma once
// Half-hour slots of the day (0 to 47) and of the week (336), all in UTC.
// "Now" is the traffic time: the time of the traffic data while the traffic is
// time-shifted and data has arrived, else the wall clock (core/clock.h).
#include <atomic>
#include <bit>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace core {

inline constexpr int kSlotsPerDay = 48;
inline constexpr int kSlotsPerWeek = 336;

// Weekday 1 (Monday) to 7 (Sunday), 0 when unknown, and half-hour slot 0 to 47.
// Passed as one 64-bit value with the weekday in the low half (packed()).
struct WeekSlot {
    std::uint32_t weekday = 0;
    std::uint32_t slot = 0;

    bool operator==(const WeekSlot&) const = default;

    std::uint64_t packed() const { return weekday | (std::uint64_t{slot} << 32); }
    static WeekSlot fromPacked(std::uint64_t value) {
        return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
    }
};

// True while a time shift is applied to the traffic (set by the time-shift command).
extern std::atomic<bool> g_timeShiftActive;
// Seconds since 1970 of the latest parsed live traffic record, 0 when there is none.
// Written by the traffic reader, cleared when the feed is reset.
extern std::atomic<double> g_feedDataTime;

// Seconds since 1970 of the traffic time, and whether it is the feed's data time.
struct TrafficTime {
    std::time_t seconds = 0;
    bool fromFeed = false;
};
TrafficTime gf_trafficTime();

// "<<< hh:mm:ss" of the feed's data time while the traffic is time-shifted, else "hh:mm:ss" of the wall clock.
std::string gf_logTimePrefix();

std::int32_t gf_halfHourSlotOf(std::time_t secondsSince1970);
std::int32_t gf_currentHalfHourSlot();
WeekSlot gf_currentWeekSlot();

// "Mon" 1 ... "Sun" 7; any other text logs "lf_decodeDay ?  {text}" and gives 0.
std::uint32_t lf_decodeDay(std::string_view dayText);

// "Monday" ... "Sunday" for 1 to 7, else "wrong day".
const std::string& gf_dayName(std::uint32_t weekday);

// Half-hours from the earlier to the later slot; symmetric. Monday counts as the day
// after Sunday only for a Monday/Sunday pair (Mon 00:00 and Sun 23:30 are 1 apart).
std::uint32_t gf_weekSlotDistance(WeekSlot a, WeekSlot b);

}  // namespace core
