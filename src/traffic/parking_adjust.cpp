/*
 * Brings the parked aircraft already in the simulator in line with a fresh plan, in two halves
 * joined by the fetch of the parked traffic. lf_adjustParking empties the shared lists, numbers
 * the options and marks the stands of live aircraft, then starts the fetch. lf_finishAdjustParking
 * fills g_staticPositions with candidates and holds the parked aircraft against them. An aircraft
 * that stays becomes an adjustment record and uses up the candidate for its stand, one that goes
 * is put in g_removedParked, and the candidates left over are the aircraft to add.
 */
#include "traffic/parking_adjust.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "catalogue/aircraft_types.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "traffic/live_lifecycle.h"
#include "traffic/parked_creation.h"
#include "traffic/parked_traffic_redo.h"
#include "traffic/parking_state.h"
#include "traffic/removal_rules.h"
#include "traffic/stand_options.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

std::string lf_plural(std::size_t n) { return n == 1 ? "" : "s"; }

bool lf_sameKeyAs(const airports::StandOption& option, const core::TrafficRecord& aircraft) {
    return option.airline == aircraft.airline && option.type == aircraft.model;
}

// The parked aircraft's callsign carries a trailing "*" that the position's lacks: TRA6107 matches
// "TRA6107*". An empty callsign is passed over, or it would match a bare "*".
bool lf_positionNames(const StaticPosition& p, const std::string& tailNumber) {
    return (!p.callsign.empty() && p.callsign + "*" == tailNumber) ||
           (!p.coupleCallsign.empty() && p.coupleCallsign + "*" == tailNumber);
}

bool lf_sameKey(const StaticPosition& p, const ParkedAircraft& a) { return p.airline == a.airline && p.type == a.model; }

AdjustmentRecord lf_recordOf(const ParkedAircraft& a) {
    return {a.callsign, a.coupleFirst, a.coupleSecond, a.registration, a.airline, a.model,
            core::WeekSlot::fromPacked(a.parkedSince), a.standId, false};
}

// Only notes the removal. lf_removalStep acts on the list later and finds the aircraft by its
// stand number.
void lf_remove(const ParkedAircraft& a) { g_removedParked.push_back({a.callsign, a.standId}); }

void lf_sortByAge(bool largestFirst) {
    std::stable_sort(g_staticPositions.begin(), g_staticPositions.end(),
                     [&](const StaticPosition& a, const StaticPosition& b) { return largestFirst ? a.age > b.age : a.age < b.age; });
}

// A parked aircraft from the parked traffic against the fresh records.
void lf_compareParkTraffic(const ParkedAircraft& a) {
    // Its id is among the collected live traffic, so the same aircraft must not stand here parked
    // as well.
    if (g_collectedHexIds.contains(a.sourceId)) {
        lf_remove(a);
        return;
    }
    const auto it = std::find_if(g_staticPositions.begin(), g_staticPositions.end(), [&](const StaticPosition& p) {
        return lf_positionNames(p, a.callsign) || (!a.registration.empty() && p.registration == a.registration);
    });
    // Found at another stand, the aircraft goes from the old one, and its candidate stays listed
    // so that it is added at the new one.
    if (it == g_staticPositions.end() || it->standId != a.standId) {
        lf_remove(a);
        return;
    }
    g_adjustmentRecords.push_back(lf_recordOf(a));
    // The candidate is used up. Left in the list, it would be created a second time on the same
    // stand.
    g_staticPositions.erase(it);
}

