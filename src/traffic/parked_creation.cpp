/*
 * Turns static positions into aircraft waiting for creation, one per call, and takes aircraft away
 * when the stands hold more than wanted. lf_fillStaticParking pops the last position and drops it
 * if the stand is held or an arrival's records lead onto it. Otherwise it puts the aircraft in
 * g_parkedAircraft and a request with the same id in g_parkedCreateQueue. That id ties the two
 * lists: dropping a queued request erases its aircraft too. The set-up functions need the
 * simulator's object id, so they come after creation. The limit functions choose by standing time
 * and leave the removal to gf_markForRemoval.
 */
#include "traffic/parked_creation.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "catalogue/aircraft_types.h"
#include "catalogue/livery_matching.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"
#include "simlink/sim_queues.h"
#include "traffic/live_lifecycle.h"
#include "traffic/parked_make_place.h"
#include "traffic/parking_state.h"
#include "traffic/removal_rules.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr std::uint32_t kMaxParkedId = 9999;

// An aircraft still on its way to the stand counts like one standing there. Adjacency is read from
// this stand's own list, so the live aircraft's stand need not be looked up.
bool lf_standsAtOrNextTo(const SimAircraft& live, const airports::Stand& stand) {
    if (live.phase != PhaseToStand && live.phase != PhaseAtStand) return false;
    if (live.standId == stand.number) return true;
    return std::find(stand.adjacentStands.begin(), stand.adjacentStands.end(), live.standId) !=
           stand.adjacentStands.end();
}

// A live aircraft holds the stand or one overlapping it: no static parked aircraft there.
bool lf_liveHoldsStand(const StaticPosition& position, const airports::Stand* stand) {
    for (const SimAircraft& live : g_liveAircraft) {
        // An aircraft being removed no longer blocks the stand.
        if (live.state == StateRemoving) continue;
        // Without the stand's data its neighbours are unknown, so only an equal stand number
        // counts.
        if (stand == nullptr) {
            if ((live.phase == PhaseToStand || live.phase == PhaseAtStand) && live.standId == position.standId) {
                if (core::LOG.value())
                    core::g_logger.logf("{:8}: no static parking for {}, live aircraft {} standing here",
                                        lf_standName(position.standId), position.callsign, live.callsign);
                return true;
            }
            continue;
        }
        if (!lf_standsAtOrNextTo(live, *stand)) continue;
        if (core::LOG.value()) {
            if (live.standId == stand->number)
                core::g_logger.logf("{:8}: no static parking for {}, live aircraft {} standing here", stand->id,
                                    position.callsign, live.callsign);
            else
                core::g_logger.logf("{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly colliding",
                                    stand->id, position.callsign, live.callsign, lf_standName(live.standId));
        }
        return true;
    }
    return false;
}

// Looks at aircraft in every state, so an id stays taken until its aircraft is erased from the
// list, even while it is being removed.
bool lf_parkedIdInUse(std::uint32_t id) {
    return std::any_of(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const ParkedAircraft& p) { return p.id == id; });
}

bool lf_isParkedAtStand(const SimAircraft& a) { return a.state == StateInSim && a.phase == PhaseAtStand; }

}  // namespace

std::uint32_t lf_nextParkedId() {
    // The search goes on from the last id given: after 41 comes 42, after 9999 comes 1. 9999 tries
    // meet each id once, so a full list ends the loop.
    for (std::uint32_t tries = 0; tries < kMaxParkedId; ++tries) {
        g_parkedIdCounter = g_parkedIdCounter >= kMaxParkedId ? 1 : g_parkedIdCounter + 1;
        if (!lf_parkedIdInUse(g_parkedIdCounter)) return g_parkedIdCounter;
    }
    return 0;  // every id in use
}

std::string lf_parkedTailNumber(const StaticPosition& position, std::uint32_t id) {
    if (position.callsign.empty()) return fmt::format("{}{}{}", position.airline, id, "*");
    // "ABC12_" becomes "ABC12*"; a name already ending in "*" gets no second one.
    std::string tail = position.stays ? position.callsign : position.coupleCallsign;
    while (!tail.empty() && tail.back() == '_') tail.pop_back();
    if (!tail.ends_with('*')) tail += '*';
    return tail;
}

void lf_parkedSetUp(std::uint32_t objectId, std::uint32_t category, bool cargoStand, std::uint32_t& lastThrottleStep,
                    std::uint32_t& lastFlapsStep) {
    simlink::gf_queueThrottle(objectId, lastThrottleStep, 0);
    simlink::gf_queueFlaps(objectId, category, lastFlapsStep, 0);
    simlink::gf_queueEngineShutdown(objectId);
    // The remainders 0 to 8 of 0 to 9 switch the cabin lights on, so about nine aircraft in ten
    // have them. At a cargo stand no random number is drawn.
    const std::uint32_t cabin = !cargoStand && core::gf_threadRandomEngine()() % 10 <= 8 ? 1 : 0;
    simlink::gf_queueLights(objectId,
                            {static_cast<std::uint32_t>(core::NAV_LIGHTS_WHILE_PARKED.value() ? 1 : 0), 0, 0, 0, 0, 1, cabin});
}

