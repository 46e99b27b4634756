#pragma once
// The outgoing queues of the simulator link: creations, position updates, client events and
// removals, appended by the traffic manager, the window and the exit under g_simQueueMutex
// and sent by the connection thread on each simulator frame.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect/simconnect.h"

namespace simlink {

// One queued creation.
struct CreateRequest {
    SIMCONNECT_DATA_INITPOSITION position{};  // degrees, feet, on-ground flag, knots
    std::string tailNumber;                   // the callsign; becomes the object's ATC ID
    std::string_view title;                   // livery title, owned by the catalogue
    std::uint32_t id = 0;  // a live aircraft's 24-bit address (> 10000) or a parked number 1..9999
    // The traffic tick a live aircraft's creation went out on (its motion goes on from the next);
    // -1 for a parked aircraft.
    std::int32_t tick = -1;
};

// The block of definition 402.
struct PositionBlock {
    double lat_deg = 0;
    double lon_deg = 0;
    double pitch_rad = 0;
    double bank_rad = 0;
    double heading_rad = 0;  // true
    double alt_ft = 0;
    double verticalSpeed_fps = 0;
    double airspeed_kt = 0;  // true airspeed
};
static_assert(sizeof(PositionBlock) == 64);

struct PositionUpdate {
    PositionBlock block;
    std::uint32_t objectId = 0;
    std::int32_t tick = -1;  // the traffic tick it was computed for
};

struct ClientEventEntry {
    std::uint32_t objectId = 0;
    std::uint32_t eventId = 0;
    std::uint32_t value = 0;
};

// Guards the four queues and every SimConnect call made outside the connection thread.
extern std::mutex g_simQueueMutex;
extern std::vector<CreateRequest> g_createQueue;
// Two position buffers: the frame handler sends *g_positionUpdates; the traffic tick fills
// the other and swaps it in with gf_swapPositionUpdates.
extern std::array<std::vector<PositionUpdate>, 2> g_positionBuffers;
extern std::vector<PositionUpdate>* g_positionUpdates;
extern std::vector<ClientEventEntry> g_clientEventQueue;
extern std::vector<std::uint32_t> g_removeObjectQueue;

// With g_simQueueMutex held: hands the tick's filled buffer over for sending and gives the
// tick back the other one, emptied.
void gf_swapPositionUpdates(std::vector<PositionUpdate>*& tickBuffer);
// With g_simQueueMutex held: empties both position buffers.
void gf_clearPositionUpdates();
// Takes the mutex and empties every queue (before a restart).
void gf_clearSimQueues();

// Values of the flaps and throttle steps.
inline constexpr std::array<std::uint32_t, 5> kFlapsValues{0, 3072, 10240, 16383, 0};
inline constexpr std::array<std::uint32_t, 5> kThrottleValues{0, 4914, 8191, 11468, 16383};
inline constexpr std::uint32_t kRotorcraftCategory = 5;

// Writers; each takes g_simQueueMutex for the append.
void gf_queueCreateRequest(const CreateRequest& request);
void gf_queueRemoveObject(std::uint32_t objectId);
void gf_queueEngineShutdown(std::uint32_t objectId);
void gf_queueEngineStart(std::uint32_t objectId);
// NAV, BEACON, LANDING, TAXI, STROBES, LOGO, CABIN, in this order.
void gf_queueLights(std::uint32_t objectId, const std::array<std::uint32_t, 7>& values);
void gf_queueNavLights(std::uint32_t objectId, std::uint32_t value);
void gf_queueCabinLights(std::uint32_t objectId, std::uint32_t value);
// Releases the object from AI control (under the mutex) and queues the three freezes.
void lf_releaseAndFreeze(std::uint32_t objectId);
// The aircraft writers take the object id, its category and its remembered step.
void gf_queueSpoilers(std::uint32_t objectId, std::uint32_t category, bool on);
void gf_queueFlaps(std::uint32_t objectId, std::uint32_t category, std::uint32_t& lastFlapsStep, std::uint32_t step);
void gf_queueGear(std::uint32_t objectId, std::uint32_t category, bool down);
// Step 5 sends nothing but is remembered.
void gf_queueThrottle(std::uint32_t objectId, std::uint32_t& lastThrottleStep, std::uint32_t step);

// The frame handler: tries the mutex; when it is free sends positions, client events,
// creations and removals, in this order, and empties the queues.
void lf_sendQueuedOnFrame();
void lf_createAiAircraft(const CreateRequest& request);
void lf_removeAiObject(std::uint32_t objectId);

}  // namespace simlink
