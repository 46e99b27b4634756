/*
 * Two atomic pointers hold the bound clock and services; while one is null, its getter falls back
 * to the system clock or to the live services.
 */
#include "app/run_context.h"

#include <atomic>

namespace core {

namespace {

std::atomic<RunClock*> g_clock{nullptr};
std::atomic<RunServices*> g_services{nullptr};

}  // namespace

RunClock& gf_runClock() {
    RunClock* clock = g_clock.load();
    return clock ? *clock : gf_systemRunClock();
}

RunServices& gf_runServices() {
    RunServices* services = g_services.load();
    return services ? *services : gf_liveRunServices();
}

void gf_setRunContext(RunClock& clock, RunServices& services) {
    g_clock.store(&clock);
    g_services.store(&services);
}

}  // namespace core
