#pragma once
// What the check boxes and command buttons of the main window do when the user clicks them
// (the edit fields: number_fields.h, text_fields.h).
#include "platform/gui/types.h"

namespace ui {

// WM_COMMAND: flips a clicked check box, saves its setting and runs what the option asks
// (a hint, a request to the tick, a restart); runs a clicked command button once. An id of
// no control does nothing.
void gf_onCommand(platform::gui::WindowHandle window, platform::gui::WPARAM wParam, platform::gui::LPARAM lParam);

}  // namespace ui
