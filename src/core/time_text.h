#pragma once
// Text forms of times.
#include <ctime>
#include <string>

namespace core {

// UTC time as "Www Mmm dd hh:mm:ss yyyy" (the C library's asctime form, without the newline).
std::string gf_timeText(std::time_t secondsSince1970);

}  // namespace core
