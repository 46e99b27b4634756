#include "platform/os/system.h"

#include <algorithm>
#include <thread>

namespace platform {

unsigned gf_hardwareThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace platform
