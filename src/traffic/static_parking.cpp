/*
 * Works out which parked aircraft belong on the park airport's stands and leaves the result in
 * g_staticPositions. A calculation clears the previous lists and marks, starts a fetch of parked
 * traffic and goes on in lf_finishStaticParking when the result is collected. Fetched aircraft are
 * placed first; learned options then fill what is still wanted, real ones before soft ones, from
 * the current half hour backwards. The marks taken, blocked and overlapTaken on g_stands carry the
 * occupancy from step to step, so they have to be reset before a run and kept in line with what is
 * placed.
 */
#include "traffic/static_parking.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <initializer_list>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/park_airport_reader.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/thread_random.h"
#include "core/time_text.h"
#include "platform/gui/window.h"
#include "simlink/user_aircraft.h"
#include "traffic/parked_traffic_redo.h"
#include "traffic/parking_adjust.h"
#include "traffic/parking_state.h"
#include "traffic/removal_rules.h"
#include "traffic/stand_choice.h"
#include "traffic/stand_options.h"
#include "traffic/live_lifecycle.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

// (stand number, option number) pairs the current calculation leaves out.
std::set<std::pair<std::uint32_t, std::uint32_t>> g_excludedOptions;

// The purpose travels with the future, so whoever collects the result knows which finishing step
// it belongs to.
struct PendingFetch {
    FetchPurpose purpose = FetchPurpose::Calculation;
    std::future<feed::ParkedFetchResult> result;
};
std::optional<PendingFetch> g_pendingFetch;
ParkedFetcher g_fetcher = feed::gf_fetchParkedTraffic;
// When true, lf_startParkedFetch runs the fetch and its finishing step before it returns, and
// g_pendingFetch is not used.
bool g_fetchInline = false;

std::string lf_plural(std::size_t n) { return n == 1 ? "" : "s"; }

std::string lf_hours(double hours) { return core::gf_hoursText(static_cast<float>(hours)); }

double lf_standDistance_nm(const airports::Stand& a, const airports::Stand& b) {
    return core::gf_distanceNm({a.latitude, a.longitude}, {b.latitude, b.longitude});
}

// AB12 also matches a collected AB12_. An empty callsign matches nothing, so an option without a
// couple callsign is not excluded for lacking one.
bool lf_collectedCallsign(const std::string& callsign) {
    return !callsign.empty() &&
           (g_collectedCallsigns.contains(callsign) || g_collectedCallsigns.contains(callsign + "_"));
}

bool lf_sameKeyAs(const airports::StandOption& option, const core::TrafficRecord& aircraft) {
    return option.airline == aircraft.airline && option.type == aircraft.model;
}

// Parked aircraft carry their callsign with a star behind it, so an option's AB12 matches AB12*.
// Empty callsigns are skipped, since they would otherwise match a bare star.
bool lf_isCallsignOf(const airports::StandOption& option, const std::string& tailNumber) {
    return (!option.callsign.empty() && tailNumber == option.callsign + "*") ||
           (!option.coupleCallsign.empty() && tailNumber == option.coupleCallsign + "*");
}

bool lf_standsOverlap(const airports::Stand& stand, std::uint32_t other) {
    return std::find(stand.adjacentStands.begin(), stand.adjacentStands.end(), other) != stand.adjacentStands.end();
}

// A static parked aircraft in the simulator at an overlapping stand too close for the type.
bool lf_overlapBlocksType(const airports::Stand& stand, const std::string& type) {
    for (const ParkedAircraft& parked : g_parkedAircraft) {
        if (parked.state != StateInSim || !lf_standsOverlap(stand, parked.standId)) continue;
        const airports::Stand* other = lf_standByNumber(parked.standId);
        if (other == nullptr) continue;
        // The distance is in nautical miles, so the wingspans have to be in the same unit.
        if (lf_standDistance_nm(stand, *other) < catalogue::gf_wingspanOf(parked.model) + catalogue::gf_wingspanOf(type))
            return true;
    }
    return false;
}

