/*
 * Matches aircraft to the stands in g_stands, either by where an aircraft already stands or by a
 * ranked choice for one that has no stand yet. The first way is a pass for the nearest stand,
 * which can also enlarge a stand's radius. The second runs filters in order of preference until
 * one yields candidates, then takes the best ranked, with ties broken at random. A chosen stand is
 * recorded as a soft option, and g_standChoiceThrottle spaces the attempts for each aircraft.
 * Sizes, radii and distances are all in nautical miles, so they compare directly.
 */
#include "traffic/stand_choice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"
#include "traffic/parking_state.h"
#include "traffic/stand_options.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kFitOversize_nm = 0.0009719222462203025;   // 1.8 m
constexpr double kSmallAircraft_nm = 0.009611230689557531;  // 17.8 m
constexpr double kSmallStep_nm = 0.00755939524838013;       // 14 m
constexpr double kLargeStep_nm = 0.011339092872570195;      // 21 m
constexpr double kTooSmallReach_nm = 0.010799136069114472;  // 20 m
constexpr double kOptionMatchReach_nm = 0.0458963282937365;  // 85 m
constexpr double kOneMetre_nm = 0.0005399568034557236;
constexpr double kParkAirportReach_nm = 5.0;
constexpr std::uint32_t kThrottleSlots = 3;
constexpr std::size_t kRetryStandLimit = 10;
constexpr double kSilentAfter_s = 60.0;  // no record of an aircraft at its stand for this long

enum class Steps { ByClass, Absolute };

// One pass of the choice. The helicopter chain fills it by position, so the order of the fields
// matters.
struct Filter {
    std::function<bool(const airports::Stand&)> takes;
    bool fitRequired = true;
    Steps steps = Steps::ByClass;
    bool freeOnly = true;
    bool raisesMatch = true;  // false: every stand that passes is appended
};

// ByClass gives the spare room in steps of 14 m for aircraft up to 17.8 m, of 21 m above. A 12 m
// aircraft on a 40 m stand has 28 / 14 = 2 steps, an 18 m one 22 / 21, rounded to 1. A stand up to
// 1.8 m too small, which still fits, rounds to 0 rather than below it.
std::int32_t lf_stepsOf(const core::InjectedAircraft& aircraft, const airports::Stand& stand, Steps kind) {
    if (kind == Steps::Absolute) return static_cast<std::int32_t>(std::lround(std::fabs(aircraft.size - stand.radius_nm)));
    const double step = aircraft.size <= kSmallAircraft_nm ? kSmallStep_nm : kLargeStep_nm;
    return static_cast<std::int32_t>(std::lround((stand.radius_nm - aircraft.size) / step));
}

bool lf_anyOptionMatches(const core::InjectedAircraft& aircraft, const airports::Stand& stand) {
    // An empty callsign would equal the empty callsign or couple callsign of an option, so such an
    // aircraft matches nothing here, not even by airline and type.
    if (aircraft.callsign.empty()) return false;
    return std::any_of(stand.options.begin(), stand.options.end(),
                       [&](const airports::StandOption& o) { return lf_optionMatches(aircraft, o); });
}

// The newest record time of the live traffic: the feed's clock, in its own time.
double lf_newestRecordTime() {
    double newest = 0.0;
    for (const SimAircraft& a : g_liveAircraft)
        if (a.state != StateRemoving) newest = std::max(newest, a.lastUpdateTime_s);
    return newest;
}

