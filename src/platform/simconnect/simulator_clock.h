#pragma once
// Runs a simulated simulator in real time on its own thread (the program and the demo).
#include <chrono>
#include <memory>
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
    std::jthread thread_;
};

}  // namespace platform
