#pragma once
// What the controls of the main window do when the user uses them.
#include "core/parameters.h"
#include "platform/gui/types.h"

namespace ui {

// WM_COMMAND: a check box or a command button was clicked.
void gf_onCommand(platform::gui::WindowHandle window, platform::gui::WPARAM wParam, platform::gui::LPARAM lParam);

// Enter in an edit field.
void gf_onIntFieldEnter(core::IntFieldParameter& field);
void gf_onFloatFieldEnter(core::FloatFieldParameter& field);
void gf_onTextFieldEnter(core::StringFieldParameter& field);

}  // namespace ui
