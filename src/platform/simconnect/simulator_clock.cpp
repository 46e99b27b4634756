/*
 * Feeds measured steady time into the simulator from a worker thread until the destructor stops
 * it.
 */
#include "platform/simconnect/simulator_clock.h"

namespace platform {

SimulatorClock::SimulatorClock(std::shared_ptr<SimulatedSimulator> simulator, std::chrono::milliseconds step)
    : thread_([this, simulator = std::move(simulator), step] {
          auto last = std::chrono::steady_clock::now();
          std::unique_lock lock(mutex_);
          while (!wake_.wait_for(lock, step, [this] { return stopping_; })) {
              // Unlocked while the simulator advances, so the destructor can set stopping_
              // meanwhile.
              lock.unlock();
              const auto now = std::chrono::steady_clock::now();
              // A wake after 12 ms advances 12 ms, whatever the step.
              simulator->advanceMs(std::chrono::duration<double, std::milli>(now - last).count());
              last = now;
              lock.lock();
          }
      }) {}

SimulatorClock::~SimulatorClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace platform
