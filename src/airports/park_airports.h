#pragma once
// The park airports (my_park_airports.txt) and the park-airport mode.
// Stand-in until the airports subsystem lands: no park airport is read.
#include <atomic>
#include <optional>

#include "core/geo.h"

namespace airports {

// Set while an airport's stands are filled.
extern std::atomic<bool> g_parkAirportActive;

// Reads the park airports; true when some were read.
bool gf_readParkAirports(bool fromFolderScan);
// Ends the park-airport mode (pending learned data saved, flag cleared).
void gf_stopParkAirport();
// Position of the first park airport, nullopt without one.
std::optional<core::Position> gf_firstParkAirport();
// True when the current park airport has stands.
bool gf_parkAirportHasStands();

}  // namespace airports
