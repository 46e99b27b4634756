/*
 * Runs the park airport from the traffic tick: chooses one near the user, loads its stands, starts
 * the static parking and ends it all when the user leaves. lf_parkingTick works through a fixed
 * order of early returns, in which a pending fetch comes before a requested calculation, that
 * before a redo, and the user's position comes last. lf_requestCalculation only raises a flag,
 * which a later tick turns into a load and a calculation. Parking files and the park-airport list
 * are reached through g_sources, whose functions can be replaced one by one.
 */
#include "traffic/parking_tick.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/park_airport_reader.h"
#include "airports/park_airports.h"
#include "airports/parking_lookup.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/request_flags.h"
#include "feed/rt_client.h"
#include "platform/gui/window.h"
#include "simlink/user_aircraft.h"
#include "traffic/live_lifecycle.h"
#include "traffic/parked_traffic_redo.h"
#include "traffic/parking_state.h"
#include "traffic/removal_rules.h"
#include "traffic/stand_options.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"

namespace traffic {

// Sorted by distance from the user, so front() is taken as the nearest. An entry added in between
// stays at the back until the next sort.
std::vector<ParkAirportEntry> g_parkAirportList;

namespace {

constexpr double kOnGroundReach_nm = 5.0;
constexpr std::int32_t kWellLearned = 45;
constexpr std::size_t kFewStands = 20;

std::vector<ParkAirportEntry> lf_listedParkAirports() {
    std::vector<ParkAirportEntry> list;
    for (const airports::ParkAirportEntry& e : airports::gf_parkAirportsSnapshot())
        list.push_back({e.code, e.stand, {e.latitude, e.longitude}, e.distance_nm});
    return list;
}

// The parking files and the park-airport list of the airports floor.
ParkingSources lf_defaultSources() {
    return {
        [](const std::string& code) { return airports::gf_apfExists(code); },
        [](const std::string& code) {
            return airports::gf_readApf(airports::gf_findApfPath(code), airports::g_parkAirportQuality);
        },
        []() -> std::optional<std::vector<ParkAirportEntry>> {
            if (!airports::gf_readParkAirports(true)) return std::nullopt;
            return lf_listedParkAirports();
        },
        [](const ParkAirportEntry& entry) {
            // The distance is written as 0.0, since it depends on where the user is and
            // lf_sortParkAirports works it out afresh.
            airports::gf_writeParkAirports(
                airports::ParkAirportEntry{entry.code, entry.reservedStand, entry.position.lat_deg, entry.position.lon_deg, 0.0});
        },
        [] { return lf_listedParkAirports(); },
    };
}

// Building the defaults reads no file: each lambda does its work only when it is called.
ParkingSources g_sources = lf_defaultSources();

// A small box at 0/0 counts as no position yet: 0.0005/0.02 is unset, while -0.0005/0.02 is taken
// as real.
bool lf_isUnsetPosition(const core::Position& p) {
    return p.lat_deg >= 0.0 && p.lat_deg <= 0.0009 && p.lon_deg >= 0.0 && p.lon_deg <= 0.05;
}

std::string lf_airportText(const std::string& code) {
    if (const auto airport = airports::gf_findAirport(code)) return airports::gf_airportDisplayText(*airport);
    return code;
}

}  // namespace

void lf_sortParkAirports(const core::Position& user) {
    for (ParkAirportEntry& entry : g_parkAirportList) entry.distance_nm = core::gf_distanceNm(user, entry.position);
    std::stable_sort(g_parkAirportList.begin(), g_parkAirportList.end(),
                     [](const ParkAirportEntry& a, const ParkAirportEntry& b) { return a.distance_nm < b.distance_nm; });
}

namespace {

// The nearest airport of the airport list within reach; nullopt when none.
std::optional<airports::AirportRecord> lf_nearestAirport(const core::Position& user, double reach_nm) {
    std::optional<airports::AirportRecord> nearest;
    double best_nm = 100.0;
    // A cheap test before the distance is worked out. A degree of latitude is about 60 nm, so a
    // reach of 5 nm gives 0.083 degrees, plus 0.01 to spare. Longitude has no such fixed measure,
    // as its degrees shrink towards the poles.
    const double latReach_deg = reach_nm / 60.0 + 0.01;
    for (const airports::AirportRecord& airport : airports::g_airports) {
        if (std::fabs(airport.lat - user.lat_deg) > latReach_deg) continue;
        const double d_nm = core::gf_distanceNm(user, {airport.lat, airport.lon});
        // best_nm starts at 100, so a greater reach finds nothing beyond that. Of two airports at
        // the same distance the first in the list is kept.
        if (d_nm < reach_nm && d_nm < best_nm) {
            best_nm = d_nm;
            nearest = airport;
        }
    }
    return nearest;
}

// Loads the stands and calculates, or shows why not and ends the park airport.
void lf_loadAndCalculate() {
    // An empty text means that the stands are loaded. Any other text is the reason shown to the
    // user.
    const std::string text = lf_refreshParkAirportList();
    if (text.empty()) {
        lf_calculateStaticParking();
        return;
    }
    core::g_mainWindow.setStatusLine(text, true);
    // No calculation could be made: "Airport parking:" says so until one is.
    lf_showParkingUnderWay();
    // lf_endParkAirport does not clear this flag, so the failure stays visible after the airport
    // has ended.
    g_parkingFailed = true;
    lf_endParkAirport();
}

// Soft learning serves airports whose parking file knows little: its real quality factor, as
// the load gave it out, below 45, or few stands.
void lf_setSoftLearning(std::size_t standCount) {
    // One condition is enough: quality 50 with 12 stands allows it, quality 50 with 20 stands does
    // not, and quality 45 already counts as well learned.
    g_softLearningAllowed = airports::g_parkAirportQuality.real < kWellLearned || standCount < kFewStands;
    // Only makes the control available. Whether soft learning is on remains the user's choice.
    if (g_softLearningAllowed) {
        platform::gui::enableWindow(core::LEARN_SOFT.hwnd.load(), true);
        return;
    }
    if (!core::LEARN_SOFT.value()) return;
    core::LEARN_SOFT.setValue(false);
    core::gf_showBoolParameter(core::LEARN_SOFT, false);
    platform::gui::enableWindow(core::LEARN_SOFT.hwnd.load(), false);
    // The setting was changed here and not by the user, so it is flagged like any other change of
    // the airport's settings.
    airports::g_parkAirportSettingsChanged.store(true);
}

// The park-airport list learns the airport and the stand the user stands on.
void lf_rememberUserStand() {
    // Until it is known whether the user is on the ground, no stand can be told, and nothing is
    // written.
    if (!simlink::g_userOnGroundKnown.load()) return;
    const std::string stand = airports::gf_nearestStandName(gf_userPosition(), simlink::g_userOnGround.load());
    const std::string& code = airports::g_parkAirportCode;
    // The front is the nearest entry. If it is another airport, this one is not taken as listed
    // and gets an entry, even with an empty stand name.
    if (g_parkAirportList.empty() || g_parkAirportList.front().code != code) {
        g_parkAirportList.push_back({code, stand, gf_parkAirportPosition().value_or(core::Position{}), 0.0});
        g_sources.writeParkAirport(g_parkAirportList.back());
    } else if (!stand.empty() && stand != g_parkAirportList.front().reservedStand) {
        // An empty name does not get here, so a remembered stand is not lost when the user is at
        // none.
        g_parkAirportList.front().reservedStand = stand;
        g_sources.writeParkAirport(g_parkAirportList.front());
    }
}

void lf_syncLiveCountLocked() {
    // MAX_LIVE at its default value means that no limit is kept.
    if (core::MAX_LIVE.value() == core::MAX_LIVE.defaultValue) return;
    auto inSim = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                               [](const SimAircraft& a) { return a.state == StateInSim; });
    for (; inSim > core::MAX_LIVE.value(); --inSim)
        if (lf_removeFarthestLive(-1.0)) break;
}

}  // namespace

