/*
 * Works out how far around the user aircraft traffic is queried. gf_computeQueryRange derives the
 * range from aircraft state and first park airport, while gf_setQueryRange takes a given one. Both
 * clamp the LATERAL_RANGE setting to its limits but store the unclamped range in g_rtRangeNm and
 * g_rtRangeMetres.
 */
#include "core/run/query_range_rule.h"

#include <cmath>

#include "core/query_range.h"
#include "core/run/run_context.h"

namespace core {

// The distance counts only in the air at or below airportHeight_ft. There 4 nm gives 8, 20.6 nm
// gives 21 + 3 = 24, and 37 nm or more gives 40. Without a park airport the distance counts as
// 10000, so the result is 40.
int gf_wantedQueryRange(bool onGround, double alt_ft, int airportHeight_ft,
                        std::optional<double> parkAirportDistance_nm) {
    if (onGround) return 8;
    if (alt_ft > airportHeight_ft) return 40;
    const double d = parkAirportDistance_nm.value_or(10000.0);
    if (d <= 5.0) return 8;
    if (d < 37.0) return static_cast<int>(std::round(d)) + 3;
    return 40;
}

// Haversine formula; the diameter stands for its factor of twice the radius. One degree of
// latitude gives about 60 nm.
double gf_greatCircleNm(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
    constexpr double kRadPerDeg = 0.017453292519943295;
    constexpr double kEarthDiameter_nm = 6875.493541569878;
    const double dLat = (lat2_deg - lat1_deg) * kRadPerDeg;
    const double dLon = (lon2_deg - lon1_deg) * kRadPerDeg;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1_deg * kRadPerDeg) * std::cos(lat2_deg * kRadPerDeg) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    return kEarthDiameter_nm * std::asin(std::sqrt(h));
}

void gf_computeQueryRange() {
    RunServices& s = gf_runServices();
    const UserAircraftState user = s.userAircraft();
    std::optional<double> distance_nm;
    double lat = 0.0, lon = 0.0;
    if (s.firstParkAirport(lat, lon)) distance_nm = gf_greatCircleNm(user.lat_deg, user.lon_deg, lat, lon);
    const int wanted = gf_wantedQueryRange(user.onGround, user.alt_ft, s.intSetting("AIRPORT_HEIGHT"), distance_nm);
    const int before = s.intSetting("LATERAL_RANGE");
    const IntRange range = s.intRange("LATERAL_RANGE");
    const int shown = gf_clampRange(wanted, range.min, range.max);
    s.setIntSetting("LATERAL_RANGE", shown, false);
    g_rtRangeNm.store(wanted);
    g_rtRangeMetres.store(gf_queryRangeMetres(wanted));
    if (shown != before) {
        s.showParameter("LATERAL_RANGE");
        s.updateQueryBox();
    }
}

void gf_setQueryRange(int range_nm) {
    RunServices& s = gf_runServices();
    const IntRange range = s.intRange("LATERAL_RANGE");
    s.setIntSetting("LATERAL_RANGE", gf_clampRange(range_nm, range.min, range.max), false);
    g_rtRangeNm.store(range_nm);
    g_rtRangeMetres.store(gf_queryRangeMetres(range_nm));
}

}  // namespace core
