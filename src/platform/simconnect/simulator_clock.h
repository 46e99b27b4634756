#pragma once
// Runs a simulated simulator in real time on its own thread (the program and the demo).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/simconnect/simulated_simulator.h"

namespace platform {

class SimulatorClock {
public:
    // Advances the simulator by the elapsed steady time about every `step`.
    explicit SimulatorClock(std::shared_ptr<SimulatedSimulator> simulator,
                            std::chrono::milliseconds step = std::chrono::milliseconds(5));
    ~SimulatorClock();  // stops and joins
    SimulatorClock(const SimulatorClock&) = delete;
    SimulatorClock& operator=(const SimulatorClock&) = delete;

private:
    // A plain thread told to stop under its own lock, not a std::jthread waiting on its stop token:
    // under Wine, a test whose session ended while the clock's thread was in a condition variable's
    // stop-token wait hung in the join about one run in three (the cross-built library's
    // stop-token wait).
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