// Members left empty are filled with the defaults, so a caller may replace just one, and g_sources
// does not hold an empty function, which would throw when called.
void gf_setParkingSources(ParkingSources sources) {
    ParkingSources defaults = lf_defaultSources();
    if (!sources.parkingFileExists) sources.parkingFileExists = std::move(defaults.parkingFileExists);
    if (!sources.loadStands) sources.loadStands = std::move(defaults.loadStands);
    if (!sources.readParkAirports) sources.readParkAirports = std::move(defaults.readParkAirports);
    if (!sources.writeParkAirport) sources.writeParkAirport = std::move(defaults.writeParkAirport);
    if (!sources.parkAirports) sources.parkAirports = std::move(defaults.parkAirports);
    g_sources = std::move(sources);
}
ParkingSources& gf_parkingSources() { return g_sources; }

// Several requests before the next parking tick end in one calculation, as they set the same flag.
// The live traffic's ids are collected anew for it.
void lf_requestCalculation(bool withStatus) {
    g_rereadRequested = true;
    lf_disableParkingControls();
    feed::g_rtTrafficClient.collectFlag.store(true);
    if (withStatus) core::g_mainWindow.setStatusLine("Calculating static parked aircraft ...", false);
}

void lf_makeParkAirport(const std::string& code) {
    const auto airport = airports::gf_findAirport(code);
    // With an unknown code nothing changes, and a park airport already set stays as it was.
    if (!airport) return;
    airports::g_parkAirportCode = airport->code;
    airports::g_parkAirportName = airport->iata;
    core::g_mainWindow.parkAirportText.set(airports::gf_airportDisplayText(*airport));
    feed::g_rtTrafficClient.setParkAirport(
        feed::ParkAirportSnapshot{{airport->lat, airport->lon}, static_cast<double>(airport->alt)});
    core::g_logger.logf("The park airport is {}", airports::gf_airportDisplayText(*airport));
    core::g_mainWindow.invalidateBand(std::nullopt);
}

