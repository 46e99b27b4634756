#pragma once
// The traffic manager's process-wide state.
//
// Threads: the main loop runs the traffic tick; the traffic reader hands over batches; the
// window and the exit remove aircraft. The aircraft lists, the release queues and every
// other container here belong to the tick and are touched only with g_trafficMutex held:
// the tick holds it for the whole tick, every entry point from another thread takes it.
// The reader never touches them: it stamps its batch with due ticks and leaves it under
// g_trafficBufferMutex (the delay-0 buffer, or the inbox of batches with a positive delay,
// matched at the start of the next tick). The simulator link's events arrive under
// g_simEventMutex and are moved out in one swap. Lock order: g_trafficMutex, then
// g_trafficBufferMutex or g_simQueueMutex; never the other way round.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "feed/live_traffic_record.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/feed_clock.h"
#include "traffic/parked_aircraft.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

extern std::mutex g_trafficMutex;

// The traffic clock: +1 at the end of every tick (10 ms). Read by the reader at hand-over.
extern std::atomic<std::int32_t> g_trafficTickCount;

extern std::vector<SimAircraft> g_liveAircraft;      // in order of creation
extern std::vector<ParkedAircraft> g_parkedAircraft;

// --- under g_trafficBufferMutex
extern std::mutex g_trafficBufferMutex;
extern std::vector<feed::LiveTrafficRecord> g_trafficBuffer;  // at most one first answer's oldest snapshot
extern std::uint64_t g_trafficBufferPending;   // records still to be taken
extern std::int64_t g_trafficDrainCounter;     // ticks since the last drain began
extern bool g_trafficBufferFast;               // more than 150 pending: two per tick
extern bool g_trafficBuffering;                // the first answer's oldest snapshot may enter
// Batches for the matching, due ticks stamped, waiting for the next tick.
extern std::vector<std::vector<feed::LiveTrafficRecord>> g_handedBatches;
extern FeedClock g_feedClock;  // the hand-over's: when the batches' records are due

// --- under g_trafficMutex
extern std::vector<std::uint32_t> g_createHexIds;  // a stack: last in, first out
extern std::deque<simlink::CreateRequest> g_liveCreateQueue;
extern std::deque<simlink::CreateRequest> g_parkedCreateQueue;
extern std::deque<std::uint32_t> g_removeQueue;  // object ids
extern std::vector<StaticPosition> g_staticPositions;
// The tick's half of the position double buffer; the link sends the other.
extern std::vector<simlink::PositionUpdate>* g_pendingPositions;
// The user aircraft's state as copied every 100 ticks.
extern simlink::UserAircraftState g_userState;
extern std::deque<std::uint32_t> g_identityCheckList;  // 24-bit addresses
extern std::set<std::string> g_unmatchedList;
extern std::set<std::string> g_collectedCallsigns;
extern std::set<std::uint32_t> g_collectedHexIds;
extern std::unordered_map<std::uint32_t, std::string_view> g_liveryMemory;  // address -> title
extern std::vector<simlink::SimEvent> g_lightEvents;  // counter: ticks waited, -1 done
extern std::vector<std::string> g_ghostList;
extern std::uint32_t g_queriedObjectId;  // the object of the callsign query, 0: none

// What the run of the program did, for its summary.
struct TrafficCounts {
    std::atomic<std::uint32_t> created{0};   // live aircraft the simulator reported
    std::atomic<std::uint32_t> removed{0};   // live aircraft gone from the simulator
    std::atomic<std::uint32_t> refused{0};   // creations the simulator refused
    std::atomic<std::uint32_t> unmatched{0}; // aircraft without a livery
    std::atomic<std::uint32_t> flightPlans{0};  // flight plans written
};
extern TrafficCounts g_trafficCounts;

// Per-category motion values, indexed by AircraftCategory; throw std::out_of_range
// ("invalid unordered_map<K, T> key") for any other category.
double gf_categoryTurnStep(std::uint32_t category);
double gf_categoryClimbStep(std::uint32_t category);
double gf_categoryFactorB(std::uint32_t category);

// Finders over g_liveAircraft; nullptr when none.
SimAircraft* lf_liveByHexId(std::uint32_t hexId);
SimAircraft* lf_liveByObjectId(std::uint32_t objectId);
ParkedAircraft* lf_parkedById(std::uint32_t id);
ParkedAircraft* lf_parkedByObjectId(std::uint32_t objectId);

// The user's position as the tick last copied it.
inline core::Position gf_userPosition() { return {g_userState.lat_deg, g_userState.lon_deg}; }

}  // namespace traffic
