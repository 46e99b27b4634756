#pragma once
// The size category of an aircraft type, as the aircraft database groups the types.
// The values are stored and compared as numbers; gf_categoryName (core/traffic_record.h)
// gives the names used in log lines.
#include <cstdint>

namespace core {

enum AircraftCategory : std::uint32_t {
    Light = 0,
    Buzjets = 1,
    Large = 2,
    Heavy = 3,
    HighPerf = 4,
    Rotorcraft = 5,
};

inline constexpr std::uint32_t kAircraftCategoryCount = 6;

}  // namespace core
