#pragma once
// The program's one wall clock. Every time function asks it for "now", so that
// tests can fix the time instead of waiting for it.
#include <chrono>
#include <ctime>
#include <optional>

namespace core {

using WallTime = std::chrono::system_clock::time_point;

// The current UTC time: the system clock, or the time a test has fixed.
WallTime gf_wallClockNow();
// The same in whole seconds since 1970.
std::time_t gf_wallClockSeconds();

// Fixes the clock at a time (any thread sees it at once); nullopt returns to the system clock.
void gf_setFixedWallClock(std::optional<WallTime> fixedNow);

// Fixes the clock for the life of the object and restores the system clock after.
class FixedWallClock {
public:
    explicit FixedWallClock(std::time_t secondsSince1970) { set(secondsSince1970); }
    ~FixedWallClock() { gf_setFixedWallClock(std::nullopt); }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    void set(std::time_t secondsSince1970) {
        gf_setFixedWallClock(std::chrono::system_clock::from_time_t(secondsSince1970));
    }
    void advance(std::chrono::system_clock::duration step) { gf_setFixedWallClock(gf_wallClockNow() + step); }
};

}  // namespace core