// Step 5 of the search: the option may not be used in this calculation.
bool lf_optionExcluded(const airports::StandOption& option, const std::vector<FitCandidate>& chosen,
                       const std::vector<FitCandidate>& found) {
    // One registration can stand at one place only, so both the candidates of earlier offsets and
    // those of the current one are searched. Options without a registration are told apart by
    // callsign alone.
    const auto sameRegistration = [&](const FitCandidate& c) { return c.registration == option.registration; };
    if (!option.registration.empty() && (std::any_of(chosen.begin(), chosen.end(), sameRegistration) ||
                                         std::any_of(found.begin(), found.end(), sameRegistration)))
        return true;
    if (lf_collectedCallsign(option.callsign) || lf_collectedCallsign(option.coupleCallsign)) return true;
    const auto named = [&](const std::string& callsign) {
        return !callsign.empty() && (callsign == option.callsign || callsign == option.coupleCallsign);
    };
    for (const StaticPosition& p : g_staticPositions)
        if (named(p.callsign) || (!option.registration.empty() && p.registration == option.registration)) return true;
    for (const LiveAtStand& live : g_liveAtStand)
        if (named(live.callsign)) return true;
    // Only aircraft that came from parked traffic exclude an option here. One parked from a
    // learned option does not, which lets lf_searchStands pick the same option for it again.
    for (const ParkedAircraft& parked : g_parkedAircraft)
        if (parked.fromParkedTraffic && parked.state == StateInSim &&
            (lf_isCallsignOf(option, parked.callsign) ||
             (!option.registration.empty() && parked.registration == option.registration)))
            return true;
    return false;
}

// Whether the aircraft of the option is expected to stand beyond the half hour.
bool lf_stays(const airports::Stand& stand, const airports::StandOption& option, core::WeekSlot target) {
    // An option that has seen a single callsign counts as staying, whatever its half hours say.
    if (option.coupleCallsign.empty()) return true;
    const core::WeekSlot next = lf_nextSlot(target);
    // An option covers one weekday, so past midnight the answer comes from another option: a
    // target at slot 47 of day 2 asks for slot 0 in a day 3 option of the same airline and type.
    if (next.weekday == target.weekday) return option.hours.test(next.slot);
    core::TrafficRecord key;
    key.airline = option.airline;
    key.model = option.type;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const airports::StandOption& o) {
        return o.number > 0 && o.day == next.weekday && lf_sameKeyAs(o, key) && o.hours.test(0);
    });
}

void lf_recomputeOverlapMarks() {
    // The marks are rebuilt from nothing because one stand can overlap several taken ones;
    // clearing only the neighbours of a freed stand would lose marks that another taken stand
    // still needs.
    for (airports::Stand& stand : airports::g_stands) stand.overlapTaken = false;
    for (const airports::Stand& stand : airports::g_stands) {
        if (!stand.taken) continue;
        for (const std::uint32_t other : stand.adjacentStands)
            if (airports::Stand* s = lf_standByNumber(other)) s->overlapTaken = true;
    }
}

// Trims the candidates of the last offset at random to what is still wanted; the stands of
// the dropped ones are free again.
void lf_trimFound(std::vector<FitCandidate>& found, const std::vector<FitCandidate>& chosen, std::int64_t wanted,
                  std::int64_t placed) {
    // With 10 wanted, 4 placed, 5 chosen and 3 found the excess is 2, so two of the three found
    // are dropped. Candidates already in chosen are not touched here.
    const std::int64_t excess =
        static_cast<std::int64_t>(chosen.size() + found.size()) + placed - wanted;
    if (excess <= 0 || found.empty()) return;
    // Without the shuffle the stands late in the list would be the ones dropped each time.
    std::shuffle(found.begin(), found.end(), core::gf_threadRandomEngine());
    const auto drop = static_cast<std::size_t>(std::min<std::int64_t>(excess, static_cast<std::int64_t>(found.size())));
    for (std::size_t i = found.size() - drop; i < found.size(); ++i)
        if (airports::Stand* stand = lf_standByNumber(found[i].standNumber)) stand->taken = false;
    found.resize(found.size() - drop);
    // This has to follow the clearing of the taken marks, as it derives the overlap marks from
    // them.
    lf_recomputeOverlapMarks();
}

