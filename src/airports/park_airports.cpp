#include "airports/park_airports.h"

namespace airports {

std::atomic<bool> g_parkAirportActive{false};

bool gf_readParkAirports(bool) { return false; }
void gf_stopParkAirport() { g_parkAirportActive.store(false); }
std::optional<core::Position> gf_firstParkAirport() { return std::nullopt; }
bool gf_parkAirportHasStands() { return false; }

}  // namespace airports
