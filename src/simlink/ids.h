#pragma once
// The program's simulator ids: system events, client events, the notification group, data
// definitions and requests. Used by the simulator link and by the traffic manager.
#include <cstdint>

namespace simlink {

// System events.
enum SystemEventId : std::uint32_t {
    kEventSim = 201,
    kEventObjectAdded = 202,
    kEventObjectRemoved = 203,
    kEventFrame = 204,
    kEventFlightLoaded = 205,
};

// Client events, all transmitted with kGroupAi.
enum ClientEventId : std::uint32_t {
    kBeaconLightsSet = 206,
    kNavLightsSet = 207,
    kTaxiLightsSet = 208,
    kStrobesSet = 209,
    kLandingLightsSet = 210,
    kCabinLightsSet = 211,
    kLogoLightsSet = 212,
    kAllLightsToggle = 213,
    kFreezeLatLonSet = 214,
    kFreezeAltitudeSet = 215,
    kFreezeAttitudeSet = 216,
    kFlapsSet = 217,
    kSpoilersSet = 218,
    kGearSet = 219,
    kEngineAutoStart = 220,  // mapped, but not a member of the group
    kEngineAutoShutdown = 221,
    kThrottleSet = 222,
};

inline constexpr std::uint32_t kGroupAi = 301;

// Data definitions.
enum DefinitionId : std::uint32_t {
    kDefEngineLevers = 401,     // 24 bytes, set: spoilers, throttle 1, throttle 2 (percent)
    kDefAiPosition = 402,       // 64 bytes, set: PositionBlock
    kDefUserState = 403,        // 96 bytes, read: UserAircraftState
    kDefInRange = 404,          // 56 bytes, read: InRangeData
    kDefRestingAttitude = 405,  // 16 bytes, read: static CG (ft), static pitch (rad)
    kDefUserTitle = 407,        // variable-length text
    kDefUserModel = 408,        // 32-byte text
    kDefUserOnGround = 409,     // 8 bytes
};

// Requests (data requests and the request ids passed to the AI functions).
enum RequestId : std::uint32_t {
    kReqAircraftInRange = 101,
    kReqRestingAttitude = 102,
    kReqReleaseControl = 103,
    kReqCreate = 104,
    kReqRemove = 105,
    kReqUserTitle = 106,
    kReqUserModel = 107,
    kReqUserOnGround = 108,
    kReqUserState = 109,
    kReqFlightPlan = 110,
};

}  // namespace simlink