void lf_fitPass(core::WeekSlot now, bool soft, std::int64_t wanted, std::int64_t placed,
                std::vector<FitCandidate>& found, std::vector<FitCandidate>& chosen) {
    // When the target was reached, found still holds the last offset's candidates and the trim
    // chooses among them. When the offsets ran out, they are all in chosen and found is empty.
    if (!lf_fitStaticParking(now, soft, wanted, found, chosen)) return;
    lf_trimFound(found, chosen, wanted, placed);
    chosen.insert(chosen.end(), found.begin(), found.end());
    found.clear();
    const std::int64_t excess = static_cast<std::int64_t>(chosen.size()) + placed - wanted;
    // What is still too much comes off the end, where the candidates added last are.
    if (excess > 0) chosen.resize(chosen.size() - static_cast<std::size_t>(std::min<std::int64_t>(excess, chosen.size())));
}

std::int64_t lf_takenCount() {
    return std::count_if(airports::g_stands.begin(), airports::g_stands.end(),
                         [](const airports::Stand& s) { return s.taken; });
}

void lf_sortByAge(bool largestFirst) {
    // The sort is stable, so positions of equal age keep the order they were added in.
    std::stable_sort(g_staticPositions.begin(), g_staticPositions.end(),
                     [&](const StaticPosition& a, const StaticPosition& b) {
                         return largestFirst ? a.age > b.age : a.age < b.age;
                     });
}

void lf_setShownFit(std::atomic<float>& shown, float value) {
    // The exchange also tells whether the value changed, so an equal value causes no redraw.
    if (shown.exchange(value) != value) core::g_mainWindow.invalidateBand(std::nullopt);
}

// The nine parking controls.
void lf_enableNine(bool enable) {
    for (const core::WindowControl* c : std::initializer_list<const core::WindowControl*>{
             &core::parking_percentage, &core::INITIAL_LOAD_ONLY, &core::PARK_FAKE, &core::PARK_SOFT,
             &core::RT_PARKTRAFFIC_ONLY, &core::MAX_FIT_FL, &core::WEEK, &core::FLUSH_STATIC_BUTTON,
             &core::REREAD_BUTTON})
        platform::gui::enableWindow(c->hwnd.load(), enable);
}

// Gathers settings and positions into one value before the fetch starts, so a fetch on another
// thread works from the state at its start. Without a park airport position the request carries a
// default one.
feed::ParkedFetchRequest lf_fetchRequest() {
    feed::ParkedFetchRequest request;
    request.parkAirport = gf_parkAirportPosition().value_or(core::Position{});
    request.filter.airportCode = airports::g_parkAirportCode;
    request.filter.reservedStand = lf_reservedStand();
    request.filter.userStand = airports::gf_nearestStandName(gf_userPosition(), simlink::g_userOnGround.load());
    request.filter.lightAircraft = core::LIGHT_AIRCRAFT.value();
    request.filter.highPerfAircraft = core::HIGH_PERF_AIRCRAFT.value();
    request.filter.helicopters = core::HELICOPTERS.value();
    request.maxFit = core::MAX_FIT.value();
    request.parkTrafficOnly = core::RT_PARKTRAFFIC_ONLY.value();
    return request;
}

// Both the inline and the asynchronous fetch end here, so the finishing steps are the same for
// either.
void lf_finish(FetchPurpose purpose, const feed::ParkedFetchResult& fetched) {
    if (purpose == FetchPurpose::Calculation)
        lf_finishStaticParking(fetched);
    else
        lf_finishAdjustParking(fetched, purpose == FetchPurpose::ParkedTrafficRedo);
}

}  // namespace

void lf_clearExcludedOptions() { g_excludedOptions.clear(); }

core::WeekSlot lf_slotsBack(core::WeekSlot now, std::int32_t halfHours) {
    // A weekday outside 1 to 7 is counted as day 1.
    const std::int32_t day = now.weekday >= 1 && now.weekday <= 7 ? static_cast<std::int32_t>(now.weekday) : 1;
    std::int32_t total = (day - 1) * core::kSlotsPerDay + static_cast<std::int32_t>(now.slot) - halfHours;
    total %= core::kSlotsPerWeek;
    // The remainder of a negative number is negative in C++. Five half hours back from day 1, slot
    // 2 give -3, then 336 - 3 = 333, which is day 7, slot 45.
    if (total < 0) total += core::kSlotsPerWeek;
    return {static_cast<std::uint32_t>(total / core::kSlotsPerDay + 1), static_cast<std::uint32_t>(total % core::kSlotsPerDay)};
}