// The stand still expects the learned aircraft within the fit window.
bool lf_standExpects(const airports::Stand& stand, const ParkedAircraft& a, core::WeekSlot now) {
    // The wider of the two fits counts, so the -1 of a soft fit that did not run has no effect
    // beside a real offset of 0. With 47 at most, the window covers 48 half hours, one day.
    const std::int32_t offset = std::min(std::max(g_realFitOffset, g_softFitOffset), 47);
    std::int32_t beforeMidnight = 0;
    bool anyBefore = false;
    for (const airports::StandOption& o : stand.options) {
        if (o.number == 0 || o.day != now.weekday || !lf_sameKeyAs(o, a)) continue;
        std::int32_t before = 0;
        if (testRange(o, static_cast<std::int32_t>(now.slot), offset, before)) return true;
        if (before > 0) {
            anyBefore = true;
            // At slot 3 with offset 7 the window starts at -4: slots 0 to 3 are tested today and 4
            // half hours remain for yesterday. Slot and offset are the same for each option, so it
            // does not matter which one sets the value.
            beforeMidnight = before;
        }
    }
    if (!anyBefore) return false;
    const core::WeekSlot yesterday = lf_previousSlot({now.weekday, 0});
    for (const airports::StandOption& o : stand.options) {
        if (o.number == 0 || o.day != yesterday.weekday || !lf_sameKeyAs(o, a)) continue;
        std::int32_t ignored = 0;
        // The 4 half hours left over become offset 3 from slot 47, that is slots 44 to 47. At the
        // limit of 46 the window starts at slot 2, so it cannot reach back into a third day.
        if (testRange(o, core::kSlotsPerDay - 1, std::min(beforeMidnight, 46) - 1, ignored)) return true;
    }
    return false;
}

// A redo after an outage: the learned aircraft stands where it does only because the
// service's parked aircraft were not known when it was placed. The service's aircraft seen at
// its stand (or too close beside it) is what stands there now: it takes the stand, however
// long ago it was seen (in the demo, TRA6107 at E10, seen in the same half hour as the learned
// aircraft was placed, never appeared).
bool lf_yieldsToParkedTraffic(const StaticPosition& p, bool parkedTrafficFirst) {
    return parkedTrafficFirst && p.fromParkedTraffic;
}

// A learned parked aircraft against the options the fit found.
void lf_compareLearned(const ParkedAircraft& a, core::WeekSlot now, bool parkedTrafficFirst) {
    // Either callsign of the couple seen in the live traffic means that the aircraft is under way
    // and cannot stand here too.
    if ((!a.coupleFirst.empty() && g_collectedCallsigns.contains(a.coupleFirst)) ||
        (!a.coupleSecond.empty() && g_collectedCallsigns.contains(a.coupleSecond))) {
        lf_remove(a);
        return;
    }
    const core::WeekSlot parkedSince = core::WeekSlot::fromPacked(a.parkedSince);
    // The first candidate at the aircraft's own stand settles the matter, as each branch below
    // returns. That also makes the erase harmless to the iterator.
    for (auto it = g_staticPositions.begin(); it != g_staticPositions.end(); ++it) {
        if (it->standId != a.standId) continue;
        if (lf_sameKey(*it, a) && lf_positionNames(*it, a.callsign)) {
            g_adjustmentRecords.push_back(lf_recordOf(a));
            g_staticPositions.erase(it);
            return;
        }
        // The later arrival holds the stand. At slot 20 a candidate of age 4 dates from slot 16:
        // an aircraft parked since slot 10 goes, one parked since slot 16 or 18 stays and the
        // candidate is dropped.
        if (lf_yieldsToParkedTraffic(*it, parkedTrafficFirst) ||
            lf_weekSlotBefore(parkedSince, lf_slotsBack(now, it->age))) {
            lf_remove(a);
            return;
        }
        g_adjustmentRecords.push_back(lf_recordOf(a));
        g_staticPositions.erase(it);
        return;
    }
    const airports::Stand* stand = lf_standByNumber(a.standId);
    if (stand == nullptr) {
        lf_remove(a);
        return;
    }
    // No candidate wants this very stand, but one on an adjacent stand may still be too close. The
    // same rule of the later arrival decides.
    for (const StaticPosition& p : g_staticPositions) {
        if (std::find(stand->adjacentStands.begin(), stand->adjacentStands.end(), p.standId) == stand->adjacentStands.end())
            continue;
        const airports::Stand* other = lf_standByNumber(p.standId);
        if (other == nullptr) continue;
        const double d_nm = core::gf_distanceNm({stand->latitude, stand->longitude}, {other->latitude, other->longitude});
        if (d_nm < catalogue::gf_wingspanOf(a.model) + catalogue::gf_wingspanOf(p.type) &&
            (lf_yieldsToParkedTraffic(p, parkedTrafficFirst) || lf_weekSlotBefore(parkedSince, lf_slotsBack(now, p.age)))) {
            lf_remove(a);
            return;
        }
    }
    // Nothing stands against the aircraft, so it stays as long as the learned options of its stand
    // still cover the time.
    if (lf_standExpects(*stand, a, now))
        g_adjustmentRecords.push_back(lf_recordOf(a));
    else
        lf_remove(a);
}

