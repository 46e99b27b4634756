#include "airports/park_airports.h"

namespace airports {

std::atomic<std::int32_t> g_savedLateralRange{0};

bool gf_readParkAirports(bool) { return false; }
std::optional<core::Position> gf_firstParkAirport() { return std::nullopt; }

}  // namespace airports