bool lf_weekSlotBefore(core::WeekSlot a, core::WeekSlot b) {
    // The week's turn is decided first, so day 7 comes before day 1 whatever the slots. Other days
    // compare by their place in the week: day 2, slot 47 is 143 and comes before day 3, slot 0 at
    // 144. Equal slots are not before each other.
    if (a.weekday == 7 && b.weekday == 1) return true;
    if (a.weekday == 1 && b.weekday == 7) return false;
    return a.weekday * core::kSlotsPerDay + a.slot < b.weekday * core::kSlotsPerDay + b.slot;
}

core::WeekSlot lf_timeLine() {
    const core::WeekSlot now = core::gf_currentWeekSlot();
    core::g_logger.log("");
    // The hours given are the end of the half hour: slot 20 gives 10.5.
    core::g_logger.logf("{} (utc) It is day {} ({}), {} hours", core::gf_logTimePrefix(), now.weekday,
                        core::gf_dayName(now.weekday), lf_hours(now.slot * 0.5 + 0.5));
    return now;
}

// This clears blocked too, so lf_blockUserStands has to run again afterwards.
void lf_resetStandMarks() {
    for (airports::Stand& stand : airports::g_stands) stand.taken = stand.blocked = stand.overlapTaken = false;
}

// Blocks the reserved stand and the one nearest the user. Both the option search and the placing
// of fetched aircraft pass over blocked stands, while the stands overlapping them stay open.
void lf_blockUserStands() {
    const std::string reserved = lf_reservedStand();
    if (!reserved.empty())
        if (airports::Stand* stand = lf_standById(reserved)) stand->blocked = true;
    const std::string under = airports::gf_nearestStandName(gf_userPosition(), simlink::g_userOnGround.load());
    if (!under.empty() && under != reserved)
        if (airports::Stand* stand = lf_standById(under)) stand->blocked = true;
}

// Marks are only added here. A stand that is freed again needs lf_recomputeOverlapMarks to take
// the neighbours' marks back. An unknown stand number is ignored.
void lf_markTaken(std::uint32_t standNumber) {
    airports::Stand* stand = lf_standByNumber(standNumber);
    if (stand == nullptr) return;
    stand->taken = true;
    for (const std::uint32_t other : stand->adjacentStands)
        if (airports::Stand* s = lf_standByNumber(other)) s->overlapTaken = true;
}

namespace {

// The calculation's own status lines hid it: once the parking is done, the window says again
// that the park airport runs without its learned data (the line expires as any other).
void lf_showLearnedFileKept() {
    const std::string text = airports::gf_learnedFileKeptText();
    if (!text.empty()) core::g_mainWindow.setStatusLine(text, false);
}

}  // namespace

void lf_disableParkingControls() {
    core::g_mainWindow.parkingBusy.store(true);
    lf_enableNine(false);
    core::g_mainWindow.clearStatusLine();
    core::g_mainWindow.invalidateBand(core::kParkingBand);
}

void lf_enableParkingControls() {
    core::g_mainWindow.parkingBusy.store(false);
    platform::gui::enableWindow(core::RT_PARKTRAFFIC_ONLY.hwnd.load(), true);
    platform::gui::enableWindow(core::FLUSH_STATIC_BUTTON.hwnd.load(), true);
    platform::gui::enableWindow(core::REREAD_BUTTON.hwnd.load(), true);
    core::gf_enableParkingControls();
    // The failure noted while finishing the run reaches the window here.
    core::g_mainWindow.parkingOk.store(!g_parkingFailed);
    core::g_mainWindow.clearStatusLine();
    // This comes after the status line is cleared, or its text would be lost.
    lf_showLearnedFileKept();
    core::g_mainWindow.invalidateBand(std::nullopt);
}

void lf_showParkingUnderWay() {
    g_parkingFailed = false;
    core::g_mainWindow.parkingOk.store(false);
    core::g_mainWindow.invalidateBand(std::nullopt);
}

void lf_calculateStaticParking() {
    lf_timeLine();
    core::g_mainWindow.setStatusLine(
        "Making changes to airport parking parameters is disabled while static parking takes place ...", false);
    // The search for options leaves out aircraft named in these lists, so entries of the last run
    // would keep their own options from being chosen again.
    g_staticPositions.clear();
    g_liveAtStand.clear();
    g_adjustmentRecords.clear();
    lf_clearExcludedOptions();
    lf_setShownFit(core::g_mainWindow.staticAverageFit, -1.0F);
    lf_setShownFit(core::g_mainWindow.liveAverageFit, -1.0F);
    lf_showParkingUnderWay();
    lf_refreshCollectedTrafficIds();
    // The order matters: the reset clears the blocked marks that the next call sets.
    lf_resetStandMarks();
    lf_blockUserStands();
    core::gf_enableParkingControls();
    // This has to be the last step, because an inline fetch runs lf_finishStaticParking before the
    // call returns.
    lf_startParkedFetch(FetchPurpose::Calculation);
}

