#pragma once
// Created objects and the events from the simulator link to the traffic manager.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect/simconnect.h"

namespace simlink {

enum SimEventKind : std::uint32_t {
    kLiveCreated = 0,       // id: 24-bit address; v1: ground altitude, ft; v2: height above ground, ft
    kParkedCreated = 1,     // id: parked number
    kRemovedBySim = 2,
    kInRange = 3,           // id: on ground; v1: ground altitude, ft; v2: height above ground, ft
    kRestingAttitude = 4,   // v1: static CG to ground, ft; v2: static pitch, rad
    kCallsignBlocked = 5,   // id: 24-bit address
    kCreateRefused = 6,     // id: the creation's id
};

struct SimEvent {
    std::uint32_t objectId = 0;
    std::uint32_t id = 0;
    std::int32_t counter = 0;
    std::uint32_t kind = 0;
    double v1 = 0;
    double v2 = 0;
};
static_assert(sizeof(SimEvent) == 32);

// One creation sent and not yet matched.
struct PendingCreate {
    std::uint32_t packetId = 0;  // 0 when the packet id could not be read
    std::uint32_t id = 0;
    std::string tailNumber;
};

// Private to the connection thread. Kept to kMaxUnmatched entries: the oldest go first.
extern std::vector<PendingCreate> g_pendingCreates;
extern std::vector<std::uint32_t> g_addedObjectIds;
inline constexpr std::size_t kMaxUnmatched = 1000;

// The event list, drained by the traffic tick.
extern std::mutex g_simEventMutex;
extern std::vector<SimEvent> g_simEvents;

void gf_postSimEvent(const SimEvent& event);
// Takes g_simEventMutex and moves every event out, in order.
std::vector<SimEvent> gf_takeSimEvents();

void lf_addPendingCreate(PendingCreate pending);
void lf_addObjectId(std::uint32_t objectId);
// The id of the first pending creation with this tail number, removed from the list; 0 when none.
std::uint32_t lf_takePendingCreate(std::string_view tailNumber);
// The pending creation with this packet id, removed; id 0 when none. Packet id 0 matches none.
PendingCreate lf_takePendingCreateByPacket(std::uint32_t packetId);

// Answer to the in-range request.
void lf_onAircraftInRange(const SIMCONNECT_RECV_SIMOBJECT_DATA& message);

// Empties the lists of the connection thread, keeping room for 256 entries each.
void gf_resetPendingObjects();

}  // namespace simlink
