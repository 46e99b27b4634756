/*
 * Derives half-hour slots and weekdays by cutting fixed columns out of the text gf_timeText
 * builds, so its layout must hold: day name first, hours at 11, minutes at 14. Questions about the
 * present start at gf_trafficTime, which chooses between feed time and wall clock from two shared
 * atomics. Comparing two slots is plain arithmetic and reads no clock.
 */
#include "core/week_slot.h"

#include <charconv>
#include <map>

#include "core/clock.h"
#include "core/log.h"
#include "core/time_text.h"

namespace core {

std::atomic<bool> g_timeShiftActive{false};
std::atomic<double> g_feedDataTime{0.0};

namespace {

int lf_twoDigits(std::string_view text) {
    int value = 0;
    // On text without leading digits from_chars leaves value untouched, so the result is 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Slot of a time text: hours at 11-12, minutes at 14-15.
std::int32_t lf_slotOfTimeText(std::string_view text) {
    const int hours = lf_twoDigits(text.substr(11, 2));
    const int minutes = lf_twoDigits(text.substr(14, 2));
    // 13:45 gives 13 * 2 + 1 = 27; 23:30 gives the last slot, 47.
    return hours * 2 + (minutes >= 30 ? 1 : 0);
}

}  // namespace

TrafficTime gf_trafficTime() {
    if (g_timeShiftActive.load(std::memory_order_relaxed)) {
        // The cast drops the fraction, so a feed time below one second also counts as no data and
        // the wall clock is used.
        const auto feedSeconds = static_cast<std::time_t>(g_feedDataTime.load(std::memory_order_relaxed));
        if (feedSeconds != 0) return {feedSeconds, true};
    }
    return {gf_wallClockSeconds(), false};
}

std::string gf_logTimePrefix() {
    const TrafficTime now = gf_trafficTime();
    const std::string hms = gf_timeText(now.seconds).substr(11, 8);
    return now.fromFeed ? "<<< " + hms : hms;
}

std::int32_t gf_halfHourSlotOf(std::time_t secondsSince1970) {
    return lf_slotOfTimeText(gf_timeText(secondsSince1970));
}

std::int32_t gf_currentHalfHourSlot() { return gf_halfHourSlotOf(gf_trafficTime().seconds); }

WeekSlot gf_currentWeekSlot() {
    // One reading of the time for both halves, so that a slot never pairs with the wrong day.
    const std::string text = gf_timeText(gf_trafficTime().seconds);
    return {lf_decodeDay(std::string_view(text).substr(0, 3)), static_cast<std::uint32_t>(lf_slotOfTimeText(text))};
}

std::uint32_t lf_decodeDay(std::string_view dayText) {
    static constexpr std::string_view kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (std::uint32_t i = 0; i < std::size(kDays); ++i) {
        if (kDays[i] == dayText) return i + 1;
    }
    g_logger.logf("lf_decodeDay ?  {}", dayText);
    return 0;
}

// Both results are function statics, so the returned reference stays valid after the call.
const std::string& gf_dayName(std::uint32_t weekday) {
    static const std::map<std::uint32_t, std::string> kNames = {
        {1, "Monday"}, {2, "Tuesday"}, {3, "Wednesday"}, {4, "Thursday"},
        {5, "Friday"}, {6, "Saturday"}, {7, "Sunday"}};
    static const std::string kWrongDay = "wrong day";
    const auto it = kNames.find(weekday);
    return it == kNames.end() ? kWrongDay : it->second;
}

std::uint32_t gf_weekSlotDistance(WeekSlot a, WeekSlot b) {
    constexpr std::uint32_t kMonday = 1, kSunday = 7;
    const bool mondayAfterSunday = a.weekday == kMonday && b.weekday == kSunday;
    const bool sundayBeforeMonday = a.weekday == kSunday && b.weekday == kMonday;
    bool swap;
    if (mondayAfterSunday) {
        swap = false;
    } else if (sundayBeforeMonday) {
        swap = true;
    } else {
        // Puts the later slot in a, which keeps the difference below from going negative.
        swap = !(a.weekday > b.weekday || (a.weekday == b.weekday && a.slot >= b.slot));
    }
    if (swap) std::swap(a, b);
    // Signed arithmetic: the later day may have the smaller slot.
    std::int64_t distance = (std::int64_t{a.weekday} - b.weekday) * kSlotsPerDay + std::int64_t{a.slot} - b.slot;
    // Monday slot 0 against Sunday slot 47: (1 - 7) * 48 + 0 - 47 = -335, and adding 336 gives 1.
    if (a.weekday == kMonday && b.weekday == kSunday) distance += kSlotsPerWeek;
    return static_cast<std::uint32_t>(distance);
}

}  // namespace core