void lf_parkedSetUp(ParkedAircraft& aircraft) {
    lf_parkedSetUp(aircraft.objectId, aircraft.category, aircraft.cargoStand, aircraft.lastThrottleStep,
                   aircraft.lastFlapsStep);
}

void lf_parkedSetUp(SimAircraft& aircraft) {
    lf_parkedSetUp(aircraft.objectId, aircraft.category, aircraft.cargoStand, aircraft.motion.lastThrottleStep,
                   aircraft.motion.lastFlapsStep);
}

void lf_fillStaticParking() {
    if (airports::g_stands.empty() || g_staticPositions.empty()) return;
    // Taken off the list before any check: a position turned down below is not tried again, and
    // the next call goes on with the one before it.
    const StaticPosition position = std::move(g_staticPositions.back());
    g_staticPositions.pop_back();
    if (position.alreadyParked) return;  // that aircraft keeps its stand
    const airports::Stand* stand = lf_standByNumber(position.standId);
    // Asked before the missing stand is reported, as the check also works without the stand's
    // data. A live aircraft there ends the call without the error.
    if (lf_liveHoldsStand(position, stand)) return;
    if (stand == nullptr) {
        core::g_logger.logErrorf("stand with id {} not found", lf_standName(position.standId));
        return;
    }
    // Never two static parked aircraft on one stand.
    if (std::any_of(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const ParkedAircraft& p) {
            // An aircraft still waiting for its creation holds the stand too; one being removed
            // does not.
            return p.standId == stand->number && p.state != StateRemoving;
        }))
        return;
    // If a later check turns the position down, the id stays free, because only aircraft in
    // g_parkedAircraft hold one. The counter has moved on and reaches it again after a full round.
    const std::uint32_t id = lf_nextParkedId();
    if (id == 0) return;
    core::TrafficRecord record;
    record.airline = position.airline;
    record.model = position.type;
    // The callsign field carries the tail number from here on; the position's own callsign is kept
    // in coupleFirst.
    record.callsign = lf_parkedTailNumber(position, id);
    record.coupleFirst = position.callsign;
    record.coupleSecond = position.coupleCallsign;
    record.registration = position.registration;
    core::InjectedAircraft head(record);
    head.category = catalogue::gf_typeCategory(head.model);
    head.size = catalogue::gf_wingspanOf(head.model);
    head.hexId = id;
    ParkedAircraft aircraft;
    lf_copyInjectedAircraft(aircraft, head);
    aircraft.id = id;
    aircraft.standId = stand->number;
    aircraft.standLat_deg = stand->latitude;
    aircraft.standLon_deg = stand->longitude;
    aircraft.standHeading_rad = stand->heading;
    aircraft.cargoStand = stand->cargo;
    // Needs the size and the stand's coordinates set above: with sizes of 0.01 nm each the limit
    // is 0.02 * 1.1 = 0.022 nm, about 41 m. A size or position still at 0 would make the test miss
    // the arrival.
    if (const SimAircraft* arrival = lf_arrivalLeadingOnto(aircraft)) {
        if (core::LOG.value())
            core::g_logger.logf("{:8}: no static parking for {}, live aircraft {} taxiing onto it", stand->id,
                                position.callsign, arrival->callsign);
        return;
    }
    // The last check that can turn the position down. Nothing has been queued yet, so there is
    // nothing to undo.
    if (!catalogue::gf_matchLiveryParked(aircraft, stand->id, stand->cargo)) return;
    aircraft.fromParkedTraffic = position.fromParkedTraffic;
    // An age of 3 sets the time three half-hour slots back. The stand limit thus ranks the
    // aircraft by how long it has been seen there, not by when it was created here.
    aircraft.parkedSince = lf_slotsBack(core::gf_currentWeekSlot(), position.age).packed();
    aircraft.sourceId = position.id;
    aircraft.state = StateCreateRequested;
    simlink::CreateRequest request;
    request.position.Latitude = stand->latitude;
    request.position.Longitude = stand->longitude;
    request.position.Altitude = 0;
    request.position.Pitch = 0;
    request.position.Bank = 0;
    // The stand's heading is in radians, the request's in degrees: 1.5708 becomes 90.
    request.position.Heading = stand->heading * 57.29577951308232;
    request.position.OnGround = 1;
    request.position.Airspeed = 0;
    request.tailNumber = aircraft.callsign;
    request.title = aircraft.liveryTitle;
    request.id = id;
    // The request has to be filled before this move, which empties the aircraft's strings. Both
    // entries go in together, so that a queued request has its aircraft.
    g_parkedAircraft.push_back(std::move(aircraft));
    g_parkedCreateQueue.push_back(std::move(request));
}

