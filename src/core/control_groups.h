#pragma once
// Which of the main window's controls are usable: the states the control groups get at
// start-up, and the time-shift group. Any thread.
#include <functional>

namespace core {

// The time-shift commands of the window, which the start-up states apply to a stored shift.
// Installed by the window's command layer; until then a stored shift is only shown.
struct TimeShiftCommands {
    std::function<void()> applySimTimeOption;                 // SIM_TIME set: follow the simulator's time
    std::function<void(int minutes, bool quiet)> applyTimeShift;  // the stored shift, without announcing it
};
void gf_setTimeShiftCommands(TimeShiftCommands commands);

// Control states at start-up, before the daily checks.
void gf_enableControlGroups();

// Enables or disables the three time-shift fields and the SIM_TIME and KEEP_SIM_TIME_PAR boxes
// (and the labels painted beside them).
void gf_enableTimeShiftControls(bool enable);

}  // namespace core
