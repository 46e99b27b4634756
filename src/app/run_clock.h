#pragma once
// The steady clock and the sleep of a run, behind one interface so that tests
// drive time instead of sleeping (the UTC time is core/clock.h): the 10 ms pacing of the main loop, the bounded waits
// of the orchestrator, the 2-second hold of the start-up, FinalExit's waits and
// the restart countdown all go through it.
#include <chrono>

namespace core {

class RunClock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    virtual ~RunClock() = default;
    virtual SteadyTime steadyNow() = 0;
    // Returns at the deadline (at once when it has passed).
    virtual void sleepUntil(SteadyTime deadline) = 0;

    void sleepFor(std::chrono::steady_clock::duration d) { sleepUntil(steadyNow() + d); }
};

// The machine's clocks; sleeps really sleep.
RunClock& gf_systemRunClock();

}  // namespace core
