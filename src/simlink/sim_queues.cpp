/*
 * Collects work for the simulator from several threads and sends it from the connection thread,
 * one batch per simulator frame. The writers append under g_simQueueMutex; lf_sendQueuedOnFrame
 * empties the queues under the same mutex, which also covers the SimConnect calls made on the way.
 * Positions take a different route from the other queues: the traffic tick fills a buffer of its
 * own and swaps it in, so only the exchange needs the lock. A creation that was sent is entered in
 * the pending list, where the simulator's later reports are matched with it.
 */
#include "simlink/sim_queues.h"

#include <chrono>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time_text.h"
#include "platform/simconnect/position_tick.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/user_aircraft.h"

namespace simlink {

std::mutex g_simQueueMutex;
std::vector<CreateRequest> g_createQueue;
std::array<std::vector<PositionUpdate>, 2> g_positionBuffers;
std::vector<PositionUpdate>* g_positionUpdates = &g_positionBuffers[0];
std::vector<ClientEventEntry> g_clientEventQueue;
std::vector<std::uint32_t> g_removeObjectQueue;

namespace {

// Takes the mutex itself, which is not recursive: a caller already holding it must append to the
// queue directly, as lf_releaseAndFreeze does.
void queueEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t value) {
    std::lock_guard lock(g_simQueueMutex);
    g_clientEventQueue.push_back({objectId, eventId, value});
}

// The tick is announced ahead of the positions computed for it, and only when it changes: updates
// of ticks 7, 7, 8 give two announcements. Updates for the user's own object id or a lower one are
// dropped here.
void sendPositions() {
    const std::uint32_t userObjectId = g_userObjectId;
    std::int32_t noted = -1;
    for (PositionUpdate& update : *g_positionUpdates) {
        if (update.objectId <= userObjectId) continue;
        if (update.tick != noted) platform::gf_notePositionTick(noted = update.tick);
        SimConnect_SetDataOnSimObject(g_simConnect, kDefAiPosition, update.objectId, 0, 0, sizeof(PositionBlock),
                                      &update.block);
    }
    g_positionUpdates->clear();
}

void sendClientEvents() {
    for (const ClientEventEntry& entry : g_clientEventQueue) {
        const bool flaps = entry.eventId == kFlapsSet;
        // The AI would move the flaps back: it lets go of them around the event.
        if (flaps) SimConnect_AIReleaseControl(g_simConnect, entry.objectId, kReqReleaseControl);
        if (SimConnect_TransmitClientEvent(g_simConnect, entry.objectId, entry.eventId, entry.value, kGroupAi, 0) !=
            S_OK) {
            gf_linkHost().setStatusLine(fmt::format("SimConnect TransmitClientEvent: {} fails", entry.eventId));
        } else if (flaps) {
            // Sent only after a successful flaps event; when the transmission fails, the release
            // before it is the only one.
            SimConnect_AIReleaseControl(g_simConnect, entry.objectId, kReqReleaseControl);
        }
    }
    g_clientEventQueue.clear();
}

// The caller must hold g_simQueueMutex. Removals are thrown away with the rest, so an object
// queued for removal stays unless it is queued again.
void clearQueuesLocked() {
    g_createQueue.clear();
    gf_clearPositionUpdates();
    g_clientEventQueue.clear();
    g_removeObjectQueue.clear();
}

}  // namespace

// Exchanges two pointers, no elements. Positions of the previous tick that no frame has sent yet
// come back in tickBuffer and are dropped, since the newer ones replace them.
void gf_swapPositionUpdates(std::vector<PositionUpdate>*& tickBuffer) {
    std::swap(g_positionUpdates, tickBuffer);
    tickBuffer->clear();
}

// The last clear also reaches a buffer outside the array, should a swap have brought one in.
void gf_clearPositionUpdates() {
    for (auto& buffer : g_positionBuffers) buffer.clear();
    g_positionUpdates->clear();
}

void gf_clearSimQueues() {
    std::lock_guard lock(g_simQueueMutex);
    clearQueuesLocked();
}

void gf_queueCreateRequest(const CreateRequest& request) {
    std::lock_guard lock(g_simQueueMutex);
    g_createQueue.push_back(request);
}

void gf_queueRemoveObject(std::uint32_t objectId) {
    std::lock_guard lock(g_simQueueMutex);
    g_removeObjectQueue.push_back(objectId);
}

void gf_queueEngineShutdown(std::uint32_t objectId) { queueEvent(objectId, kEngineAutoShutdown, 0); }

void gf_queueEngineStart(std::uint32_t objectId) { queueEvent(objectId, kEngineAutoStart, 0); }

void gf_queueLights(std::uint32_t objectId, const std::array<std::uint32_t, 7>& values) {
    static constexpr std::uint32_t kOrder[7] = {kNavLightsSet,  kBeaconLightsSet, kLandingLightsSet, kTaxiLightsSet,
                                                kStrobesSet,    kLogoLightsSet,   kCabinLightsSet};
    std::lock_guard lock(g_simQueueMutex);
    // Values and event ids are paired by index, so a caller's array must keep the order of kOrder.
    // One lock for all seven keeps events of other writers from coming between them.
    for (std::size_t i = 0; i < values.size(); ++i) g_clientEventQueue.push_back({objectId, kOrder[i], values[i]});
}

