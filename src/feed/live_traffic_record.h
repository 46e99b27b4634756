#pragma once
// One live aircraft as the traffic service reported it, after the feed's filters:
// who it is (the TrafficRecord head) and where it is.
#include <cstdint>
#include <optional>

#include "core/traffic_record.h"

namespace feed {

struct LiveTrafficRecord : core::TrafficRecord {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    std::optional<double> bank_rad;          // airborne only; positive is left wing down
    std::optional<double> trueHeading_rad;   // (0, 2π]
    double alt_ft = 0.0;                     // corrected for the QNH; 0 on the ground
    double groundSpeed_kt = 0.0;
    double track_deg = 0.0;
    double verticalRate_fpm = 0.0;
    double airspeed_kt = 0.0;
    std::int32_t dueTick = 0;                // filled by the traffic manager
    bool airborne = false;
    bool stationary = false;                 // set by the traffic manager
    bool headingGiven = false;               // element 25 gave the heading (not made from the track)
    double recordTime_s = 0.0;               // seconds since 1970 UTC
    std::uint32_t hexId = 0;                 // 24-bit transponder address
};

}  // namespace feed
