#pragma once
// Which tick of the program's traffic clock the positions it sets next were computed for. The
// simulator has no use for it; the simulated one keeps it with every position it records, so
// that a check of the trajectories can tell a jump of the motion from ticks that ran back to
// back (catch-up ticks after a late one).
#include <cstdint>

namespace platform {

void gf_notePositionTick(std::int64_t tick);

}  // namespace platform
