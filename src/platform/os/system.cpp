/*
 * Pairs an accepted timer-resolution request with its release, and never reports fewer than one
 * hardware thread.
 */
#include "platform/os/system.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#endif

namespace platform {

#ifdef _WIN32
TimerResolutionGuard::TimerResolutionGuard(unsigned period_ms) {
    // A refused period leaves period_ms_ at 0, so the destructor skips timeEndPeriod.
    if (::timeBeginPeriod(period_ms) == TIMERR_NOERROR) period_ms_ = period_ms;
}

TimerResolutionGuard::~TimerResolutionGuard() {
    if (period_ms_ != 0) ::timeEndPeriod(period_ms_);
}
#endif

unsigned gf_hardwareThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace platform
