#include "platform/simconnect/simulator_clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {

SimulatorClock::SimulatorClock(std::shared_ptr<SimulatedSimulator> simulator, std::chrono::milliseconds step)
    : thread_([simulator = std::move(simulator), step](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any wake;
          auto last = std::chrono::steady_clock::now();
          std::unique_lock lock(mutex);
          while (!stop.stop_requested()) {
              wake.wait_for(lock, stop, step, [] { return false; });
              const auto now = std::chrono::steady_clock::now();
              simulator->advanceMs(std::chrono::duration<double, std::milli>(now - last).count());
              last = now;
          }
      }) {}

SimulatorClock::~SimulatorClock() = default;

}  // namespace platform
