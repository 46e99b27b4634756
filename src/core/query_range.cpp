/*
 * Defines the shared traffic range values, zero until first set.
 */
#include "core/query_range.h"

namespace core {

std::atomic<double> g_rtRangeNm{0.0};
std::atomic<std::int32_t> g_rtRangeMetres{0};

}  // namespace core
