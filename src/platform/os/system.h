#pragma once
// Small services of the operating system.

namespace platform {

// Raises the system timer resolution for its lifetime (1 ms on the original
// platform). The Linux timers are fine-grained already, so this holds nothing.
class TimerResolutionGuard {
public:
    explicit TimerResolutionGuard(unsigned period_ms = 1) { (void)period_ms; }
    TimerResolutionGuard(const TimerResolutionGuard&) = delete;
    TimerResolutionGuard& operator=(const TimerResolutionGuard&) = delete;
};

// The number of hardware threads; at least 1 (the standard library may report 0).
unsigned gf_hardwareThreadCount();

}  // namespace platform