void lf_finishStaticParking(const feed::ParkedFetchResult& fetched) {
    // The slot is read anew, since the fetch may have ended in a later half hour than it started
    // in.
    const core::WeekSlot now = core::gf_currentWeekSlot();
    const bool ptOnly = core::RT_PARKTRAFFIC_ONLY.value();
    const std::int64_t wanted = gf_wantedParkedCount();
    if (ptOnly && !fetched.ok) g_parkingFailed = true;  // nothing to park from
    // With parked traffic only, the wanted count sets no limit, so the records are gone through
    // even when it is 0.
    if (fetched.ok && (wanted > 0 || ptOnly))
        for (const feed::ParkedTrafficRecord& record : fetched.records) lf_placeParkTrafficAircraft(wanted, record);
    if (!ptOnly) {
        const std::size_t fromPt = g_staticPositions.size();
        core::g_logger.logf("{} parking position{} from PT", fromPt, lf_plural(fromPt));
        const auto placed = static_cast<std::int64_t>(fromPt);
        // Learned options fill only the places that fetched aircraft left open.
        if (wanted > placed) lf_fitDriver(now, wanted, placed);
        // Youngest first, so the cut below drops the oldest. At equal age the fetched aircraft
        // were added earlier and stay ahead of the fitted ones.
        lf_sortByAge(false);
        // A negative wanted count is treated as 0, which empties the list and keeps the cast from
        // making a huge size.
        if (static_cast<std::int64_t>(g_staticPositions.size()) > wanted)
            g_staticPositions.resize(static_cast<std::size_t>(std::max<std::int64_t>(wanted, 0)));
    } else {
        lf_sortByAge(true);
    }
    const std::size_t n = g_staticPositions.size();
    const std::size_t stands = airports::g_stands.size();
    // No stands give 0 instead of a division by zero; 30 positions on 80 stands are 37.5 and round
    // to 38.
    const long percentage = stands == 0 ? 0 : std::lround(static_cast<double>(n) * 100.0 / static_cast<double>(stands));
    if (n == 0) {
        core::g_logger.log("no parking positions found");
        // With nothing to park the controls come back at once. When there are positions, they are
        // disabled and stay so on return.
        lf_enableParkingControls();
    } else {
        if (ptOnly)
            core::g_logger.logf("{} positions from RT parktraffic only\n", n);
        else
            core::g_logger.logf("{} positions ({}% vs wanted {}%, with Max fit={} hours)\n", n, percentage,
                                core::parking_percentage.value(), lf_hours(core::MAX_FIT.value() * 0.5 + 0.5));
        // Both modes hand the list on with the oldest first.
        lf_sortByAge(true);
        lf_disableParkingControls();
    }
    if (fetched.unreached) lf_noteParkedTrafficMissed();  // after the lines above, which clear the status line
}

// Runs the real options and, if places remain, the soft ones, then turns the candidates into
// static positions. Nothing reaches g_staticPositions before both passes are over, so the count in
// placed stays right for each of them.
void lf_fitDriver(core::WeekSlot now, std::int64_t wanted, std::int64_t placed) {
    std::vector<FitCandidate> found;
    std::vector<FitCandidate> chosen;
    found.reserve(512);
    chosen.reserve(512);
    lf_fitPass(now, false, wanted, placed, found, chosen);
    // Soft options come in only when the real ones left places open and at least one of the two
    // settings allows them.
    if (static_cast<std::int64_t>(chosen.size()) + placed < wanted && (core::PARK_SOFT.value() || core::PARK_FAKE.value()))
        lf_fitPass(now, true, wanted, placed, found, chosen);
    for (const FitCandidate& c : chosen) {
        StaticPosition p;
        p.id = 0;
        // The offset counts half hours back from now, as the age of a fetched record does, so both
        // kinds can be sorted together.
        p.age = c.offset;
        p.airline = c.airline;
        p.type = c.type;
        p.standId = c.standNumber;
        p.callsign = c.callsign;
        p.coupleCallsign = c.coupleCallsign;
        p.registration = c.registration;
        p.fromParkedTraffic = false;
        p.stays = c.stays;
        g_staticPositions.push_back(std::move(p));
    }
}

