#pragma once
// The child controls of the main window: every option check box, edit field and command
// button at its place, and the states the control groups get at start-up.
#include "platform/gui/types.h"

namespace ui {

// Creates every control in its starting state (window thread, on WM_CREATE) and repaints the
// options band so that the labels are drawn beside them.
void gf_createControls(platform::gui::WindowHandle window);

// Control states at start-up, before the daily checks.
void gf_enableControlGroups();

// Enables or disables the three time-shift fields and the SIM_TIME and KEEP_SIM_TIME_PAR boxes.
void gf_enableTimeShiftControls(bool enable);

}  // namespace ui