namespace {

// The static parking has nothing left to place: the controls come back (the status line too)
// and the band's counters are counted afresh.
void lf_endStaticParking() {
    lf_enableParkingControls();
    lf_updateParkedCounter(true);
    gf_updateLiveCounter(true);
}

}  // namespace

// Unlike the check in lf_parkingTick, this one also waits for g_parkedCreateQueue to run empty, so
// aircraft still to be created keep the parking busy.
void lf_endStaticParkingOnceHandedOver() {
    if (!core::g_mainWindow.parkingBusy.load() || !g_staticPositions.empty() || !g_parkedCreateQueue.empty()) return;
    // A calculation asked for, a fetch under way or the main loop's adjustment begun: the
    // parking is still to be made.
    if (g_rereadRequested || lf_parkedFetchPending() || core::g_parkingAdjustRunning.load()) return;
    lf_endStaticParking();
}

void lf_parkingTick(bool starting) {
    if (lf_parkedFetchPending()) return;  // the calculation in progress ends first
    // No fetch is pending at this point, so a busy parking without positions has nothing more to
    // come.
    if (core::g_mainWindow.parkingBusy.load() && g_staticPositions.empty()) lf_endStaticParking();
    if (g_rereadRequested) {
        core::g_mainWindow.clearStatusLine();
        // Lowered before the work starts: a request raised during the calculation then survives
        // for the next tick.
        g_rereadRequested = false;
        lf_loadAndCalculate();
        return;
    }
    // A redo starts a fetch of its own, so the position checks wait for a later tick.
    if (lf_redoParkingWithParkedTraffic()) return;
    const core::Position user = gf_userPosition();
    if (lf_isUnsetPosition(user)) return;
    // The list is read and sorted only after the user has moved. At the same position the
    // distances still hold.
    if (user != g_parkingUserPosition) {
        g_parkingUserPosition = user;
        g_parkAirportList = g_sources.parkAirports();
        lf_sortParkAirports(user);
    }
    if (airports::g_parkAirportCode.empty())
        lf_checkUserOnGround(user, starting);
    else
        lf_checkParkAirportInSight(user);
}

