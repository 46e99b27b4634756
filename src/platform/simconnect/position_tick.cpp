#include "platform/simconnect/position_tick.h"

#include "platform/simconnect/simulated_simulator.h"

namespace platform {

void gf_notePositionTick(std::int64_t tick) {
    if (const auto simulator = gf_installedSimulator()) simulator->notePositionTick(tick);
}

}  // namespace platform
