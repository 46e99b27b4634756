/*
 * Ties a live aircraft to a pair of callsigns by scanning the stands' options. The week slot
 * becomes a window of half hours, tested against an option's hours as a bit mask, and the scan
 * stops at the first fit. Only the aircraft's couple texts are written; the stand lookup serves
 * the log line alone.
 */
#include "traffic/coupled_search.h"

#include <algorithm>
#include <exception>
#include <string>

#include "airports/stand_list.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"

namespace traffic {

namespace {

// The half hours from `slot` - width to `slot` + width within the same day.
airports::HoursBitset lf_hoursAround(std::uint32_t slot, std::uint32_t width) {
    airports::HoursBitset window;
    // The subtraction is unsigned: slot 5 less width 10 would wrap to a huge number, so the window
    // starts at 0.
    const std::uint32_t first = slot > width ? slot - width : 0;
    const std::uint32_t last = std::min<std::uint32_t>(slot + width, core::kSlotsPerDay - 1);
    for (std::uint32_t s = first; s <= last; ++s) window.set(s);
    return window;
}

std::string lf_standIdOfNumber(std::uint32_t number) {
    if (number == 0) return "sid==0?";
    for (const airports::Stand& stand : airports::g_stands)
        if (stand.number == number) return stand.id;
    return "unknown";
}

}  // namespace

void lf_searchForCoupledCsAroundThisTime(core::WeekSlot weekSlot, SimAircraft& aircraft) {
    try {
        const std::uint32_t width = aircraft.category == core::Heavy ? 14 : 10;
        const airports::HoursBitset window = lf_hoursAround(weekSlot.slot, width);
        std::string text = aircraft.callsign;
        // Trims the copy, so the aircraft keeps its callsign.
        if (text.ends_with('_')) text.pop_back();
        for (const airports::Stand& stand : airports::g_stands) {
            for (const airports::StandOption& option : stand.options) {
                if (option.number == 0 || option.day != weekSlot.weekday || (option.hours & window).none() ||
                    option.airline != aircraft.airline || option.coupleCallsign.empty() ||
                    (option.callsign != text && option.coupleCallsign != text))
                    continue;
                // Kept in the option's order: the aircraft's own callsign may be either of the
                // two.
                aircraft.coupleFirst = option.callsign;
                aircraft.coupleSecond = option.coupleCallsign;
                if (core::LOG.value())
                    core::g_logger.logf("          [{} from couple \"{}:{}\" at stand {}]", aircraft.callsign,
                                        aircraft.coupleFirst, aircraft.coupleSecond, lf_standIdOfNumber(stand.number));
                return;
            }
        }
    } catch (const std::exception& e) {
        // A standard exception ends the search here and does not reach the caller.
        core::g_logger.logErrorf("lf_searchForCoupledCsAroundThisTime {}", e.what());
    }
}

}  // namespace traffic