// Without a park airport there are two ways to one. In flight it is the nearest entry of the
// park-airport list, within range and height. On the ground it is the nearest airport of the whole
// airport list within 5 nm, provided it has a parking file.
void lf_checkUserOnGround(const core::Position& user, bool starting) {
    if (!simlink::g_userOnGround.load()) {
        if (g_parkAirportList.empty()) return;
        const ParkAirportEntry& first = g_parkAirportList.front();
        // A distance or height exactly at its limit still counts as in sight.
        if (first.distance_nm > core::AIRPORT_RANGE.value() || g_userState.altAboveGround_ft > core::AIRPORT_HEIGHT.value())
            return;
        lf_makeParkAirport(first.code);
        core::g_mainWindow.setStatusLine(fmt::format("{} in sight at {:.1F} nm", first.code, first.distance_nm), true);
        lf_requestCalculation(false);
        return;
    }
    const auto airport = lf_nearestAirport(user, kOnGroundReach_nm);
    if (!airport) {
        core::g_mainWindow.setStatusLine("User aircraft on the ground, no airport in sight", true);
        return;
    }
    const std::string text = airports::gf_airportDisplayText(*airport);
    // Tested before lf_makeParkAirport, so an airport without a parking file does not become the
    // park airport and the next tick looks again.
    if (!g_sources.parkingFileExists(airport->code)) {
        core::g_mainWindow.setStatusLine(fmt::format("User aircraft on the ground at {}, no airport file found", text), true);
        return;
    }
    core::g_logger.logf("User aircraft on the ground at {}", text);
    lf_makeParkAirport(airport->code);
    if (!starting) {
        lf_requestCalculation(false);
        return;
    }
    // The calculation runs at once when starting. A request still standing would make the next
    // tick calculate a second time.
    g_rereadRequested = false;
    lf_loadAndCalculate();
}