// Records whose aircraft leaves with the next half hour are dropped.
void lf_dropLeavingRecords(core::WeekSlot now) {
    // Longest parked first, which leaves the latest at the back, where lf_trimToWanted takes
    // records away.
    std::stable_sort(g_adjustmentRecords.begin(), g_adjustmentRecords.end(),
                     [](const AdjustmentRecord& a, const AdjustmentRecord& b) {
                         return lf_weekSlotBefore(a.parkedSince, b.parkedSince);
                     });
    const core::WeekSlot next = lf_nextSlot(now);
    for (AdjustmentRecord& r : g_adjustmentRecords) {
        // Only a record shown under the first callsign of its couple is examined. The others keep
        // leaves at false and stay.
        if (r.coupleFirst.empty() || r.callsign.find(r.coupleFirst) == std::string::npos) continue;
        const airports::Stand* stand = lf_standByNumber(r.standNumber);
        if (stand == nullptr) continue;
        core::TrafficRecord key;
        key.airline = r.airline;
        key.model = r.type;
        for (const airports::StandOption& o : stand->options) {
            if (o.number == 0 || o.day != now.weekday || o.callsign != r.coupleFirst || !lf_sameKeyAs(o, key)) continue;
            if (next.weekday == now.weekday) {
                r.leaves = !o.hours.test(next.slot);
            } else {
                // Today's option holds no hours of tomorrow, so at the last slot of the day the
                // options of the next weekday are asked for slot 0. Airline and type must match
                // there, the callsign need not.
                r.leaves = std::none_of(stand->options.begin(), stand->options.end(), [&](const airports::StandOption& n) {
                    return n.number > 0 && n.day == next.weekday && lf_sameKeyAs(n, key) && n.hours.test(0);
                });
            }
            break;
        }
    }
    std::erase_if(g_adjustmentRecords, [](const AdjustmentRecord& r) { return r.leaves; });
}

// Gives up what disturbs the picture least first: aircraft not yet created, then parked ones, then
// live ones. With 5 live, 10 candidates, 20 records and 20 wanted, k is 15: all 10 candidates and
// 5 records go.
void lf_trimToWanted(std::int64_t wanted) {
    // Smallest age first, so that pop_back drops the candidates of the greatest age.
    lf_sortByAge(false);
    std::int64_t k = static_cast<std::int64_t>(g_liveAtStand.size() + g_staticPositions.size() + g_adjustmentRecords.size()) -
                     wanted;
    while (k > 0 && !g_staticPositions.empty()) {
        g_staticPositions.pop_back();
        --k;
    }
    while (k > 0 && !g_adjustmentRecords.empty()) {
        // Unlike a candidate, a record has an aircraft in the simulator, which must be listed for
        // removal before the record is popped.
        g_removedParked.push_back({g_adjustmentRecords.back().callsign, g_adjustmentRecords.back().standNumber});
        g_adjustmentRecords.pop_back();
        --k;
    }
    if (core::INITIAL_LOAD_ONLY.value()) return;
    // The list runs from fewest minutes to most, so going backwards takes the longest standing
    // first.
    for (auto it = g_liveAtStand.rbegin(); k > 0 && it != g_liveAtStand.rend(); ++it, --k) {
        for (SimAircraft& live : g_liveAircraft) {
            if (live.phase == PhaseAtStand && live.state == StateInSim && live.standId == it->standNumber) {
                gf_markForRemoval(live);
                break;
            }
        }
    }
}

}  // namespace

