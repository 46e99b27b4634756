/*
 * Holds the entry points through which other code starts, ticks, queries and clears the live and
 * parked aircraft. The gf_ functions here that touch the aircraft lists hold g_trafficMutex for
 * the whole call and then work on the lists or pass on to an lf_ function, which relies on that
 * lock being held. Event and feed buffers have mutexes of their own, taken inside g_trafficMutex
 * where both are needed. Removal goes through aircraft states and g_removeQueue, whose object ids
 * are finally handed to the simulator's queue. Results for the user go to the main window's fields
 * and counters, followed by a redraw request.
 */
#include "traffic/traffic_services.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/park_airports.h"
#include "airports/stand_list.h"
#include "catalogue/livery_matching.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/paths.h"
#include "feed/rt_client.h"
#include "simlink/sim_queues.h"
#include "core/run_flags.h"
#include "simlink/user_aircraft.h"
#include "traffic/coupled_search.h"
#include "traffic/parked_traffic_redo.h"
#include "traffic/parking_adjust.h"
#include "traffic/parking_state.h"
#include "traffic/parking_tick.h"
#include "traffic/stand_options.h"
#include "traffic/static_parking.h"
#include "traffic/feed_handover.h"
#include "traffic/live_lifecycle.h"
#include "traffic/removal_rules.h"
#include "traffic/sim_event_handling.h"
#include "traffic/traffic_state.h"
#include "traffic/traffic_tick.h"
#include "traffic/user_collision.h"