// The stand is held only by live aircraft standing at it whose records stopped more than a
// minute before the newest record of the traffic (a reported one lags by some 20 s at most:
// two answers of the service): they stand on prolonged samples, a week at a time, and
// nothing tells when they leave. An aircraft that the feed shows stopping at the stand now is
// the newer word: the stand is its, and taking it removes the silent ones
// (lf_clearStandForArrival; at creation lf_resolveCallsignConflict). Seen at EHAM: an arrival
// stopping 10 m from E10, held by a silent 737, got no stand and stood overlapping it for as
// long as the silent one was kept.
bool lf_heldOnlyBySilentAircraft(const airports::Stand& stand, const core::InjectedAircraft& asking) {
    // Silence is measured against the newest record, not a wall clock: if the whole feed stops,
    // this time stops too and nobody turns silent by it. With the newest at 1000 s, a holder last
    // heard at 930 s is silent, one at 945 s is not.
    const double newest_s = lf_newestRecordTime();
    bool held = false;
    for (const SimAircraft& holder : g_liveAircraft) {
        // The asking aircraft may itself be an element of g_liveAircraft; comparing addresses of
        // the base part keeps it from counting as a holder of the stand.
        if (static_cast<const core::InjectedAircraft*>(&holder) == &asking || holder.standId != stand.number ||
            holder.state == StateRemoving)
            continue;
        const bool silent = holder.phase == PhaseAtStand && holder.state == StateInSim &&
                            newest_s - holder.lastUpdateTime_s > kSilentAfter_s;
        // One holder that still reports, or is not yet standing there in the simulator, settles
        // it, whatever the others do.
        if (!silent) return false;
        held = true;
    }
    // Still false when no other live aircraft has the stand, so an occupied stand without such a
    // holder stays closed.
    return held;
}

// Only the occupied flag and its holders count here; the timetable in the stand's options is the
// matter of lf_standFreeAt.
bool lf_closedTo(const airports::Stand& stand, const core::InjectedAircraft& aircraft, SilentHolder silent) {
    if (!stand.occupied) return false;
    return silent == SilentHolder::Stays || !lf_heldOnlyBySilentAircraft(stand, aircraft);
}

// One filter over g_stands with the running best of steps and match.
void lf_runFilter(const Filter& filter, core::WeekSlot slot, const core::InjectedAircraft& aircraft,
                  std::vector<StandCandidate>& candidates) {
    std::int32_t bestSteps = 100;
    std::int32_t bestMatch = 0;
    for (const airports::Stand& stand : airports::g_stands) {
        if (!filter.takes(stand)) continue;
        // Free means that no option covers the slot; the occupied flag is not asked in this pass.
        if (filter.freeOnly && !lf_standFreeAt(stand, slot)) continue;
        if (filter.fitRequired && !lf_fitsStand(aircraft, stand)) continue;
        const std::int32_t steps = lf_stepsOf(aircraft, stand, filter.steps);
        const std::int32_t match = lf_anyOptionMatches(aircraft, stand) ? 1 : 0;
        // The bar tightens along the list, but candidates taken earlier stay: steps of 3, 1, 2
        // without matches append the first two and drop the third. The list is therefore not
        // purely the best ones, and lf_chooseStand has to sort it. A matching stand with more
        // steps than the current best is dropped too, so the order of g_stands has a say.
        if (steps > bestSteps || match < bestMatch) continue;
        candidates.push_back({stand.id, steps, match});
        bestSteps = steps;
        // Left at 0, the bar lets later stands without a match in after one with a match; the
        // steps still narrow the list.
        if (filter.raisesMatch) bestMatch = match;
    }
}

// Without fitting, the size condition goes and the steps turn Absolute. The chains run that
// variant after the fitting one has found nothing, so it serves as the fallback to stands that are
// too small.
Filter lf_general(bool onRamp, bool fitting) {
    return {[onRamp](const airports::Stand& s) { return !s.cargo && !s.heli && (onRamp ? s.ramp : !s.ramp); },
            fitting, fitting ? Steps::ByClass : Steps::Absolute};
}
Filter lf_cargo(bool fitting) {
    return {[](const airports::Stand& s) { return s.cargo && !s.heli; }, fitting,
            fitting ? Steps::ByClass : Steps::Absolute};
}
// Takes cargo stands, ramps and the rest alike; cargo aircraft come to it when the cargo stands
// yield nothing.
Filter lf_all(bool fitting) {
    return {[](const airports::Stand& s) { return !s.heli; }, fitting, fitting ? Steps::ByClass : Steps::Absolute};
}