bool lf_fitStaticParking(core::WeekSlot now, bool soft, std::int64_t wanted, std::vector<FitCandidate>& found,
                         std::vector<FitCandidate>& chosen) {
    // Stands taken before the pass are counted first, so the number logged below covers this pass
    // alone.
    const std::int64_t t0 = lf_takenCount();
    const std::int32_t maxFit = core::MAX_FIT.value();
    std::int32_t offset = 0;
    // Offset 0 is the current half hour and MAX_FIT is included: a value of 2 searches offsets 0,
    // 1 and 2. Nearer half hours therefore get the stands first.
    for (;; ++offset) {
        lf_searchStands(now, soft, offset, found, chosen);
        // The count covers every taken stand, those of fetched aircraft included. Leaving the loop
        // before the merge keeps this offset's candidates apart in found, where lf_fitPass can
        // trim them.
        if (lf_takenCount() >= wanted) break;
        chosen.insert(chosen.end(), found.begin(), found.end());
        found.clear();
        if (offset >= maxFit) break;
    }
    if (soft) {
        g_softFitOffset = offset;
    } else {
        // The real pass runs first and resets the soft offset, so -1 remains when no soft pass
        // follows.
        g_softFitOffset = -1;
        g_realFitOffset = offset;
    }
    // This is counted before lf_fitPass trims, so the log can name more positions than are kept.
    const std::int64_t k = lf_takenCount() - t0;
    if (k > 0) {
        const std::string dayText = core::WEEK.value() ? std::string(", week") : fmt::format(", day {}", now.weekday);
        const std::string hourText = fmt::format(", hh:{} or {} hrs fit: {} hour", now.slot, lf_hours(now.slot * 0.5 + 0.5),
                                                 lf_hours(offset * 0.5 + 0.5));
        core::g_logger.logf("{} {} position{} found, Max fit={} hours{}{}", k, soft ? "soft" : "real",
                            k >= 2 ? "s" : "", lf_hours(maxFit * 0.5 + 0.5), dayText, hourText);
    }
    return true;
}

void lf_searchStands(core::WeekSlot now, bool soft, std::int32_t offset, std::vector<FitCandidate>& found,
                     const std::vector<FitCandidate>& chosen) {
    // The offset goes back across midnight and the week's end, so day and slot both come from the
    // target and not from now.
    const core::WeekSlot target = lf_slotsBack({now.weekday, now.slot}, offset);
    const std::uint32_t s = target.slot;
    const std::uint32_t d = target.weekday;
    try {
        std::vector<std::uint32_t> numbers;
        numbers.reserve(256);
        for (airports::Stand& stand : airports::g_stands) {
            if (stand.blocked || stand.taken) continue;
            if (stand.overlapTaken || (stand.heli && !core::HELICOPTERS.value())) continue;
            numbers.clear();
            for (const airports::StandOption& o : stand.options) {
                // With WEEK on, an option of any weekday counts as long as it holds the target's
                // slot; otherwise the day has to match too.
                if (o.number == 0 || o.soft != soft || (!core::WEEK.value() && o.day != d) || !o.hours.test(s)) continue;
                if (g_excludedOptions.contains({stand.number, o.number})) continue;
                if (lf_overlapBlocksType(stand, o.type)) continue;
                numbers.push_back(o.number);
            }
            if (numbers.empty()) continue;
            std::uint32_t number = numbers.front();
            if (numbers.size() > 1) {
                bool kept = false;
                // An aircraft already parked here from a learned option keeps its place if its
                // option is among the candidates, so a new calculation does not exchange it
                // without need. Callsign, airline and type all have to match.
                for (const ParkedAircraft& parked : g_parkedAircraft) {
                    if (parked.fromParkedTraffic || parked.standId != stand.number) continue;
                    for (const airports::StandOption& o : stand.options)
                        if (o.number > 0 && std::find(numbers.begin(), numbers.end(), o.number) != numbers.end() &&
                            lf_isCallsignOf(o, parked.callsign) && lf_sameKeyAs(o, parked)) {
                            number = o.number;
                            kept = true;
                            break;
                        }
                    if (kept) break;
                }
                if (!kept) {
                    // Without such an aircraft each candidate option has the same chance.
                    std::shuffle(numbers.begin(), numbers.end(), core::gf_threadRandomEngine());
                    number = numbers.front();
                }
            }
            const auto option = std::find_if(stand.options.begin(), stand.options.end(),
                                             [&](const airports::StandOption& o) { return o.number > 0 && o.number == number; });
            if (option == stand.options.end()) continue;
            if (lf_optionExcluded(*option, chosen, found)) {
                // The stand gets no aircraft at this offset. Remembering the pair keeps the option
                // out of later offsets, where another option of the stand can then be picked.
                g_excludedOptions.insert({stand.number, option->number});
                continue;
            }
            found.push_back({option->airline, option->type, stand.number, offset, option->registration,
                             option->callsign, option->coupleCallsign, lf_stays(stand, *option, {d, s})});
            // Marked at once, so stands later in this loop that overlap this one are passed over.
            lf_markTaken(stand.number);
        }
    } catch (const std::exception& e) {
        // Candidates found before the exception stay in found with their stands marked, and the
        // search goes on with the next offset.
        core::g_logger.logErrorf("exception in lf_searchStands, day: {}, offset {}: {}", slotText(now), offset, e.what());
    }
}

