/*
 * Keeps for each stand which half hours of which weekday an aircraft was seen there or chosen for
 * it. A sighting looks up today's option for the registration, makes one when there is none, and
 * otherwise sets the half hour and, for a continued stay, fills the short gap since the last
 * visit. The maps realOptions and softOptions hold that last visit per hexId, as a slot and an
 * option number. Options are handed on by number and not by pointer, because appending one can
 * move the others in memory.
 */
#include "traffic/stand_options.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/log.h"
#include "core/main_window.h"
#include "traffic/removal_rules.h"

namespace traffic {

namespace {

// A gap of 5 fills the four half hours between the sightings; a gap of 6 fills none.
constexpr std::int32_t kMaxGap = 5;  // half hours

std::string_view lf_withoutTrailingUnderscore(std::string_view callsign) {
    if (!callsign.empty() && callsign.back() == '_') callsign.remove_suffix(1);
    return callsign;
}

// Weekdays run from 1 to 7, so the day after 7 is 1.
std::uint32_t lf_nextWeekday(std::uint32_t weekday) { return weekday >= 7 ? 1 : weekday + 1; }
std::uint32_t lf_previousWeekday(std::uint32_t weekday) { return weekday <= 1 ? 7 : weekday - 1; }

// The gap - 1 half hours before now, oldest first.
std::vector<core::WeekSlot> lf_slotsBefore(core::WeekSlot now, std::int32_t gap) {
    std::vector<core::WeekSlot> slots;
    core::WeekSlot slot = now;
    // With now at slot 10 and a gap of 3 the walk back gives 9 and 8, returned as 8, 9. A gap of 1
    // or less gives an empty list.
    for (std::int32_t i = 1; i < gap; ++i) {
        slot = lf_previousSlot(slot);
        slots.push_back(slot);
    }
    // The fill over midnight depends on this order: it changes options once it has passed the old
    // day's last slot.
    std::reverse(slots.begin(), slots.end());
    return slots;
}

// The active option of the stand for now's weekday and the registration, of the kind.
airports::StandOption* lf_todaysOption(airports::Stand& stand, core::WeekSlot now, std::string_view registration,
                                       bool soft) {
    // Number 0 marks an inactive option, which is passed over even when the day and registration
    // match.
    for (airports::StandOption& option : stand.options)
        if (option.number != 0 && option.day == now.weekday && option.registration == registration &&
            option.soft == soft)
            return &option;
    return nullptr;
}

// The gap search between the aircraft's last visit and now; the visit moves on to now.
void lf_fillGapSinceVisit(airports::StandVisit& visit, const core::InjectedAircraft& aircraft, bool soft,
                          airports::Stand& stand, core::WeekSlot now, std::uint32_t foundNumber) {
    const OptionGap gap = lf_findOptionGap(visit.slot, now);
    if (gap.kind == OptionGap::SameDay) {
        lf_fillOptionGap(now, aircraft, gap.halfHours, stand.number, foundNumber);
        visit.slot = now;
    } else if (gap.kind == OptionGap::OverMidnight) {
        // The old day's half hours belong to the option the visit was recorded with.
        const std::uint32_t oldNumber = visit.option != 0 ? visit.option : foundNumber;
        const std::uint32_t newNumber =
            newStandOption(stand, aircraft, soft, now, aircraft.callsign, aircraft.registration);
        lf_fillOptionGapOverMidnight(now, aircraft, true, newNumber, gap.halfHours, stand.number, oldNumber);
        // visit refers to the entry in the stand's map, so these assignments change what the next
        // gap is measured from.
        visit.option = newNumber;
        visit.slot = now;
    }
}

}  // namespace

std::string slotText(core::WeekSlot slot) { return fmt::format("day={} hh={}", slot.weekday, slot.slot); }

core::WeekSlot lf_nextSlot(core::WeekSlot slot) {
    // Slot 47 of weekday 7 is followed by slot 0 of weekday 1.
    if (slot.slot + 1 >= static_cast<std::uint32_t>(core::kSlotsPerDay)) return {lf_nextWeekday(slot.weekday), 0};
    return {slot.weekday, slot.slot + 1};
}

core::WeekSlot lf_previousSlot(core::WeekSlot slot) {
    if (slot.slot == 0) return {lf_previousWeekday(slot.weekday), core::kSlotsPerDay - 1};
    return {slot.weekday, slot.slot - 1};
}

airports::Stand* lf_standById(std::string_view id) {
    for (airports::Stand& stand : airports::g_stands)
        if (stand.id == id) return &stand;
    return nullptr;
}

void lf_countStandChange() {
    const std::int32_t count = ++airports::g_parkAirportUpdateCount;
    // A redraw is asked for only when the window's copy of the count differed from the new one.
    if (core::g_mainWindow.parkingUpdates.exchange(count) != count) core::g_mainWindow.invalidateBand(std::nullopt);
}

std::uint32_t newStandOption(airports::Stand& stand, const core::InjectedAircraft& aircraft, bool soft,
                             core::WeekSlot slot, std::string_view callsign, std::string_view registration) {
    const std::string_view kept = lf_withoutTrailingUnderscore(callsign);
    while (!stand.options.empty() && stand.options.back().number == 0) stand.options.pop_back();
    // Numbers go on from the last active option. With an inactive one still at the tail, 0 + 1
    // would give out number 1 again while an earlier option may hold it.
    const std::uint32_t number = stand.options.empty() ? 1 : stand.options.back().number + 1;
    airports::StandOption option;
    // The catalogue's entry for the registration is preferred to what the traffic record says, and
    // within it the operator's code to the airline.
    if (const auto entry = catalogue::gf_lookupRegistration(registration)) {
        option.airline = !entry->operatorCode.empty() ? entry->operatorCode : entry->airline;
        option.type = entry->model;
    } else {
        option.airline = aircraft.airline;
        option.type = aircraft.model;
    }
    option.registration = std::string(registration);
    option.callsign = std::string(kept);
    // The remainder keeps the index within the day, so a slot past the end wraps here, where
    // updateStandOption would fail on it.
    option.hours.set(slot.slot % core::kSlotsPerDay);
    option.number = number;
    option.day = slot.weekday;
    option.open = true;
    option.soft = soft;
    stand.options.push_back(std::move(option));
    return number;
}

bool updateStandOption(airports::Stand& stand, core::WeekSlot slot, std::uint32_t number, std::string_view callsign) {
    try {
        const std::string_view kept = lf_withoutTrailingUnderscore(callsign);
        // A number of 0 finds nothing, although inactive options carry it.
        const auto it = std::find_if(stand.options.begin(), stand.options.end(), [&](const airports::StandOption& o) {
            return o.number != 0 && o.number == number;
        });
        if (it == stand.options.end()) return false;
        // This comes before the callsigns are touched, so a slot that throws leaves the option as
        // it was.
        it->hours.set(slot.slot);  // throws for a slot beyond the day
        // The first callsign stays and the latest different one becomes its couple: with AB1
        // stored, CD2 fills the couple and a later EF3 replaces CD2. An empty callsign adds the
        // half hour and leaves the pair alone.
        if (!kept.empty()) {
            if (it->callsign.empty())
                it->callsign = std::string(kept);
            else if (it->coupleCallsign.empty()) {
                if (kept != it->callsign) it->coupleCallsign = std::string(kept);
            } else if (kept != it->callsign && kept != it->coupleCallsign) {
                it->coupleCallsign = std::string(kept);
            }
        }
        return true;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("Update Option exception {} {}", slotText(slot), e.what());
        return false;
    }
}

void lf_fillOptionGap(core::WeekSlot now, const core::InjectedAircraft& aircraft, std::int32_t gap,
                      std::uint32_t standNumber, std::uint32_t optionNumber) {
    airports::Stand* stand = lf_standByNumber(standNumber);
    if (stand == nullptr) return;
    // The option number is the same for the whole loop, so once one update fails the rest are
    // given up.
    for (const core::WeekSlot slot : lf_slotsBefore(now, gap))
        if (!updateStandOption(*stand, slot, optionNumber, aircraft.callsign)) break;
    // The callers here have set this half hour already; with a gap of 1 this call is still needed
    // to enter the callsign in the pair.
    updateStandOption(*stand, now, optionNumber, aircraft.callsign);
}

void lf_fillOptionGapOverMidnight(core::WeekSlot now, const core::InjectedAircraft& aircraft, bool overMidnight,
                                  std::uint32_t newNumber, std::int32_t gap, std::uint32_t standNumber,
                                  std::uint32_t oldNumber) {
    airports::Stand* stand = lf_standByNumber(standNumber);
    if (stand == nullptr) return;
    std::uint32_t number = oldNumber;
    // Empty until the switch to the new option, so the old option gets its half hours without a
    // change to its callsigns.
    std::string_view callsign;
    for (const core::WeekSlot slot : lf_slotsBefore(now, gap)) {
        if (!updateStandOption(*stand, slot, number, callsign)) break;
        // For a visit at slot 46 and now at slot 1 of the next day the loop sees 47, then 0: slot
        // 47 goes into the old option, the switch happens here, and slot 0 goes into the new one.
        if (slot.slot == core::kSlotsPerDay - 1 && overMidnight) {
            number = newNumber;
            callsign = aircraft.callsign;
        }
    }
}

OptionGap lf_findOptionGap(core::WeekSlot visit, core::WeekSlot now) {
    // Two sightings in the same half hour leave nothing to fill.
    if (visit == now) return {};
    for (std::int32_t d = 1; d <= kMaxGap; ++d) {
        const auto visitSlot = static_cast<std::int32_t>(visit.slot);
        const auto nowSlot = static_cast<std::int32_t>(now.slot);
        // Same day only when now is later that day: a visit a week ago late in the day is no gap.
        if (visit.weekday == now.weekday && nowSlot > visitSlot && visitSlot + d == nowSlot)
            return {OptionGap::SameDay, d};
        // Adding a day's slots makes the difference positive over midnight: a visit at 46 and now
        // at 1 give 1 - 46 + 48 = 3. Weekday 7 is followed by 1, so the week's end is covered too.
        if (now.weekday == lf_nextWeekday(visit.weekday) && nowSlot - visitSlot + core::kSlotsPerDay == d)
            return {OptionGap::OverMidnight, d};
    }
    return {};
}

bool lf_addRealOption(std::uint32_t standNumber, const core::InjectedAircraft& aircraft, bool continued,
                      core::WeekSlot now, bool leaving) {
    try {
        // A real option is found again by registration and named by callsign, so both are required
        // here. lf_addSoftOption asks for neither.
        if (airports::g_stands.empty() || aircraft.registration.empty() || aircraft.callsign.empty()) return false;
        airports::Stand* stand = lf_standByNumber(standNumber);
        if (stand == nullptr) return false;
        airports::StandOption* option = lf_todaysOption(*stand, now, aircraft.registration, false);
        if (option == nullptr) {
            const std::uint32_t number =
                newStandOption(*stand, aircraft, false, now, aircraft.callsign, aircraft.registration);
            // The new option already holds this half hour; the visit is stored as the starting
            // point for later gaps.
            stand->realOptions[aircraft.hexId] = {now, number};
            lf_countStandChange();
            return true;
        }
        // Nothing is learned from a half hour already set, so the result is false and no change is
        // counted, but an aircraft that leaves still loses its visit.
        if (option->hours.test(now.slot)) {
            if (leaving) stand->realOptions.erase(aircraft.hexId);
            return false;
        }
        if (!option->open) return false;
        option->hours.set(now.slot);
        const std::uint32_t found = option->number;  // the option may move when another is made
        if (continued) {
            const auto entry = stand->realOptions.find(aircraft.hexId);
            if (entry == stand->realOptions.end()) {
                if (!leaving) stand->realOptions[aircraft.hexId] = {now, found};
            } else {
                lf_fillGapSinceVisit(entry->second, aircraft, false, *stand, now, found);
                // The visit is erased only after the fill, which reads and writes it through a
                // reference into the map.
                if (leaving) stand->realOptions.erase(aircraft.hexId);
            }
        } else if (leaving) {
            stand->realOptions.erase(aircraft.hexId);
        }
        lf_countStandChange();
        return true;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("Add real option exception, hh_now: {}, {}", now.slot, e.what());
        return false;
    }
}

// Takes the steps of lf_addRealOption with soft options and the softOptions map. It has no leaving
// case, so it removes no visit.
bool lf_addSoftOption(std::uint32_t standNumber, const core::InjectedAircraft& aircraft, bool continued,
                      core::WeekSlot now) {
    try {
        if (airports::g_stands.empty()) return false;
        airports::Stand* stand = lf_standByNumber(standNumber);
        if (stand == nullptr) return false;
        airports::StandOption* option = lf_todaysOption(*stand, now, aircraft.registration, true);
        if (option == nullptr) {
            const std::uint32_t number =
                newStandOption(*stand, aircraft, true, now, aircraft.callsign, aircraft.registration);
            stand->softOptions[aircraft.hexId] = {now, number};
            lf_countStandChange();
            return true;
        }
        // A half hour already set or an option that is not open counts as no change.
        if (option->hours.test(now.slot) || !option->open) return false;
        option->hours.set(now.slot);
        const std::uint32_t found = option->number;
        if (continued) {
            const auto entry = stand->softOptions.find(aircraft.hexId);
            if (entry == stand->softOptions.end())
                stand->softOptions[aircraft.hexId] = {now, found};
            else
                lf_fillGapSinceVisit(entry->second, aircraft, true, *stand, now, found);
        }
        lf_countStandChange();
        return true;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("Add soft option exception, hh_now: {}, {}", now.slot, e.what());
        return false;
    }
}

}  // namespace traffic