// beforeMidnight is written only when no bit was found and the window starts before slot 0, so the
// caller must set it beforehand. An exception is logged and counts as no hit.
bool testRange(const airports::StandOption& option, std::int32_t slot, std::int32_t offset, std::int32_t& beforeMidnight) {
    try {
        const std::int32_t start = slot - offset;
        for (std::int32_t s = std::max(start, 0); s <= slot; ++s)
            if (option.hours.test(static_cast<std::size_t>(s))) return true;
        if (start < 0) beforeMidnight = std::min(-start, 46);
        return false;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("exception {} in testRange, start: {}, offset: {}", e.what(), slot, offset);
        return false;
    }
}

void lf_buildLiveAtStand() {
    g_liveAtStand.clear();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    for (SimAircraft& live : g_liveAircraft) {
        if (live.phase != PhaseAtStand || live.state != StateInSim) continue;
        std::int64_t minutes = 0;
        // A towed aircraft keeps 0 minutes: the time limit cannot reach it, and it sorts to the
        // front.
        if (!live.motion.towed) {
            const auto since = now - std::chrono::steady_clock::duration(live.arrivalTime);
            minutes = std::chrono::duration_cast<std::chrono::minutes>(since).count();
            const std::int64_t limit = live.category == core::Heavy ? 180 : 90;
            // Exactly 90 minutes (180 for a Heavy) is still allowed. Past that the aircraft is
            // left out of the list, so its stand is not marked taken.
            if (!core::INITIAL_LOAD_ONLY.value() && minutes > limit) {
                gf_markForRemoval(live);
                continue;
            }
        }
        g_liveAtStand.push_back({live.callsign, live.standId, minutes});
    }
    std::stable_sort(g_liveAtStand.begin(), g_liveAtStand.end(),
                     [](const LiveAtStand& a, const LiveAtStand& b) { return a.minutes < b.minutes; });
}

void lf_removalStep() {
    for (auto it = g_removedParked.rbegin(); it != g_removedParked.rend(); ++it) {
        for (ParkedAircraft& p : g_parkedAircraft) {
            if (p.standId == it->standNumber && (p.state == StateInSim || p.state == StateRemoving)) {
                gf_markForRemoval(p);
                break;
            }
        }
    }
    if (!g_staticPositions.empty()) lf_disableParkingControls();
}

void lf_adjustParking(bool parkTrafficOnlySwitchedOn, bool parkedTrafficFirst) {
    lf_timeLine();
    lf_refreshCollectedTrafficIds();
    lf_disableParkingControls();
    lf_showParkingUnderWay();
    g_removedParked.clear();
    g_adjustmentRecords.clear();
    g_liveAtStand.clear();
    g_staticPositions.clear();
    lf_clearExcludedOptions();
    for (airports::Stand& stand : airports::g_stands) {
        stand.taken = stand.blocked = stand.overlapTaken = false;
        std::uint32_t number = 0;
        // Numbers start at 1 because the searches pass over options numbered 0.
        for (airports::StandOption& o : stand.options) o.number = ++number;
    }
    lf_blockUserStands();
    // Must follow the clearing above. The finish with parked traffic only returns before learned
    // aircraft are compared, so they are listed here.
    if (parkTrafficOnlySwitchedOn)
        for (const ParkedAircraft& p : g_parkedAircraft)
            if (p.state == StateInSim && !p.fromParkedTraffic) lf_remove(p);
    const std::int64_t wanted = gf_wantedParkedCount();
    lf_buildLiveAtStand();
    const auto live = static_cast<std::int64_t>(g_liveAtStand.size());
    // With 13 live and 10 wanted, the 3 longest standing go. The list is then built again, because
    // the stands are marked from it.
    if (!core::RT_PARKTRAFFIC_ONLY.value() && wanted > 0 && wanted < live) {
        core::g_mainWindow.setStatusLine(fmt::format("Parking adjustments: {} more live ac than wanted", live - wanted), true);
        lf_removeLongestStandingLive(static_cast<std::size_t>(live - wanted));
        lf_buildLiveAtStand();
    }
    for (const LiveAtStand& l : g_liveAtStand) lf_markTaken(l.standNumber);
    lf_startParkedFetch(parkedTrafficFirst ? FetchPurpose::ParkedTrafficRedo : FetchPurpose::Adjustment);
}