namespace traffic {

namespace {

void lf_deleteCallsignObjectIdFile() {
    if (std::filesystem::exists(core::g_callsignObjectIdFileName))
        std::filesystem::remove(core::g_callsignObjectIdFileName);
}

// The exchange stores the new value and yields the old one in a single step, so the band is
// redrawn when the number changed and a repeated value costs no redraw.
void lf_setShownCount(std::atomic<std::int32_t>& shown, std::int32_t value) {
    if (shown.exchange(value) != value) core::g_mainWindow.invalidateBand(std::nullopt);
}

}  // namespace

// The reserved sizes are starting capacities, not limits: a list that outgrows its size still
// grows, at the cost of a reallocation that moves its elements.
void gf_initTrafficState() {
    std::lock_guard lock(g_trafficMutex);
    g_liveAircraft.reserve(512);
    g_parkedAircraft.reserve(256);
    airports::g_stands.reserve(512);
    {
        // Taken while g_trafficMutex is held. gf_resetTrafficState nests the two in the same
        // order; code that took them the other way round could deadlock with either function.
        std::lock_guard eventLock(simlink::g_simEventMutex);
        simlink::g_simEvents.reserve(256);
    }
    g_lightEvents.reserve(128);
    g_createHexIds.reserve(64);
    g_staticPositions.reserve(256);
    g_ghostList.reserve(64);
    for (auto& buffer : simlink::g_positionBuffers) buffer.reserve(512);
    lf_deleteCallsignObjectIdFile();
}

// Empties the lists and g_removeQueue without sending removals for what they held. Once they are
// cleared the object ids are gone from here, so objects still in the simulator have to go through
// gf_takeTrafficOutOfSimulator first.
void gf_resetTrafficState() {
    std::lock_guard lock(g_trafficMutex);
    airports::g_parkAirportCode.clear();
    lf_setShownCount(core::g_mainWindow.liveCount, 0);
    lf_setShownCount(core::g_mainWindow.parkedLive, 0);
    lf_setShownCount(core::g_mainWindow.parkedStatic, 0);
    {
        std::lock_guard eventLock(simlink::g_simEventMutex);
        simlink::g_simEvents.clear();
    }
    g_lightEvents.clear();
    g_ghostList.clear();
    g_staticPositions.clear();
    g_liveryMemory.clear();
    airports::gf_clearParkAirports();
    g_createHexIds.clear();
    g_liveCreateQueue.clear();
    g_parkedCreateQueue.clear();
    g_removeQueue.clear();
    g_parkedAircraft.clear();
    g_identityCheckList.clear();
    g_collectedCallsigns.clear();
    g_collectedHexIds.clear();
    g_queriedObjectId = 0;
    g_pendingPositions->clear();
    g_userState = {};
    lf_forgetUserGroundPosition();
    {
        // The buffer, its pending count, its drain counter, the batches handed over and the feed
        // clock are reset under one lock, so that a thread taking this mutex cannot find an empty
        // buffer with counts left from before.
        std::lock_guard bufferLock(g_trafficBufferMutex);
        g_trafficBuffer.clear();
        g_trafficBufferPending = 0;
        g_trafficDrainCounter = 0;
        g_trafficBufferFast = false;
        g_handedBatches.clear();
        g_feedClock = {};
    }
    lf_deleteCallsignObjectIdFile();
    // Redraws the band if a parking run was marked busy until now; the exchange reads and clears
    // the mark together.
    if (core::g_mainWindow.parkingBusy.exchange(false)) core::g_mainWindow.invalidateBand(std::nullopt);
    g_liveAircraft.clear();
    airports::g_stands.clear();
    feed::g_qnhHpa.store(feed::kStandardQnh_hPa);
    feed::g_rtTrafficClient.setParkAirport(std::nullopt);
    airports::g_parkAirportName.clear();
    airports::g_parkAirportPublisher.clear();
    airports::g_parkAirportAltitude = -1;
    airports::g_parkAirportAltitude_ft = -1.0;
    airports::g_parkAirportUpdateCount.store(0);
    g_unmatchedList.clear();
    lf_dropParkedFetch();
    lf_forgetMissedParkedTraffic();
    lf_resetParkingState();
    lf_clearExcludedOptions();
    g_parkAirportList.clear();
    g_trafficTickCount.store(0);
}

// The flag belongs to the buffer's mutex, so this setter and its getter take that one alone and
// leave g_trafficMutex out.
void gf_setTrafficBuffering(bool on) {
    std::lock_guard lock(g_trafficBufferMutex);
    g_trafficBuffering = on;
}

bool gf_trafficBuffering() {
    std::lock_guard lock(g_trafficBufferMutex);
    return g_trafficBuffering;
}

void gf_trafficSimTick() {
    std::lock_guard lock(g_trafficMutex);
    lf_trafficSimTick();
}

void gf_processSimEvents() {
    std::lock_guard lock(g_trafficMutex);
    // The reader hands batches over while the flight is paused too: matched here, they do
    // not pile up until it resumes.
    lf_matchHandedBatches();
    lf_processSimEvents();
}

// Aircraft in the simulator are marked for removal at once. Those merely requested have no object
// to remove yet, so they carry removeWhenCreated until the simulator reports them. The lists
// themselves stay filled, because that later report still has to find its aircraft and the flag on
// it.
void gf_takeTrafficOutOfSimulator() {
    std::lock_guard lock(g_trafficMutex);
    // Logged before anything is marked, since the parking counts are taken from the aircraft as
    // they stand now.
    core::g_logger.log(gf_trafficSummaryText());
    if (!airports::g_parkAirportCode.empty()) core::g_logger.log(lf_parkingBandText());
    for (SimAircraft& aircraft : g_liveAircraft) {
        if (aircraft.state == StateInSim || aircraft.state == StateLiveryChange) gf_markForRemoval(aircraft);
        if (aircraft.state != StateCreateRequested) continue;
        // Reported by the simulator and waiting for its lights: its object is known.
        if (aircraft.objectId != 0)
            gf_markForRemoval(aircraft);
        else
            aircraft.removeWhenCreated = true;  // removed as soon as the simulator reports it
    }
    for (ParkedAircraft& aircraft : g_parkedAircraft) {
        if (aircraft.state == StateInSim) gf_markForRemoval(aircraft);
        if (aircraft.state == StateCreateRequested) aircraft.removeWhenCreated = true;
    }
    // A static parked aircraft waiting for its lights has its object id in its light entry.
    for (simlink::SimEvent& entry : g_lightEvents) {
        if (entry.kind != simlink::kParkedCreated || entry.counter < 0) continue;
        g_removeQueue.push_back(entry.objectId);
        // The entry is marked rather than erased, as erasing inside this loop would invalidate its
        // iterator.
        entry.counter = kLightEventDone;
    }
    g_createHexIds.clear();
    g_liveCreateQueue.clear();
    g_parkedCreateQueue.clear();
    // Drained last, so that the ids pushed from the light entries above go out in this same call.
    // The id is read before the pop, which destroys the front element.
    while (!g_removeQueue.empty()) {
        simlink::gf_queueRemoveObject(g_removeQueue.front());
        g_removeQueue.pop_front();
    }
}

void gf_refreshCollectedTrafficIds() {
    std::lock_guard lock(g_trafficMutex);
    lf_refreshCollectedTrafficIds();
}

// Replaces both collections with what the feed has gathered, rather than adding to them. Takes no
// lock: the caller must hold g_trafficMutex, as the gf_ wrapper does.
void lf_refreshCollectedTrafficIds() {
    feed::CollectedTrafficIds collected = feed::gf_takeCollectedTrafficIds();
    g_collectedCallsigns = std::move(collected.callsigns);
    g_collectedHexIds = std::move(collected.hexIds);
}

void gf_clearMatchMemo() {
    std::lock_guard lock(g_trafficMutex);
    g_liveryMemory.clear();
}

// Writes one entry for the whole list, a line for each item, and leaves the list filled;
// gf_clearNoMatchList is what empties it.
void gf_logUnmatched() {
    std::lock_guard lock(g_trafficMutex);
    if (g_unmatchedList.empty() || !core::g_logger.isOn()) return;
    std::string text = "\nNo match found for: ";
    for (const std::string& line : g_unmatchedList) text += "\n" + line;
    text += "\n";
    core::g_logger.log(text);
}

void gf_stopParkAirportAtExit() {
    std::lock_guard lock(g_trafficMutex);
    airports::gf_stopParkAirport();
}

void gf_parkingTick(bool starting) {
    std::lock_guard lock(g_trafficMutex);
    lf_parkingTick(starting);
}

// Returns false when the park airports cannot be read, and then leaves message untouched. True
// covers both other outcomes, a changed reservation and nothing to change, which the caller can
// tell apart by the message alone.
bool gf_checkReservedStand(bool reread, std::string& message) {
    std::lock_guard lock(g_trafficMutex);
    const auto list = gf_parkingSources().readParkAirports();
    if (!list) return false;
    g_parkAirportList = *list;
    lf_sortParkAirports(gf_userPosition());
    const std::string reserved = lf_reservedStand();
    // The new reservation is taken over when the airport sorted first is the one already in use,
    // no parking run is busy and the user's own stand field is empty. The check for an empty list
    // has to stay ahead of front(), which is undefined on an empty list.
    if (reread && simlink::g_userOnGroundKnown.load() && !core::g_mainWindow.parkingBusy.load() &&
        !airports::g_parkAirportCode.empty() && !g_parkAirportList.empty() &&
        g_parkAirportList.front().code == airports::g_parkAirportCode && core::g_mainWindow.userStandText.empty()) {
        const std::string wanted = g_parkAirportList.front().reservedStand;
        // With "A12" reserved, a list that now says "B3" frees A12 and blocks B3; one that names
        // no stand, or A12 again, changes nothing.
        if (!wanted.empty() && wanted != reserved) {
            message = fmt::format("reserved stand changed from \"{}\" to \"{}\"", reserved, wanted);
            // The old stand is freed before the new one is blocked. Either name may be missing
            // from the stands, in which case its lookup gives null and that step is skipped.
            if (airports::Stand* old = lf_standById(reserved)) old->blocked = false;
            core::g_mainWindow.reservedStandText.set(wanted);
            lf_clearReservedStand();
            if (airports::Stand* stand = lf_standById(wanted)) stand->blocked = true;
            core::g_mainWindow.invalidateBand(std::nullopt);
            return true;
        }
    }
    message = "park airports and stands are okay";
    return true;
}

bool gf_staticParkingBusy() { return core::g_mainWindow.parkingBusy.load(); }
void gf_clearReservedStand() {
    std::lock_guard lock(g_trafficMutex);
    lf_clearReservedStand();
}
// Serves one waiting hex id a call, which spreads the searches over several calls. coupleSearched
// keeps the search to once for each live aircraft, and its callsign is tested after the search;
// without one, no parked aircraft is compared.
void gf_serveCoupledSearch() {
    std::lock_guard lock(g_trafficMutex);
    if (g_identityCheckList.empty()) return;
    // A static parked aircraft that is this live aircraft gives way to it.
    if (SimAircraft* live = lf_liveByHexId(g_identityCheckList.front())) {
        if (!live->coupleSearched) {
            lf_searchForCoupledCsAroundThisTime(core::WeekSlot::fromPacked(core::g_currentWeekSlot.load()), *live);
            live->coupleSearched = true;
        }
        if (!live->callsign.empty()) {
            for (ParkedAircraft& parked : g_parkedAircraft)
                if (gf_replaceSameIdentity(*live, parked)) break;
        }
    }
    // Popped also when its aircraft has left the list, so that it cannot block the ones behind.
    g_identityCheckList.pop_front();
}

// Looks for an exact callsign among aircraft already in the simulator. One still waiting to be
// created is reported as unknown.
void gf_reportCallsignQuery() {
    std::lock_guard lock(g_trafficMutex);
    const std::string wanted = core::CALLSIGN_2_OBJECTID.value();
    const auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const SimAircraft& a) {
        return a.callsign == wanted && a.state == StateInSim;
    });
    if (it != g_liveAircraft.end()) {
        g_queriedObjectId = it->objectId;
        core::g_mainWindow.callsignQueryText.set(fmt::format("= {}", it->objectId));
    } else {
        core::g_mainWindow.callsignQueryText.set("");
        core::g_mainWindow.setStatusLine(fmt::format("callsign \"{}\" is unknown", wanted), true);
    }
    core::g_mainWindow.invalidateBand(std::nullopt);
}

