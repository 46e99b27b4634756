#pragma once
// A one-phase-at-a-time barrier for a fixed count of threads. mingw's std::barrier
// hangs now and then, so on Windows this waits on the system's condition
// variable; elsewhere it is the standard one.
#include <cstddef>
#ifndef _WIN32
#include <barrier>
#endif

namespace platform {

#ifdef _WIN32
class Barrier {
public:
    explicit Barrier(std::ptrdiff_t count) : count_(count), waiting_(count) {}
    Barrier(const Barrier&) = delete;
    Barrier& operator=(const Barrier&) = delete;

    // Blocks until `count` threads have arrived in this phase.
    void arrive_and_wait();

private:
    void* srw_ = nullptr;    // an SRWLOCK
    void* cond_ = nullptr;   // a CONDITION_VARIABLE
    std::ptrdiff_t count_;
    std::ptrdiff_t waiting_;  // arrivals still missing in this phase
    unsigned long phase_ = 0;
};
#else
class Barrier {
public:
    explicit Barrier(std::ptrdiff_t count) : barrier_(count) {}
    void arrive_and_wait() { barrier_.arrive_and_wait(); }

private:
    std::barrier<> barrier_;
};
#endif

}  // namespace platform