void lf_helicopterChain(core::WeekSlot slot, const core::InjectedAircraft& aircraft, std::vector<StandCandidate>& list) {
    const auto heli = [](const airports::Stand& s) { return s.heli; };
    const auto ramp = [](const airports::Stand& s) { return s.ramp; };
    lf_runFilter({heli, true, Steps::ByClass}, slot, aircraft, list);
    if (list.empty()) lf_runFilter({ramp, true, Steps::ByClass}, slot, aircraft, list);
    // The last two passes give up the timetable, not the size: a helipad, then a ramp stand, that
    // fits is taken even if an option covers the slot.
    if (list.empty()) lf_runFilter({heli, true, Steps::Absolute, false, false}, slot, aircraft, list);
    if (list.empty()) lf_runFilter({ramp, true, Steps::Absolute, false, false}, slot, aircraft, list);
}

// The first filter that yields anything ends the chain, so a stand of a later filter cannot
// compete with it, however well it would match.
void lf_runUntilFound(std::initializer_list<Filter> filters, core::WeekSlot slot, const core::InjectedAircraft& aircraft,
                      std::vector<StandCandidate>& list) {
    for (const Filter& filter : filters) {
        if (!list.empty()) return;
        lf_runFilter(filter, slot, aircraft, list);
    }
}

// The order of the branches decides for aircraft of several kinds: a light aircraft carrying cargo
// goes through the cargo chain. Light, business and PVT aircraft get ramp stands or nothing.
std::vector<StandCandidate> lf_candidates(core::WeekSlot slot, const core::InjectedAircraft& aircraft) {
    std::vector<StandCandidate> list;
    if (aircraft.category == core::Rotorcraft) {
        lf_helicopterChain(slot, aircraft, list);
    } else if (aircraft.cargo != 0) {
        lf_runUntilFound({lf_cargo(true), lf_cargo(false), lf_all(true), lf_all(false)}, slot, aircraft, list);
    } else if (aircraft.category == core::Light || aircraft.category == core::Buzjets || aircraft.airline == "PVT") {
        lf_runUntilFound({lf_general(true, true), lf_general(true, false)}, slot, aircraft, list);
    } else {
        // With a code starting with K no random number is drawn and the stands off the ramp come
        // first. Elsewhere draws of 0 to 9 out of 100, about one in ten, start on the ramp. Either
        // way the other kind follows if the first yields nothing.
        const bool gateFirst = airports::g_parkAirportCode.starts_with("K") || core::gf_threadRandomEngine()() % 100 >= 10;
        const bool firstOnRamp = !gateFirst;
        lf_runUntilFound({lf_general(firstOnRamp, true), lf_general(firstOnRamp, false), lf_general(!firstOnRamp, true),
                          lf_general(!firstOnRamp, false)},
                         slot, aircraft, list);
    }
    return list;
}

// The pointer leads into g_standChoiceThrottle itself; use it before entries are added or removed.
std::pair<std::uint32_t, std::uint32_t>* lf_throttleEntry(std::uint32_t hexId) {
    for (auto& entry : g_standChoiceThrottle)
        if (entry.first == hexId) return &entry;
    return nullptr;
}

void lf_setThrottle(std::uint32_t hexId, std::uint32_t slot) {
    if (auto* entry = lf_throttleEntry(hexId))
        entry->second = slot;
    else
        g_standChoiceThrottle.emplace_back(hexId, slot);
}