void lf_placeParkTrafficAircraft(std::int64_t wanted, const feed::ParkedTrafficRecord& record) {
    const bool ptOnly = core::RT_PARKTRAFFIC_ONLY.value();
    // The wanted count limits fetched aircraft only when learned options are in use as well.
    if (!ptOnly && static_cast<std::int64_t>(g_staticPositions.size()) >= wanted) return;
    if (g_collectedHexIds.contains(record.hexId) || record.callsign.empty() || lf_collectedCallsign(record.callsign)) return;
    const std::string ghost = record.callsign + "_";
    // An aircraft that is live under the same hexId, callsign or registration is not parked a
    // second time; the callsign is also tried with an underscore behind it.
    for (const SimAircraft& live : g_liveAircraft)
        if (live.hexId == record.hexId || live.callsign == record.callsign || live.callsign == ghost ||
            (!record.registration.empty() && live.registration == record.registration))
            return;
    core::TrafficRecord head = record;
    std::uint8_t cargo = 0;
    if (!record.registration.empty())
        if (const auto entry = catalogue::gf_lookupRegistration(record.registration)) cargo = entry->cargo ? 1 : 0;
    // Only the copy is changed. A callsign of the ICAO flight form keeps its empty airline.
    if (head.airline.empty() && !core::isIcaoFlightCallsign(head)) head.airline = "PVT";
    core::InjectedAircraft aircraft(head);
    aircraft.cargo = cargo;
    // Category and size are filled in before the stand look-up, which is handed this aircraft.
    aircraft.category = catalogue::gf_typeCategory(aircraft.model);
    aircraft.size = catalogue::gf_wingspanOf(aircraft.model);
    // Parked traffic never displaces a live aircraft, silent or not.
    airports::Stand* stand = lf_standAtPosition({record.lat_deg, record.lon_deg}, aircraft, kParkedStandRadius_nm,
                                                false, SilentHolder::Stays);
    if (stand == nullptr) {
        core::g_logger.logIndented(fmt::format("[{:10}: {:8x} {:8} {:12} ===> could not find a stand for PT's {}]",
                                               record.origin.empty() ? "00000" : record.origin, record.hexId,
                                               record.callsign, record.registration,
                                               core::gf_positionText({record.lat_deg, record.lon_deg})));
        return;
    }
    if (stand->blocked) return;
    // The first record placed on a stand keeps it. A later one for the same stand adds no
    // position, and marking the stand again below changes nothing.
    if (!stand->taken) {
        // An overlap alone does not rule the stand out: the record is dropped only if an aircraft
        // placed on a neighbouring stand in this run is too close for the two types.
        if (stand->overlapTaken) {
            const double size_nm = catalogue::gf_wingspanOf(aircraft.model);
            for (const std::uint32_t otherNumber : stand->adjacentStands) {
                const airports::Stand* other = lf_standByNumber(otherNumber);
                if (other == nullptr) continue;
                for (const StaticPosition& p : g_staticPositions)
                    if (p.standId == otherNumber &&
                        lf_standDistance_nm(*stand, *other) < catalogue::gf_wingspanOf(p.type) + size_nm)
                        return;
            }
        }
        const core::WeekSlot now = core::gf_currentWeekSlot();
        // The record's age in half hours, taken back from now, gives a slot that can be compared
        // with the parked aircraft's.
        const core::WeekSlot seen = lf_slotsBack(now, record.age);
        const std::string starred = record.callsign + "*";
        for (ParkedAircraft& parked : g_parkedAircraft) {
            if (!parked.fromParkedTraffic || parked.standId != stand->number || parked.callsign == starred ||
                parked.state == StateRemoving)
                continue;
            const core::WeekSlot parkedSince = core::WeekSlot::fromPacked(parked.parkedSince);
            // The later of the two keeps the stand: against a record from slot 10, an aircraft
            // parked since slot 14 stays and the record is dropped, while one parked since slot 10
            // or 8 the same day has to go.
            if (lf_weekSlotBefore(seen, parkedSince)) {
                StaticPosition keep;
                keep.id = parked.id;
                keep.age = static_cast<std::int32_t>(core::gf_weekSlotDistance(now, parkedSince));
                keep.airline = parked.airline;
                keep.type = parked.model;
                keep.standId = stand->number;
                // Takes the last character off, so AB12* becomes AB12, the form the other static
                // positions use.
                keep.callsign = parked.callsign.empty() ? std::string() : parked.callsign.substr(0, parked.callsign.size() - 1);
                keep.registration = parked.registration;
                keep.fromParkedTraffic = true;
                keep.stays = true;
                // Tells this position apart from one that still has to be placed.
                keep.alreadyParked = true;
                g_staticPositions.push_back(std::move(keep));
                lf_markTaken(stand->number);
                return;
            }
            // Displaced: it leaves now (a mark alone would never reach the simulator).
            g_removedParked.push_back({parked.callsign, parked.standId});
            gf_markForRemoval(parked);
        }
        StaticPosition p;
        p.id = record.hexId;
        p.age = record.age;
        p.airline = aircraft.airline;
        p.type = aircraft.model;
        p.standId = stand->number;
        p.callsign = record.callsign;
        p.registration = record.registration;
        p.fromParkedTraffic = true;
        p.stays = true;
        g_staticPositions.push_back(std::move(p));
    }
    lf_markTaken(stand->number);
}

