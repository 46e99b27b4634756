#pragma once
// The child controls of the settings and how their values are shown. The show operations
// may be called from any thread and are harmless before the window exists.
#include <cstdint>

#include "core/parameters.h"
#include "platform/gui/types.h"

namespace core {

// Check box at (x, row + 2), 12 x 12, checked from the value; left enabled.
void gf_createCheckBox(CheckBoxParameter& box, platform::gui::WindowHandle parent, int x);
// Push button at (x, row), width x 20, with the caption; disabled.
void gf_createButton(CommandButton& button, platform::gui::WindowHandle parent, int x, int width);
// Edit field at (x, row), width x 16; `editProcedure` replaces the field's procedure and the
// replaced one is kept in previousProc. Disabled.
void gf_createEditField(WindowControl& field, platform::gui::WindowHandle parent, int x, int width,
                        platform::gui::WindowProc editProcedure);

// Put the value into the field (found by its id in the main window) and repaint the options band.
void gf_showIntParameter(const IntFieldParameter& field);
void gf_showFloatParameter(const FloatFieldParameter& field);  // "24", "0.5"
void gf_showTextParameter(const StringFieldParameter& field);
// Sets the value (in memory only; the caller saves) and the box's check state.
void gf_showBoolParameter(CheckBoxParameter& box, bool checked);
void gf_clearEditField(std::uint16_t controlId);

// Enables the generated-parking controls when RT_PARKTRAFFIC_ONLY is off (and shows their
// values), disables and empties them when it is on.
void gf_enableParkingControls();

// When commandId is the box's: flips the box and its value and saves it; true. Else false.
bool gf_toggleCheckBoxParameter(platform::gui::WindowHandle parent, std::uint16_t commandId, CheckBoxParameter& box);

}  // namespace core