void lf_finishAdjustParking(const feed::ParkedFetchResult& fetched, bool parkedTrafficFirst) {
    const bool ptOnly = core::RT_PARKTRAFFIC_ONLY.value();
    const std::int64_t wanted = core::g_mainWindow.maxPark.load();
    const core::WeekSlot now = core::gf_currentWeekSlot();
    if (fetched.unreached) {
        // Not knowing the parked traffic is no news of it: taken as an answer without aircraft,
        // every parked aircraft of the service would count as gone. The parking stays as it is
        // until the service answers again.
        lf_enableParkingControls();
        // Arms the redo, which lf_parkingTick begins once the service answers.
        lf_noteParkedTrafficMissed();
        return;
    }
    if (!fetched.ok && ptOnly) {
        g_parkingFailed = true;  // nothing to adjust to
        lf_sortByAge(true);
        return;
    }
    // A fetch that failed although the service was reached skips this block: the service's
    // aircraft are left uncompared and the learned ones are adjusted alone.
    if (fetched.ok) {
        // All records are placed before the first comparison, which looks for an aircraft at any
        // stand.
        for (const feed::ParkedTrafficRecord& r : fetched.records) lf_placeParkTrafficAircraft(wanted, r);
        for (const ParkedAircraft& p : g_parkedAircraft)
            if (p.state == StateInSim && p.fromParkedTraffic) lf_compareParkTraffic(p);
        core::g_logger.logf("{} parking position{} from PT", g_staticPositions.size(), lf_plural(g_staticPositions.size()));
        if (ptOnly) {
            core::g_mainWindow.setStatusLine(fmt::format("ParkTraffic changes: {} to be removed, {} to be added",
                                                         g_removedParked.size(), g_staticPositions.size()),
                                             true);
            lf_removalStep();
            return;
        }
    }
    // Stands of aircraft that stay must be marked before the fit, or it could fill them again.
    for (const AdjustmentRecord& r : g_adjustmentRecords) lf_markTaken(r.standNumber);
    const auto n = static_cast<std::int64_t>(g_liveAtStand.size() + g_staticPositions.size() + g_adjustmentRecords.size());
    // Learned aircraft are neither counted nor marked yet, so the fit may name them again and
    // lf_compareLearned can then match them. With 40 wanted and n at 25, there is room for 15.
    if (wanted > n) lf_fitDriver(now, wanted, n);
    for (const ParkedAircraft& p : g_parkedAircraft)
        if (p.state == StateInSim && !p.fromParkedTraffic) lf_compareLearned(p, now, parkedTrafficFirst);
    lf_dropLeavingRecords(now);
    lf_trimToWanted(wanted);
    lf_sortByAge(true);
    core::g_mainWindow.setStatusLine(fmt::format("Parking adjustments: {} to be removed, {} to be added\n",
                                                 g_removedParked.size(), g_staticPositions.size()),
                                     true);
    lf_removalStep();
}

}  // namespace traffic
