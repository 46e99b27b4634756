/*
 * Chooses how far around the user aircraft traffic is queried. gf_computeQueryRange reads the
 * user's state and the first park airport, lets the pure gf_wantedQueryRange decide, and hands the
 * result to gf_setQueryRange, which can also be called directly.
 */
#include "app/query_range_rule.h"

#include <cmath>

#include "core/geo.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameter_registry.h"
#include "app/run_context.h"

namespace core {

int gf_wantedQueryRange(bool onGround, double alt_ft, int airportHeight_ft,
                        std::optional<double> parkAirportDistance_nm) {
    if (onGround) return 8;
    if (alt_ft > airportHeight_ft) return 40;
    const double d = parkAirportDistance_nm.value_or(10000.0);
    if (d <= 5.0) return 8;
    // The margin of 3 joins the fixed ranges without a jump: 5.2 nm gives 5 + 3 = 8, 12.4 nm gives
    // 15 and 36.9 nm gives 37 + 3 = 40.
    if (d < 37.0) return static_cast<int>(std::round(d)) + 3;
    return 40;
}

void gf_computeQueryRange() {
    RunServices& s = gf_runServices();
    const UserAircraftState user = s.userAircraft();
    std::optional<double> distance_nm;
    if (const std::optional<Position> airport = s.firstParkAirport())
        distance_nm = gf_distanceNm(user.position, *airport);
    const int wanted = gf_wantedQueryRange(user.onGround, user.alt_ft, AIRPORT_HEIGHT.value(), distance_nm);
    const std::int32_t before = LATERAL_RANGE.value();
    gf_setQueryRange(wanted);
    if (LATERAL_RANGE.value() != before) {
        gf_showIntParameter(LATERAL_RANGE);
        s.updateQueryBox();
    }
}

void gf_setQueryRange(std::int32_t range_nm) {
    LATERAL_RANGE.setValue(LATERAL_RANGE.clamp(range_nm));
    gf_setTrafficRange(range_nm);
}

}  // namespace core
