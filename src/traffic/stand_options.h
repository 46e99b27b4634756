#pragma once
// The learned uses of the park airport's stands: options made from the live traffic (real
// ones from aircraft seen at a stand, soft ones from the stand choice near the airport), the
// half hours added to them, the gaps filled between two sightings of one aircraft, and per
// stand the last half hour each aircraft was recorded at. With g_trafficMutex held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "airports/stand.h"
#include "core/traffic_record.h"
#include "core/week_slot.h"

namespace traffic {

// "day={} hh={}" of the week slot.
std::string slotText(core::WeekSlot slot);

// The week slot half an hour later or earlier: over midnight to the next or previous
// weekday, Sunday followed by Monday.
core::WeekSlot lf_nextSlot(core::WeekSlot slot);
core::WeekSlot lf_previousSlot(core::WeekSlot slot);

// The first stand of g_stands with the id; nullptr when none.
airports::Stand* lf_standById(std::string_view id);

// Appends a new option for the aircraft to the stand (inactive options at the tail dropped
// first) and returns its number.
std::uint32_t newStandOption(airports::Stand& stand, const core::InjectedAircraft& aircraft, bool soft,
                             core::WeekSlot slot, std::string_view callsign, std::string_view registration);
// Adds the slot to the active option of that number and keeps its pair of callsigns; false
// when the stand has no such option.
bool updateStandOption(airports::Stand& stand, core::WeekSlot slot, std::uint32_t number, std::string_view callsign);

// The half hours between two sightings on one day (gap - 1 of them before now, then now).
void lf_fillOptionGap(core::WeekSlot now, const core::InjectedAircraft& aircraft, std::int32_t gap,
                      std::uint32_t standNumber, std::uint32_t optionNumber);
// The same across midnight: the old day's half hours into the old option, the new day's into
// the new one (which already holds now).
void lf_fillOptionGapOverMidnight(core::WeekSlot now, const core::InjectedAircraft& aircraft, bool overMidnight,
                                  std::uint32_t newNumber, std::int32_t gap, std::uint32_t standNumber,
                                  std::uint32_t oldNumber);

// What the gap between the last visit and now is.
struct OptionGap {
    enum Kind { None, SameDay, OverMidnight } kind = None;
    std::int32_t halfHours = 0;
};
// At most 5 half hours: on the same weekday (now after the visit) or over midnight to the
// next weekday. Anything else is no gap to fill.
OptionGap lf_findOptionGap(core::WeekSlot visit, core::WeekSlot now);

// Records the aircraft at the stand of that number: a real option (seen at the stand) or a
// soft option (chosen for it). True when an option was made or got the half hour; each
// true result counts as a change of the park airport.
bool lf_addRealOption(std::uint32_t standNumber, const core::InjectedAircraft& aircraft, bool continued,
                      core::WeekSlot now, bool leaving);
bool lf_addSoftOption(std::uint32_t standNumber, const core::InjectedAircraft& aircraft, bool continued,
                      core::WeekSlot now);

// One more change of the park airport's stands; the window's count follows.
void lf_countStandChange();

}  // namespace traffic
