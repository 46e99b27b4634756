#pragma once
// Which of the main window's controls are usable: the states the control groups get at
// start-up, and the time-shift group. Any thread.
namespace core {

// Control states at start-up, before the daily checks.
void gf_enableControlGroups();

// Enables or disables the three time-shift fields and the SIM_TIME and KEEP_SIM_TIME_PAR boxes
// (and the labels painted beside them).
void gf_enableTimeShiftControls(bool enable);

}  // namespace core
