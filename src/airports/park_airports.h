#pragma once
// The park airports of my_park_airports.txt.
// Stand-in until the park-airport list lands: no park airport is read.
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/geo.h"

namespace airports {

// Reads the park airports; true when some were read.
bool gf_readParkAirports(bool fromFolderScan);
// Position of the first park airport, nullopt without one.
std::optional<core::Position> gf_firstParkAirport();

// LATERAL_RANGE as the start-up left it (nm): the learned parking data and the window's
// automatic-range switch come back to it.
extern std::atomic<std::int32_t> g_savedLateralRange;

}  // namespace airports
