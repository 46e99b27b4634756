#pragma once
// The traffic query range around the user aircraft.
#include <cstdint>
#include <optional>

namespace core {

// The wanted range in nautical miles: 8 on the ground; 40 above `airportHeight_ft`;
// below it by the distance to the first park airport: 8 within 5 nm, round(d) + 3
// below 37 nm, else 40 (also 40 without a park airport).
int gf_wantedQueryRange(bool onGround, double alt_ft, int airportHeight_ft,
                        std::optional<double> parkAirportDistance_nm);

// Sets the range from the user's situation: LATERAL_RANGE shows the clamped value,
// the query uses the wanted one; a changed field is shown and the query box updated.
void gf_computeQueryRange();

// LATERAL_RANGE := clamp(nm); the query uses nm. Neither the field nor the query box is refreshed.
void gf_setQueryRange(std::int32_t range_nm);

}  // namespace core
