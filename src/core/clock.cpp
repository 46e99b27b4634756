/*
 * Holds the fixed time and the "not fixed" mark in one atomic, so readers on any thread need no
 * lock and never see half of a change.
 */
#include "core/clock.h"

#include <atomic>
#include <limits>

namespace core {

namespace {

using Ticks = std::chrono::system_clock::duration::rep;
// The smallest tick count serves as the mark because 0 is a real time, the start of 1970.
constexpr Ticks kNotFixed = std::numeric_limits<Ticks>::min();

// The fixed time in system-clock ticks since 1970, or kNotFixed.
std::atomic<Ticks> g_fixedTicks{kNotFixed};

}  // namespace

WallTime gf_wallClockNow() {
    const Ticks fixed = g_fixedTicks.load(std::memory_order_acquire);
    if (fixed == kNotFixed) return std::chrono::system_clock::now();
    return WallTime(std::chrono::system_clock::duration(fixed));
}

std::time_t gf_wallClockSeconds() { return std::chrono::system_clock::to_time_t(gf_wallClockNow()); }

void gf_setFixedWallClock(std::optional<WallTime> fixedNow) {
    g_fixedTicks.store(fixedNow ? fixedNow->time_since_epoch().count() : kNotFixed, std::memory_order_release);
}

}  // namespace core
