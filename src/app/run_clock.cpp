/*
 * Runs waits on the steady clock, so a change of the system time moves no deadline; callers share
 * one stateless instance.
 */
#include "app/run_clock.h"

#include <thread>

namespace core {

namespace {

class SystemRunClock final : public RunClock {
public:
    SteadyTime steadyNow() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(SteadyTime deadline) override { std::this_thread::sleep_until(deadline); }
};

}  // namespace

RunClock& gf_systemRunClock() {
    static SystemRunClock clock;
    return clock;
}

}  // namespace core