namespace {

// Every aircraft the stand limit takes away is named in the log, a static parked one as a live
// one: a parked aircraft that vanishes from a stand far from the arrival is otherwise a riddle.
template <typename Aircraft>
void lf_enforceMaxPark(Aircraft& aircraft) {
    core::g_logger.logf("{:}: {:8} max park exceeded, removed", lf_standName(aircraft.standId), aircraft.callsign);
    gf_markForRemoval(aircraft);
}

}  // namespace

// One call marks at most one live and one parked aircraft. With 10 wanted, 10 live and 3 parked,
// an arrival makes 11 live, so the longest standing goes; the total of 14 is still above 10, so a
// parked one goes too.
void lf_enforceStandLimit(bool arriving) {
    if (core::RT_PARKTRAFFIC_ONLY.value()) return;
    const auto live = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), lf_isParkedAtStand);
    const std::int64_t wanted = core::g_mainWindow.maxPark.load();
    const std::int64_t extra = arriving ? 1 : 0;
    // A limit below 1 switches off only the live half: with 0 wanted, live aircraft stay while
    // parked ones go, one per call.
    if (!core::INITIAL_LOAD_ONLY.value() && wanted >= 1 && live + extra > wanted) {
        SimAircraft* longest = nullptr;
        for (SimAircraft& a : g_liveAircraft)
            if (lf_isParkedAtStand(a) && (longest == nullptr || a.arrivalTime < longest->arrivalTime)) longest = &a;
        if (longest != nullptr) lf_enforceMaxPark(*longest);
    }
    const auto parked = std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [](const ParkedAircraft& p) {
        // One being removed still counts, one waiting for its creation does not.
        return p.state == StateInSim || p.state == StateRemoving;
    });
    if (parked == 0 || parked + live + extra <= wanted) return;
    // The one parked longest; one already leaving is no choice.
    ParkedAircraft* oldest = nullptr;
    for (ParkedAircraft& p : g_parkedAircraft) {
        if (p.state != StateInSim) continue;
        if (oldest == nullptr ||
            lf_weekSlotBefore(core::WeekSlot::fromPacked(p.parkedSince), core::WeekSlot::fromPacked(oldest->parkedSince)))
            oldest = &p;
    }
    // Stays null when the parked aircraft counted are all being removed already.
    if (oldest != nullptr) lf_enforceMaxPark(*oldest);
}

// With n at 0 nothing goes; with n above the number standing, all of them go. Equal arrival times
// keep the order of the list.
void lf_removeLongestStandingLive(std::size_t n) {
    std::vector<const SimAircraft*> standing;
    for (const SimAircraft& a : g_liveAircraft)
        if (lf_isParkedAtStand(a)) standing.push_back(&a);
    std::stable_sort(standing.begin(), standing.end(),
                     [](const SimAircraft* a, const SimAircraft* b) { return a->arrivalTime < b->arrivalTime; });
    std::vector<std::uint32_t> addresses;
    for (std::size_t i = 0; i < standing.size() && i < n; ++i) addresses.push_back(standing[i]->hexId);
    for (SimAircraft& a : g_liveAircraft) {
        if (std::find(addresses.begin(), addresses.end(), a.hexId) == addresses.end() || a.state == StateRemoving) continue;
        core::g_logger.logf("live parked {} at {} removed", core::gf_recordLine(a), lf_standName(a.standId));
        gf_markForRemoval(a);
    }
}

// The tail number must match in full, including its "*". An aircraft whose request has already
// left the queue is not touched. Returns whether a request was dropped.
bool lf_dropPendingParkedCreates(std::string_view tailNumber) {
    std::vector<std::uint32_t> dropped;
    std::deque<simlink::CreateRequest> kept;
    for (auto& request : g_parkedCreateQueue) {
        if (request.tailNumber == tailNumber)
            dropped.push_back(request.id);
        else
            kept.push_back(std::move(request));
    }
    g_parkedCreateQueue.swap(kept);
    if (dropped.empty()) return false;
    std::erase_if(g_parkedAircraft, [&](const ParkedAircraft& p) {
        const bool drop = std::find(dropped.begin(), dropped.end(), p.id) != dropped.end();
        // The stand is freed while the aircraft's entry still exists. erase_if asks once per
        // aircraft, so this runs once for each one dropped.
        if (drop) lf_freeStandOnErase(p);
        return drop;
    });
    return true;
}

}  // namespace traffic
