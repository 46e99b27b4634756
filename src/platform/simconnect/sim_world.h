#pragma once
// The world of the simulated simulator: its objects as a test or the demo sees them.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect/simconnect.h"

namespace platform {

// "LIGHT STATES" bits.
inline constexpr std::int64_t kLightNav = 0x1;
inline constexpr std::int64_t kLightBeacon = 0x2;
inline constexpr std::int64_t kLightLanding = 0x4;
inline constexpr std::int64_t kLightTaxi = 0x8;
inline constexpr std::int64_t kLightStrobe = 0x10;
inline constexpr std::int64_t kLightLogo = 0x100;
inline constexpr std::int64_t kLightCabin = 0x200;

// One position set on an object, stamped with the simulator's clock.
struct TrackSample {
    std::int64_t simTime_us = 0;
    double lat_deg = 0;
    double lon_deg = 0;
    double alt_ft = 0;
    double pitch_rad = 0;
    double bank_rad = 0;
    double heading_rad = 0;
    double verticalSpeed_fps = 0;
    double airspeed_kt = 0;
    std::int64_t clientTick = -1;  // the client's tick it was computed for (-1: not told)
};

struct ClientEventSeen {
    std::string eventName;  // upper case, e.g. "NAV_LIGHTS_SET"
    DWORD value = 0;
};

struct FlightPlanSeen {
    std::string path;
    std::string flightRules;
    std::string departure;
    std::string destination;
};

// The user aircraft or an AI object.
struct SimObjectState {
    DWORD objectId = 0;
    SIMCONNECT_SIMOBJECT_TYPE type = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    std::string title;
    std::string atcId;     // the tail number of a created object
    std::string atcModel;  // e.g. "TT:ATCCOM.AC_MODEL_B738.0.text"
    bool createdByClient = false;
    SIMCONNECT_DATA_INITPOSITION initPosition{};

    double lat_deg = 0;
    double lon_deg = 0;
    double alt_ft = 0;
    double pitch_rad = 0;  // positive nose down
    double bank_rad = 0;
    double heading_rad = 0;  // true
    double verticalSpeed_fps = 0;
    double airspeed_kt = 0;
    double groundSpeed_kt = 0;
    double staticCg_ft = 8.0;
    double staticPitch_rad = 0.0087;

    std::int64_t lightMask = 0;
    bool engineRunning = false;
    DWORD flapsValue = 0;
    DWORD spoilersValue = 0;
    bool gearDown = true;
    DWORD throttleValue = 0;
    double spoilersHandle_pct = 0;
    double throttle1_pct = 0;
    double throttle2_pct = 0;

    bool aiControlled = true;
    int releaseCount = 0;
    bool frozenLatLon = false;
    bool frozenAltitude = false;
    bool frozenAttitude = false;

    std::int64_t removedAt_us = -1;  // the simulator's clock when it was removed (-1: still there)

    std::vector<ClientEventSeen> events;
    std::deque<TrackSample> track;  // the last positions set, oldest first
    std::optional<FlightPlanSeen> flightPlan;
};

// The name and version an OPEN message tells.
struct SimGeneration {
    std::string applicationName;
    DWORD versionMajor = 0;
    DWORD versionMinor = 0;
    DWORD buildMajor = 0;
    DWORD buildMinor = 0;
};

SimGeneration gf_msfs2020Generation();  // "KittyHawk"
SimGeneration gf_msfs2024Generation();  // "SunRise"

// The simulator's UTC date and time.
struct ZuluTime {
    int year = 2025;
    int dayOfYear = 1;        // 1 for 1 January
    double secondsOfDay = 0;  // since midnight
};

// One call on a connection, for tests that check what the program sent and in which order.
struct CallRecord {
    // Without the "SimConnect_" prefix, e.g. "SubscribeToSystemEvent": a literal of the simulated
    // simulator's, so that recording a call (thousands a second) allocates nothing for it.
    std::string_view function;
    DWORD id = 0;          // the call's first id (event, definition, request or object id)
    std::string text;      // its name, title or path; empty when none
    DWORD value = 0;       // a second id or value where the call has one
    bool failed = false;   // the call returned an error
};

}  // namespace platform