// ---- The fetch off the tick

void gf_setParkedFetcher(ParkedFetcher fetcher, bool inlineRun) {
    // An empty fetcher brings back the feed's own, so g_fetcher can be called without a test.
    g_fetcher = fetcher ? std::move(fetcher) : ParkedFetcher(feed::gf_fetchParkedTraffic);
    g_fetchInline = inlineRun;
}

void lf_startParkedFetch(FetchPurpose purpose) {
    const feed::ParkedFetchRequest request = lf_fetchRequest();
    if (g_fetchInline) {
        lf_finish(purpose, g_fetcher(request));
        return;
    }
    PendingFetch pending;
    pending.purpose = purpose;
    // std::async copies the fetcher and the request, so replacing g_fetcher later does not affect
    // a fetch under way. The task only yields a result; lists and marks change when
    // lf_serveParkedFetch collects it.
    pending.result = std::async(std::launch::async, g_fetcher, request);
    g_pendingFetch = std::move(pending);
}

bool lf_parkedFetchPending() { return g_pendingFetch.has_value(); }

void lf_serveParkedFetch() {
    // Waiting for zero seconds only asks whether the result is there, so a tick is not held up by
    // a slow fetch.
    if (!g_pendingFetch ||
        g_pendingFetch->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // The fetch is moved out and the slot emptied before the finishing step, so a new fetch
    // started from there is not wiped, and a result that throws leaves nothing pending.
    PendingFetch pending = std::move(*g_pendingFetch);
    g_pendingFetch.reset();
    lf_finish(pending.purpose, pending.result.get());  // a system error of the fetch ends the run
}

// The result is discarded, but a fetch still running is waited for, since a future from std::async
// blocks when it is destroyed.
void lf_dropParkedFetch() { g_pendingFetch.reset(); }

}  // namespace traffic
