#include "airports/park_airports.h"

namespace airports {

bool gf_readParkAirports(bool) { return false; }
std::optional<core::Position> gf_firstParkAirport() { return std::nullopt; }

}  // namespace airports