// An active real option of today with the registration around now: the aircraft is expected
// at its own stand.
bool lf_expectedAtOwnStand(const core::InjectedAircraft& aircraft, core::WeekSlot now) {
    // Adding the day's slots before subtracting keeps the unsigned value from wrapping below zero
    // at slot 0. One slot to either side allows for an aircraft that is a little early or late.
    const std::uint32_t before = (now.slot + core::kSlotsPerDay - 1) % core::kSlotsPerDay;
    const std::uint32_t after = (now.slot + 1) % core::kSlotsPerDay;
    const std::uint32_t slot = now.slot % core::kSlotsPerDay;
    for (const airports::Stand& stand : airports::g_stands)
        for (const airports::StandOption& o : stand.options)
            if (o.number != 0 && !o.soft && o.day == now.weekday && o.registration == aircraft.registration &&
                (o.hours.test(slot) || o.hours.test(before) || o.hours.test(after)))
                return true;
    return false;
}

}  // namespace

bool lf_fitsStand(const core::InjectedAircraft& aircraft, const airports::Stand& stand) {
    return aircraft.size - stand.radius_nm <= kFitOversize_nm;
}

bool lf_optionMatches(const core::InjectedAircraft& aircraft, const airports::StandOption& option) {
    if (option.number == 0 || option.soft) return false;
    return option.callsign == aircraft.callsign || option.coupleCallsign == aircraft.callsign ||
           (option.airline == aircraft.airline && option.type == aircraft.model);
}

// Soft options block the slot as well, unlike in lf_optionMatches, so stands recorded for other
// aircraft by lf_assignStandNearUser are kept out of the choice.
bool lf_standFreeAt(const airports::Stand& stand, core::WeekSlot slot) {
    const std::uint32_t bit = slot.slot % core::kSlotsPerDay;
    return std::none_of(stand.options.begin(), stand.options.end(), [&](const airports::StandOption& o) {
        return o.number != 0 && o.day == slot.weekday && o.hours.test(bit);
    });
}

airports::Stand* lf_standAtPosition(const core::Position& position, const core::InjectedAircraft& aircraft,
                                    double radius_nm, bool optionMatches, SilentHolder silent,
                                    const std::function<bool(const airports::Stand&)>& within) {
    double best_nm = 900.0;
    double match_nm = 900.0;
    airports::Stand* best = nullptr;
    airports::Stand* matching = nullptr;
    airports::Stand* tooSmall = nullptr;
    for (airports::Stand& stand : airports::g_stands) {
        if (lf_closedTo(stand, aircraft, silent) || (within && !within(stand))) continue;
        const double d_nm = core::gf_distanceNm(position, {stand.latitude, stand.longitude});
        const bool fits = lf_fitsStand(aircraft, stand);
        // Fitting and too small stands compete by distance alone: a too small one 5 m away beats a
        // fitting one at 12 m.
        if (d_nm <= radius_nm && d_nm < best_nm && (fits || d_nm <= kTooSmallReach_nm)) {
            best = &stand;
            best_nm = d_nm;
            tooSmall = fits ? tooSmall : &stand;
            // A stand found by distance wins over a matching one, so the search for options can
            // end here; a match noted earlier is ignored below.
            optionMatches = false;
            continue;
        }
        if (optionMatches && d_nm <= kOptionMatchReach_nm && d_nm < match_nm && fits && !aircraft.callsign.empty() &&
            lf_anyOptionMatches(aircraft, stand)) {
            matching = &stand;
            match_nm = d_nm;
        }
    }
    airports::Stand* result = best != nullptr ? best : matching;
    if (result == nullptr) return nullptr;
    // Checked on the chosen stand only: if the nearest is of the wrong kind the answer is none,
    // not the next nearest.
    if (result->heli != (aircraft.category == core::Rotorcraft)) return nullptr;
    // If a nearer fitting stand replaced the too small one, tooSmall still points to the old one
    // and this is false, so only a stand really taken is enlarged.
    if (result == tooSmall) {
        for (airports::Stand& stand : airports::g_stands) {
            if (stand.number != result->number) continue;
            stand.radiusChanged = true;
            // One metre below the aircraft's size is within the 1.8 m allowed, so the aircraft
            // fits from now on: a 20 m aircraft turns a 15 m radius into 19 m. Each entry with the
            // same number gets it, which keeps them alike.
            stand.radius_nm = aircraft.size - kOneMetre_nm;
        }
        lf_countStandChange();
    }
    return result;
}

