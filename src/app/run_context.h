#pragma once
// The clock and the services the run works with: the machine's clock and the
// real modules in the program, a driven clock and a recording double in tests.
#include <functional>

#include "app/run_clock.h"
#include "app/run_services.h"

namespace core {

RunClock& gf_runClock();
RunServices& gf_runServices();

// Binds both for the rest of the process (tests); the objects must outlive every run.
void gf_setRunContext(RunClock& clock, RunServices& services);

// The program's own binding to the real modules.
RunServices& gf_liveRunServices();

// The window commands the run calls; the window layer above installs them.
struct WindowCommands {
    std::function<void()> updateLiveCounters;
    std::function<void(int minutes, bool quiet)> applyTimeShift;
};
void gf_setWindowCommands(WindowCommands commands);

// Points the subsystems' hooks (the simulator link's host) at the run's flags and exit.
void gf_bindSubsystemsToRun();

}  // namespace core
