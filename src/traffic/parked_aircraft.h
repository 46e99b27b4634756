#pragma once
// A static parked aircraft at the park airport, as far as the live traffic needs one:
// its simulator object, its stand and its state. The static parking fills these in.
#include <cstdint>
#include <string>

#include "core/traffic_record.h"

namespace traffic {

struct ParkedAircraft : core::InjectedAircraft {
    std::uint32_t objectId = 0;
    double standLat_deg = 0.0;
    double standLon_deg = 0.0;
    double standHeading_rad = 0.0;
    std::uint64_t parkedSince = 0;  // packed WeekSlot
    std::uint32_t id = 0;           // 1 to 9999, the creation's id
    std::uint32_t sourceId = 0;     // the position's id: the parked-traffic address, 0 when learned
    std::uint32_t standId = 0;
    std::uint32_t state = 0;  // the values of SimAircraft
    bool cargoStand = false;
    bool fromParkedTraffic = false;
    bool addressKnown = false;
    bool removeWhenCreated = false;
    std::uint32_t lastFlapsStep = 0;
    std::uint32_t lastThrottleStep = 0;
};

// One aircraft the static parking wants placed at a stand.
struct StaticPosition {
    std::uint32_t id = 0;  // parked traffic: its address; learned: 0; a kept parked aircraft: its id
    std::int32_t age = 0;  // half hours since the aircraft was seen there
    std::string airline;
    std::string type;
    std::uint32_t standId = 0;  // the stand's number
    std::string callsign;
    std::string coupleCallsign;
    std::string registration;
    bool fromParkedTraffic = false;
    bool stays = false;          // expected to stand beyond the current half hour
    bool alreadyParked = false;  // a parked aircraft that keeps its stand: nothing to create
};

}  // namespace traffic