void gf_queueNavLights(std::uint32_t objectId, std::uint32_t value) { queueEvent(objectId, kNavLightsSet, value); }

void gf_queueCabinLights(std::uint32_t objectId, std::uint32_t value) { queueEvent(objectId, kCabinLightsSet, value); }

// The release goes out at once, the three freezes with the client events of a later frame.
// SimConnect is called under the mutex because other threads use the same connection.
void lf_releaseAndFreeze(std::uint32_t objectId) {
    std::lock_guard lock(g_simQueueMutex);
    SimConnect_AIReleaseControl(g_simConnect, objectId, kReqReleaseControl);
    for (std::uint32_t freeze : {kFreezeLatLonSet, kFreezeAltitudeSet, kFreezeAttitudeSet})
        g_clientEventQueue.push_back({objectId, freeze, 1});
}

void gf_queueSpoilers(std::uint32_t objectId, std::uint32_t category, bool on) {
    if (category == kRotorcraftCategory) return;
    queueEvent(objectId, kSpoilersSet, on ? 16383 : 0);
}

// The step is remembered only when an event was queued, so a refused step leaves the last one in
// force. Step 2 queues 10240; asking for step 2 again queues nothing.
void gf_queueFlaps(std::uint32_t objectId, std::uint32_t category, std::uint32_t& lastFlapsStep,
                   std::uint32_t step) {
    if (step == lastFlapsStep || category == kRotorcraftCategory || step >= kFlapsValues.size()) return;
    queueEvent(objectId, kFlapsSet, kFlapsValues[step]);
    lastFlapsStep = step;
}

void gf_queueGear(std::uint32_t objectId, std::uint32_t category, bool down) {
    if (category == kRotorcraftCategory) return;
    queueEvent(objectId, kGearSet, down ? 1 : 0);
}

// A step beyond the table is remembered though nothing is sent, so the step before it counts as a
// change again: 3, 5, 3 sends 11468, nothing, then 11468.
void gf_queueThrottle(std::uint32_t objectId, std::uint32_t& lastThrottleStep, std::uint32_t step) {
    if (step == lastThrottleStep) return;
    if (step < kThrottleValues.size()) queueEvent(objectId, kThrottleSet, kThrottleValues[step]);
    lastThrottleStep = step;
}

void lf_sendQueuedOnFrame() {
    std::unique_lock lock(g_simQueueMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;  // the traffic tick holds it: everything waits for the next frame
    // Stopped requests are discarded, not kept for later.
    if (g_simRequestsStopped) {
        clearQueuesLocked();
        return;
    }
    sendPositions();
    sendClientEvents();
    for (const CreateRequest& request : g_createQueue) lf_createAiAircraft(request);
    g_createQueue.clear();
    // Removals come last, so positions and events queued for the same object reach the simulator
    // while it still exists.
    for (std::uint32_t objectId : g_removeObjectQueue) lf_removeAiObject(objectId);
    g_removeObjectQueue.clear();
}

void lf_createAiAircraft(const CreateRequest& request) {
    // The title is a view without a promised terminator; the copy supplies the one the C call
    // needs.
    const std::string title(request.title);
    // The creation pose is the one the aircraft's motion goes on from: a simulator that records
    // the positions with their ticks records it with the tick it stands for.
    platform::gf_notePositionTick(request.tick);
    if (SimConnect_AICreateNonATCAircraft(g_simConnect, title.c_str(), request.tailNumber.c_str(), request.position,
                                          kReqCreate) != S_OK) {
        core::g_logger.logf("! Simcon call to create ac in sim failed, hexid:{}, liv: \"{}\", callsign: {}", request.id,
                            title, request.tailNumber);
        gf_reportSimRequestError();
        return;
    }
    DWORD packetId = 0;
    // Must follow the creation call directly: it gives the id of the last packet sent, and another
    // call in between would put a wrong id on this creation. With packet id 0 the entry can still
    // be matched by its tail number.
    if (SimConnect_GetLastSentPacketID(g_simConnect, &packetId) != S_OK) {
        core::g_logger.logError("GetLastSentPacketID");
        packetId = 0;
    }
    lf_addPendingCreate({packetId, request.id, request.tailNumber});
}

void lf_removeAiObject(std::uint32_t objectId) {
    // Refuses the user's own aircraft and ids below it. Before the user's id is known it is 0, and
    // only object id 0 is refused.
    if (objectId <= g_userObjectId) {
        core::g_logger.logf("{}!Simconnect call to remove AI ac with objectId {}", core::gf_nowText(), objectId);
        return;
    }
    if (SimConnect_AIRemoveObject(g_simConnect, objectId, kReqRemove) != S_OK) {
        core::g_logger.logf("{}!Simconnect call to remove AI ac from sim failed, id {}?", core::gf_nowText(), objectId);
        gf_reportSimRequestError();
    }
}

}  // namespace simlink