void gf_removeAllStaticParked() {
    std::lock_guard lock(g_trafficMutex);
    lf_removeAllStaticParked();
}

void gf_avoidUserCollision() {
    std::lock_guard lock(g_trafficMutex);
    lf_avoidUserCollision();
}

// Stops at the first live aircraft found to block the user's, so those behind it in the list are
// not looked at in this call.
void gf_avoidAirborneUserCollision() {
    std::lock_guard lock(g_trafficMutex);
    for (SimAircraft& live : g_liveAircraft)
        if (gf_blocksUserAircraft(live)) return;
}

// Compares taxiing aircraft with the parked ones, leaving out those on a take-off or landing roll.
void gf_avoidLiveParkedCollisions() {
    std::lock_guard lock(g_trafficMutex);
    if (g_parkedAircraft.empty()) return;
    for (SimAircraft& live : g_liveAircraft) {
        if (!live.onGround || live.state != StateInSim || (live.phase != PhaseTaxi && live.phase != PhaseToStand) ||
            live.motion.takeOffRoll || live.motion.landingRoll || live.position() == live.lastCheckedPosition)
            continue;
        // Remembered so that an aircraft standing still is skipped on the next call instead of
        // being compared with each parked one again.
        live.lastCheckedPosition = live.position();
        for (ParkedAircraft& parked : g_parkedAircraft) gf_avoidLiveCollision(live, parked);
    }
}

