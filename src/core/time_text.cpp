/*
 * Formats a UTC time as one text of fixed layout and cuts the clock and date texts out of it by
 * position, so a change to that layout shifts those cuts. The hours text does not depend on it.
 */
#include "core/time_text.h"

#include <cmath>

#include <fmt/format.h>

#include "core/clock.h"
#include "platform/os/calendar.h"

namespace core {

std::string gf_timeText(std::time_t secondsSince1970) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = platform::gf_utcCalendar(secondsSince1970);
    // tm_wday and tm_mon count from 0 and index the tables directly; tm_year counts from 1900.
    return fmt::format("{} {} {:2} {:02}:{:02}:{:02} {}", kDays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

std::string gf_nowText() { return gf_timeText(gf_wallClockSeconds()).substr(11, 8); }

std::string gf_dateText() {
    const std::string text = gf_timeText(gf_wallClockSeconds());
    return text.substr(4, 6) + ", " + text.substr(20, 4);
}

std::string gf_hoursText(float hours) {
    if (std::trunc(hours) == hours) return fmt::format("{:.0f}", hours);
    // Wholeness is tested before rounding, so 1.96 gives "2.0" and not "2".
    return fmt::format("{:.1F}", hours);
}

std::string gf_plainDateStamp() {
    const std::string text = gf_timeText(gf_wallClockSeconds());
    std::string month = text.substr(4, 3);
    for (char& c : month) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return month + text.substr(8, 2) + text.substr(20, 4);
}

}  // namespace core
