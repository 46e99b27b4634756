#pragma once
// What the park-airport code asks of the floors above it: the traffic query range (a learned
// file restores it) and the feed client's elevation of the park airport. The run binds them
// at start-up, before any thread reads a park airport; until then the range is only stored.
#include <cstdint>
#include <functional>

#include "core/geo.h"

namespace airports {

struct ParkAirportServices {
    std::function<void(std::int32_t range_nm)> setQueryRange;  // LATERAL_RANGE := clamp(nm), query uses nm
    std::function<void()> computeQueryRange;                   // the automatic range from the user's situation
    std::function<void(double elevation_ft)> setParkAirportElevation;
    std::function<core::Position()> userAircraftPosition;  // the park-airport list sorts by it
};

void gf_setParkAirportServices(ParkAirportServices services);
const ParkAirportServices& gf_parkAirportServices();

}  // namespace airports
