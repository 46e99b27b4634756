#pragma once
// Small services of the operating system.

namespace platform {

// Raises the system timer resolution for its lifetime (timeBeginPeriod on
// Windows). The Linux timers are fine-grained already, so there it holds nothing.
class TimerResolutionGuard {
public:
#ifdef _WIN32
    explicit TimerResolutionGuard(unsigned period_ms = 1);
    ~TimerResolutionGuard();
#else
    explicit TimerResolutionGuard(unsigned period_ms = 1) { (void)period_ms; }
#endif
    TimerResolutionGuard(const TimerResolutionGuard&) = delete;
    TimerResolutionGuard& operator=(const TimerResolutionGuard&) = delete;

private:
    [[maybe_unused]] unsigned period_ms_ = 0;  // 0: nothing raised
};

// The number of hardware threads; at least 1 (the standard library may report 0).
unsigned gf_hardwareThreadCount();

}  // namespace platform
