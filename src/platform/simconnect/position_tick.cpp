/*
 * Passes the tick to the installed backend; without one the tick is dropped.
 */
#include "platform/simconnect/position_tick.h"

#include "platform/simconnect/simconnect_backend.h"

namespace platform {

void gf_notePositionTick(std::int64_t tick) {
    if (const auto backend = gf_installedSimConnectBackend()) backend->notePositionTick(tick);
}

}  // namespace platform
