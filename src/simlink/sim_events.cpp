/*
 * Matches the objects the simulator adds with the creations this side asked for, and passes the
 * outcome on as events. A sent creation waits in g_pendingCreates and an added object's id in
 * g_addedObjectIds; the first in-range report of that object brings its ATC ID, which is looked up
 * as the tail number. A match frees and freezes the object and posts a created event, while an
 * object not on the added list is posted as merely in range. Both waiting lists go without a lock
 * because they belong to the connection thread; the event list is shared and needs
 * g_simEventMutex.
 */
#include "simlink/sim_events.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/product.h"
#include "simlink/ids.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"

namespace simlink {

std::vector<PendingCreate> g_pendingCreates;
std::vector<std::uint32_t> g_addedObjectIds;
std::mutex g_simEventMutex;
std::vector<SimEvent> g_simEvents;

namespace {

constexpr double kMaxReportedAgl_ft = 2500.0;
constexpr std::uint32_t kFirstLiveId = 10000;  // ids above are 24-bit addresses of live aircraft

// Fills the gap with the last entry instead of shifting the rest, so the order is not kept: taking
// a out of a, b, c leaves c, b.
template <typename T>
void eraseUnordered(std::vector<T>& list, typename std::vector<T>::iterator it) {
    *it = std::move(list.back());
    list.pop_back();
}

}  // namespace

void gf_postSimEvent(const SimEvent& event) {
    std::lock_guard lock(g_simEventMutex);
    g_simEvents.push_back(event);
}

std::vector<SimEvent> gf_takeSimEvents() {
    std::lock_guard lock(g_simEventMutex);
    std::vector<SimEvent> events;
    // The swap leaves the shared list empty in one step, so an event posted meanwhile lands in the
    // next batch and none is taken twice.
    events.swap(g_simEvents);
    return events;
}

void lf_addPendingCreate(PendingCreate pending) {
    // A creation the simulator never reports would stay for ever: the oldest make room.
    if (g_pendingCreates.size() >= kMaxUnmatched) g_pendingCreates.erase(g_pendingCreates.begin());
    g_pendingCreates.push_back(std::move(pending));
}

void lf_addObjectId(std::uint32_t objectId) {
    if (g_addedObjectIds.size() >= kMaxUnmatched) g_addedObjectIds.erase(g_addedObjectIds.begin());
    g_addedObjectIds.push_back(objectId);
}

std::uint32_t lf_takePendingCreate(std::string_view tailNumber) {
    const auto it = std::find_if(g_pendingCreates.begin(), g_pendingCreates.end(),
                                 [&](const PendingCreate& p) { return p.tailNumber == tailNumber; });
    if (it == g_pendingCreates.end()) return 0;
    const std::uint32_t id = it->id;
    eraseUnordered(g_pendingCreates, it);
    return id;
}

PendingCreate lf_takePendingCreateByPacket(std::uint32_t packetId) {
    if (packetId == 0) return {};  // a creation whose packet id could not be read is never matched so
    const auto it = std::find_if(g_pendingCreates.begin(), g_pendingCreates.end(),
                                 [&](const PendingCreate& p) { return p.packetId == packetId; });
    if (it == g_pendingCreates.end()) return {};
    // Moved out before the erase, which overwrites this entry with the last one.
    PendingCreate pending = std::move(*it);
    eraseUnordered(g_pendingCreates, it);
    return pending;
}

void lf_onAircraftInRange(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    if (message.dwRequestID != kReqAircraftInRange || message.bytes().size() < sizeof(InRangeData)) return;
    const std::uint32_t objectId = message.dwObjectID;
    if (objectId <= g_userObjectId) return;
    InRangeData data;
    std::memcpy(&data, message.bytes().data(), sizeof(data));
    // A text that fills all 32 bytes has no terminator; without this one the string below would
    // read past the array.
    data.atcId[sizeof(data.atcId) - 1] = '\0';
    const std::string atcId(data.atcId);

    const auto added = std::find(g_addedObjectIds.begin(), g_addedObjectIds.end(), objectId);
    if (added != g_addedObjectIds.end()) {
        // Taken off before the lookup, so an object counts as newly added only once: matched or
        // not, its next report takes the in-range path below.
        eraseUnordered(g_addedObjectIds, added);
        const std::uint32_t id = lf_takePendingCreate(atcId);
        if (id == 0) {
            core::g_logger.logErrorf("just created, but not by {}, oid: {}, callsign \"{}\" unknown",
                                     core::kProductShortName, objectId, atcId);
            return;
        }
        lf_releaseAndFreeze(objectId);
        // A live aircraft created on the ground goes on from where the simulator put it: the
        // ground under it comes with its report.
        if (id > kFirstLiveId)
            gf_postSimEvent({objectId, id, 0, kLiveCreated, data.groundAltitude_ft, data.altAboveGround_ft});
        else
            gf_postSimEvent({objectId, id, 0, kParkedCreated, 0, 0});
        return;
    }
    const bool staticParked = !atcId.empty() && atcId.back() == '*';
    // The limit itself still passes: 2500 ft is posted, 2501 ft is not. An ATC ID ending in an
    // asterisk keeps an object out at any height.
    if (data.altAboveGround_ft <= kMaxReportedAgl_ft && !staticParked)
        gf_postSimEvent({objectId, static_cast<std::uint32_t>(data.onGround), 0, kInRange, data.groundAltitude_ft,
                         data.altAboveGround_ft});
}

void gf_resetPendingObjects() {
    g_pendingCreates.clear();
    g_pendingCreates.reserve(256);
    g_addedObjectIds.clear();
    g_addedObjectIds.reserve(256);
}

}  // namespace simlink