void gf_blockCallsign(std::string_view callsign) {
    std::lock_guard lock(g_trafficMutex);
    for (SimAircraft& aircraft : g_liveAircraft)
        if (aircraft.state == StateInSim && aircraft.callsign == callsign) gf_markForRemoval(aircraft);
}

void gf_disableParkingControls() {
    std::lock_guard lock(g_trafficMutex);
    lf_disableParkingControls();
}

void gf_enableParkingControls() {
    std::lock_guard lock(g_trafficMutex);
    lf_enableParkingControls();
}

// Sets a flag for the feed client and returns; no calculation is done in this call.
void gf_requestParkingCalculation() { feed::g_rtTrafficClient.collectFlag.store(true); }

// Clears the user's stand field even when the checks below then end the call without an
// adjustment. An arg other than 0 counts as true.
void gf_adjustParking(int arg) {
    std::lock_guard lock(g_trafficMutex);
    core::g_mainWindow.userStandText.set("");
    if (airports::g_parkAirportCode.empty() || airports::g_stands.empty() || lf_parkedFetchPending()) return;
    lf_adjustParking(arg != 0);
}

bool gf_staticParkedListEmpty() {
    std::lock_guard lock(g_trafficMutex);
    return g_parkedAircraft.empty();
}

// A parked twin carries the live callsign with a star, "KLM1366*" for "KLM1366", or the same
// registration. An empty live registration is not compared, as it would match a parked aircraft
// that has none either. One twin at most is marked for each live aircraft.
void gf_removeParkedTwinsOfLiveAircraft() {
    std::lock_guard lock(g_trafficMutex);
    for (const SimAircraft& live : g_liveAircraft) {
        if (live.state != StateInSim || !live.onGround) continue;
        const std::string parkedCallsign = live.callsign + "*";
        const auto twin = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const ParkedAircraft& p) {
            return p.state == StateInSim && (p.callsign == parkedCallsign ||
                                             (!live.registration.empty() && p.registration == live.registration));
        });
        if (twin != g_parkedAircraft.end()) gf_markForRemoval(*twin);
    }
}

