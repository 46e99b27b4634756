/*
 * Converts through each platform's reentrant call into a local tm; their argument orders are
 * opposite.
 */
#include "platform/os/calendar.h"

namespace platform {

std::tm gf_utcCalendar(std::time_t secondsSince1970) {
    std::tm tm{};
#ifdef _WIN32
    ::gmtime_s(&tm, &secondsSince1970);
#else
    ::gmtime_r(&secondsSince1970, &tm);
#endif
    return tm;
}

}  // namespace platform