airports::Stand* lf_chooseStand(core::WeekSlot slot, const core::InjectedAircraft& aircraft, bool retry) {
    std::vector<StandCandidate> candidates = lf_candidates(slot, aircraft);
    if (candidates.empty()) {
        // A small airport gets one more try, at the next slot, when an option may have run out;
        // passing false ends the recursion there.
        if (retry && airports::g_stands.size() <= kRetryStandLimit)
            return lf_chooseStand(lf_nextSlot(slot), aircraft, false);
        return nullptr;
    }
    if (candidates.size() > 1) {
        // The stable sort keeps the shuffled order among equals, so equally good stands are picked
        // at random. A match outranks size: a matching stand at 2 steps comes before an unmatched
        // one at 0.
        std::shuffle(candidates.begin(), candidates.end(), core::gf_threadRandomEngine());
        std::stable_sort(candidates.begin(), candidates.end(), [](const StandCandidate& a, const StandCandidate& b) {
            return a.match != b.match ? a.match > b.match : a.steps < b.steps;
        });
    }
    return lf_standById(candidates.front().id);
}

void lf_assignStandNearUser(const SimAircraft& aircraft) {
    if (!core::LEARN_SOFT.value() || !g_softLearningAllowed || airports::g_parkAirportCode.empty()) return;
    const auto parkAirport = gf_parkAirportPosition();
    if (!parkAirport || aircraft.standId != 0 ||
        core::gf_distanceNm(aircraft.position(), *parkAirport) >= kParkAirportReach_nm)
        return;
    const core::WeekSlot now = core::gf_currentWeekSlot();
    for (const airports::Stand& stand : airports::g_stands) {
        const auto recorded = stand.softOptions.find(aircraft.hexId);
        if (recorded == stand.softOptions.end()) continue;
        // A stand recorded in an earlier slot is renewed without a new choice. If it was recorded
        // in this very slot, or the renewal fails, the search stops at this stand and the throttle
        // decides below.
        if (recorded->second.slot != now && lf_addSoftOption(stand.number, aircraft, true, now)) {
            lf_setThrottle(aircraft.hexId, now.slot);
            return;
        }
        break;
    }
    if (auto* entry = lf_throttleEntry(aircraft.hexId)) {
        // The slots since the last attempt, counted across midnight: from the day's last slot to
        // slot 1 is 2, still too soon; at slot 2 it is 3 and the aircraft may try again.
        if ((now.slot + core::kSlotsPerDay - entry->second) % core::kSlotsPerDay < kThrottleSlots) return;
        // Noted before the outcome is known, so an aircraft expected at its own stand, or one for
        // which no stand is found, also waits before the next full search.
        entry->second = now.slot;
    } else {
        g_standChoiceThrottle.emplace_back(aircraft.hexId, now.slot);
    }
    if (lf_expectedAtOwnStand(aircraft, now)) return;
    const airports::Stand* stand = lf_chooseStand(now, aircraft, true);
    if (stand == nullptr) return;
    // When the option could not be recorded the entry is taken out again, so the next call may
    // choose anew without waiting.
    if (!lf_addSoftOption(stand->number, aircraft, false, now)) {
        const auto it = std::find_if(g_standChoiceThrottle.begin(), g_standChoiceThrottle.end(),
                                     [&](const auto& e) { return e.first == aircraft.hexId; });
        if (it != g_standChoiceThrottle.end()) {
            *it = g_standChoiceThrottle.back();
            // The last entry has moved into the gap, which saves shifting the rest; the look-ups
            // go by hexId, so the order does not matter.
            g_standChoiceThrottle.pop_back();
        }
    }
}

}  // namespace traffic
