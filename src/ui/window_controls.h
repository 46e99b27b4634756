#pragma once
// The child controls of the main window: every option check box, edit field and command
// button at its place (their states at start-up: core/control_groups.h).
#include "platform/gui/types.h"

namespace ui {

// Creates every control in its starting state (window thread, on WM_CREATE) and repaints the
// options band so that the labels are drawn beside them.
void gf_createControls(platform::gui::WindowHandle window);

}  // namespace ui
