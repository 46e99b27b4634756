#include "core/sim_second.h"

#include "core/main_window.h"
#include "core/run_flags.h"

namespace core {

std::atomic<std::int32_t> g_mainLoopsCountingSeconds{0};

void gf_raiseSimSecond() {
    g_simSecondFlag.store(true);
    if (g_mainLoopsCountingSeconds.load() == 0) g_mainWindow.countStatusTick();
}

}  // namespace core