std::size_t gf_noMatchCount() {
    std::lock_guard lock(g_trafficMutex);
    return g_unmatchedList.size();
}

void gf_clearNoMatchList() {
    std::lock_guard lock(g_trafficMutex);
    g_unmatchedList.clear();
}

void gf_setWorkingMaximumLive(int) {}

void gf_syncLiveCount() {
    std::lock_guard lock(g_trafficMutex);
    lf_syncLiveCount();
}

// Needs g_trafficMutex held by the caller. A limit left at its default means none.
void lf_syncLiveCount() {
    if (core::MAX_LIVE.value() == core::MAX_LIVE.defaultValue) {
        core::gf_clearEditField(core::MAX_LIVE.controlId);  // no limit: the field shows empty
        return;
    }
    auto inSim = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                               [](const SimAircraft& a) { return a.state == StateInSim; });
    // The surplus is counted down in a local number, not recounted from the list: with 53 in the
    // simulator and a limit of 50 there are at most three passes.
    for (; inSim > core::MAX_LIVE.value(); --inSim)
        if (lf_removeFarthestLive(-1.0)) break;
}

// Rounds the percentage of the stands, halves upward: 25% of 40 stands gives 10, and 25% of 10
// gives 2.5, so 3. A single stand gives 1 whatever the percentage, and so do two or three stands
// below 50%, where rounding could give 0: 3 stands at 10% would be 0.3.
std::int64_t gf_wantedParkedCount() {
    const auto stands = static_cast<std::int64_t>(airports::g_stands.size());
    const std::int32_t percentage = core::parking_percentage.value();
    const std::int64_t wanted = (stands != 1 && (stands > 3 || percentage >= 50))
                                    ? std::llround(percentage * static_cast<double>(stands) / 100.0)
                                    : 1;
    core::g_mainWindow.maxPark.store(static_cast<std::int32_t>(wanted));
    core::g_mainWindow.invalidateBand(std::nullopt);
    return wanted;
}

bool gf_dropPendingLiveCreatesOf(std::string_view callsign) {
    std::lock_guard lock(g_trafficMutex);
    return gf_dropPendingLiveCreates(callsign);
}

// Takes no lock; gf_takeTrafficOutOfSimulator calls it with g_trafficMutex held. The stand count
// comes from the window's counter, not from the stand list.
std::string lf_parkingBandText() {
    // Counted afresh, as each tick counts them for the window, before the exit removes them.
    const std::size_t parkedLive = gf_updateLiveCounter(true);
    const std::size_t parkedStatic = lf_updateParkedCounter(true);
    return fmt::format("Parking at {}: # stands {}, parked live {}, parked static {}", airports::g_parkAirportCode,
                       core::g_mainWindow.standCount.load(), parkedLive, parkedStatic);
}

// Needs no lock, as it reads atomic counters. They are read one after another, so the figures may
// differ slightly if traffic is still changing. The order of steps[0] to steps[5] must match the
// order of the livery labels in the text.
std::string gf_trafficSummaryText() {
    const auto& steps = catalogue::g_matchStepCounts;
    return fmt::format(
        "Traffic: {} live aircraft created, {} removed, {} refused by the simulator, {} without livery, {} flight plans; "
        "liveries by registration {}, airline and type {}, airline and similar type {}, generic {}, "
        "any of the type {}, any of a similar type {}",
        g_trafficCounts.created.load(), g_trafficCounts.removed.load(), g_trafficCounts.refused.load(),
        g_trafficCounts.unmatched.load(), g_trafficCounts.flightPlans.load(), steps[0].load(), steps[1].load(),
        steps[2].load(), steps[3].load(), steps[4].load(), steps[5].load());
}

}  // namespace traffic
