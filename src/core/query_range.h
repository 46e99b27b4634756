#pragma once
// The traffic query range around the user aircraft, as the feed's queries use it.
#include <atomic>
#include <cstdint>

namespace core {

extern std::atomic<double> g_rtRangeNm;
extern std::atomic<std::int32_t> g_rtRangeMetres;

// The query range in metres for a range in nautical miles: nm × 1852 + 10000.
inline std::int32_t gf_queryRangeMetres(double range_nm) {
    return static_cast<std::int32_t>(range_nm * 1852.0 + 10000.0);
}

// The minimum when it is above the wanted value, else the smaller of wanted and maximum.
inline int gf_clampRange(int wanted, int min, int max) {
    if (min > wanted) return min;
    return wanted < max ? wanted : max;
}

}  // namespace core