void lf_checkParkAirportInSight(const core::Position& user) {
    // On the ground the park airport is kept, whatever the distance.
    if (simlink::g_userOnGround.load()) return;
    const auto park = gf_parkAirportPosition();
    if (!park) return;
    const double d_nm = core::gf_distanceNm(user, *park);
    const std::string parkText = lf_airportText(airports::g_parkAirportCode);
    // The same limits as for coming into sight, so an airport just chosen is not dropped at an
    // unchanged position.
    if (d_nm > core::AIRPORT_RANGE.value() || g_userState.altAboveGround_ft > core::AIRPORT_HEIGHT.value()) {
        core::g_logger.log("");
        core::g_logger.logf("{} {} is out of sight ({:.1F} nm), parked aircraft will be removed", core::gf_logTimePrefix(),
                            parkText, d_nm);
        lf_flushParkAirport();
        return;
    }
    if (g_parkAirportList.empty()) return;
    const ParkAirportEntry& first = g_parkAirportList.front();
    // Another listed airport takes over when it is at least as near: with the park airport at 12
    // nm and the other at 9 nm, the parking is cleared. The code is then empty, and a later tick
    // chooses the new airport through lf_checkUserOnGround.
    if (first.code != airports::g_parkAirportCode && first.distance_nm <= core::AIRPORT_RANGE.value() &&
        first.distance_nm <= d_nm) {
        core::g_logger.log("");
        core::g_logger.logf("{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                            core::gf_logTimePrefix(), first.code, first.distance_nm, parkText);
        lf_flushParkAirport();
    }
}

// Takes away the static aircraft and the live ones at stands. Live aircraft in other phases keep
// running.
void lf_flushParkAirport() {
    g_staticPositions.clear();
    lf_removeAllStaticParked();
    for (SimAircraft& live : g_liveAircraft) {
        if (live.phase != PhaseAtStand) continue;
        if (live.state == StateInSim) {
            gf_markForRemoval(live);
        } else if (live.state == StateCreateRequested || live.state == StateNew) {
            // A creation still waiting is dropped. If none could be dropped, the aircraft is on
            // its way into the simulator and is marked to go once it is there.
            if (!gf_dropPendingLiveCreates(live.callsign)) live.removeWhenCreated = true;
        }
    }
    lf_endParkAirport();
    lf_syncLiveCountLocked();
}

void lf_endParkAirport() {
    airports::gf_stopParkAirport();
    // An answer arriving later would otherwise be placed against a stand list that is gone.
    lf_dropParkedFetch();
    lf_forgetMissedParkedTraffic();
    airports::g_parkAirportCode.clear();
    airports::g_parkAirportName.clear();
    feed::g_rtTrafficClient.setParkAirport(std::nullopt);
    airports::g_parkAirportUpdateCount.store(0);
    core::g_mainWindow.parkingUpdates.store(0);
    g_removedParked.clear();
    g_staticPositions.clear();
    // Stand numbers of the old list mean nothing to the next one.
    for (SimAircraft& live : g_liveAircraft) live.standId = 0;
    for (ParkedAircraft& parked : g_parkedAircraft) parked.standId = 0;
    airports::g_stands.clear();
    g_softLearningAllowed = false;
    core::g_mainWindow.parkAirportText.set("");
    core::g_mainWindow.reservedStandText.set("");
    core::g_mainWindow.standCount.store(0);
    core::g_mainWindow.parkAirportActive.store(false);
    core::g_mainWindow.invalidateBand(std::nullopt);
}

std::string lf_refreshParkAirportList() {
    // Emptied before the first check, so a failure leaves no stands of the previous airport
    // behind.
    airports::g_stands.clear();
    const std::string& code = airports::g_parkAirportCode;
    if (!g_sources.parkingFileExists(code)) return fmt::format("{} not found", code);
    std::string text = g_sources.loadStands(code);
    if (!text.empty()) return text;
    lf_setSoftLearning(airports::g_stands.size());
    airports::g_parkAirportActive.store(true);
    // The band's counters are known from here on (the wanted count too, long before the parked
    // traffic answers the calculation): then the band shows them.
    core::g_mainWindow.standCount.store(static_cast<std::int32_t>(airports::g_stands.size()));
    gf_wantedParkedCount();
    core::g_mainWindow.parkAirportActive.store(true);
    // Comes before the reserved stand is read, so a stand the user has just taken is shown
    // already.
    lf_rememberUserStand();
    if (!g_parkAirportList.empty() && g_parkAirportList.front().code == code) {
        const std::string& reserved = g_parkAirportList.front().reservedStand;
        core::g_mainWindow.reservedStandText.set(reserved);
        core::g_mainWindow.reservedStandOk.store(!reserved.empty() && lf_standById(reserved) != nullptr);
    }
    // Room for 64 more stands: as long as no more are added, the vector does not move its
    // elements, and pointers to stands stay valid.
    airports::g_stands.reserve(airports::g_stands.size() + 64);
    core::g_mainWindow.invalidateBand(std::nullopt);
    return text;
}

std::size_t lf_updateParkedCounter(bool show) {
    std::size_t count = 0;
    std::uint64_t halfHours = 0;
    const core::WeekSlot now = core::gf_currentWeekSlot();
    for (const ParkedAircraft& p : g_parkedAircraft) {
        // An aircraft being removed is still counted until it is gone.
        if (p.state != StateInSim && p.state != StateRemoving) continue;
        ++count;
        halfHours += core::gf_weekSlotDistance(core::WeekSlot::fromPacked(p.parkedSince), now);
    }
    // Called on every tick: the parking band is repainted only when what it shows changed.
    bool changed = core::g_mainWindow.parkedStatic.exchange(static_cast<std::int32_t>(count)) !=
                   static_cast<std::int32_t>(count);
    if (show && !core::WEEK.value()) {
        // Two half hours make an hour: 3 aircraft parked for 4, 6 and 8 half hours give 18 / 6 =
        // 3.0, shown as 3.5 after adding 0.5. The case of no aircraft avoids a division by zero.
        const float shown =
            count == 0 ? 0.0F : static_cast<float>(static_cast<double>(halfHours) / (2.0 * static_cast<double>(count)) + 0.5);
        // The exchange must stand before "|| changed". The other way round, a changed count would
        // cut the expression short and the new average would not be stored.
        changed = core::g_mainWindow.staticAverageFit.exchange(shown) != shown || changed;
    }
    if (changed) core::g_mainWindow.invalidateBand(core::kParkingBand);
    return count;
}

// For callers that do not hold g_trafficMutex. Those that do use lf_updateParkedCounter.
std::size_t gf_updateParkedCounter(bool show) {
    std::lock_guard lock(g_trafficMutex);
    return lf_updateParkedCounter(show);
}

}  // namespace traffic
