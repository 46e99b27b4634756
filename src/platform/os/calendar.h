#pragma once
// The broken-down UTC time of a moment, thread-safe on every platform.
#include <ctime>

namespace platform {

std::tm gf_utcCalendar(std::time_t secondsSince1970);

}  // namespace platform
