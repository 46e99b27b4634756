/*
 * Creates the child controls of the settings and carries values between them and the parameter
 * objects. Creation stores the window handle in the parameter; text is later put into a field
 * found by its id in the main window, while a check mark is set through the stored handle or the
 * given parent. Showing runs from value to control, whereas a toggle starts at the control and
 * ends in a save.
 */
#include "core/parameter_controls.h"

#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/text_encoding.h"
#include "core/time_text.h"
#include "platform/gui/window.h"

namespace core {

namespace gui = platform::gui;

namespace {

gui::WindowHandle lf_controlOf(std::uint16_t controlId) {
    return gui::getDlgItem(g_mainWindow.hwnd.load(), controlId);
}

// The result of the conversion is dropped; it serves as a test before the field is touched, so bad
// text costs a log line and not an exception in the caller.
void lf_showText(std::uint16_t controlId, const std::string& text) {
    try {
        (void)gf_utf8ToUtf16(text);
    } catch (const std::exception& e) {  // not valid UTF-8: the field keeps its text
        g_logger.log(e.what());
        return;
    }
    gui::setWindowText(lf_controlOf(controlId), text);
    g_mainWindow.invalidateBand(kOptionsBand);
}

int lf_row(const WindowControl& control) { return static_cast<int>(control.row); }

}  // namespace

void gf_createCheckBox(CheckBoxParameter& box, gui::WindowHandle parent, int x) {
    // For row 119 the box spans y 121 to 133, which centres it on a 16-high edit field of the same
    // row.
    const int top = lf_row(box) + 2;
    const gui::WindowHandle h = gui::createCheckBox(parent, box.controlId, {x, top, x + 12, top + 12});
    box.hwnd.store(h);
    gui::setCheck(h, box.value());
}

void gf_createButton(CommandButton& button, gui::WindowHandle parent, int x, int width) {
    const int top = lf_row(button);
    const gui::WindowHandle h = gui::createButton(parent, button.controlId, button.name, {x, top, x + width, top + 20});
    button.hwnd.store(h);
    gui::enableWindow(h, false);
}

void gf_createEditField(WindowControl& field, gui::WindowHandle parent, int x, int width, gui::WindowProc editProcedure) {
    const int top = lf_row(field);
    const gui::WindowHandle h = gui::createEdit(parent, field.controlId, {x, top, x + width, top + 16});
    field.hwnd.store(h);
    // setWindowProc returns the procedure it replaced; keeping it leaves it reachable for messages
    // the new one does not handle itself.
    field.previousProc = gui::setWindowProc(h, std::move(editProcedure));
    gui::enableWindow(h, false);
}

void gf_showIntParameter(const IntFieldParameter& field) { lf_showText(field.controlId, fmt::format("{}", field.value())); }

void gf_showFloatParameter(const FloatFieldParameter& field) { lf_showText(field.controlId, gf_hoursText(field.value())); }

void gf_showTextParameter(const StringFieldParameter& field) { lf_showText(field.controlId, field.value()); }

void gf_showBoolParameter(CheckBoxParameter& box, bool checked) {
    // The value is set whether or not the box has been created yet; gf_createCheckBox shows it
    // later.
    box.setValue(checked);
    gui::setCheck(box.hwnd.load(), checked);
}

void gf_clearEditField(std::uint16_t controlId) { gui::setWindowText(lf_controlOf(controlId), ""); }

void gf_enableParkingControls() {
    const bool enable = !RT_PARKTRAFFIC_ONLY.value();
    // The element type is spelled out because the addresses are of different parameter types, from
    // which no list type could be deduced.
    for (const WindowControl* c : std::initializer_list<const WindowControl*>{
             &parking_percentage, &MAX_FIT_FL, &INITIAL_LOAD_ONLY, &PARK_SOFT, &PARK_FAKE, &WEEK}) {
        gui::enableWindow(lf_controlOf(c->controlId), enable);
    }
    if (enable) {
        gf_showIntParameter(parking_percentage);
        gf_showFloatParameter(MAX_FIT_FL);
    } else {
        // Just the displayed text goes. The parameters keep their values, which the other branch
        // shows again once the option is switched off.
        gf_clearEditField(parking_percentage.controlId);
        gf_clearEditField(MAX_FIT_FL.controlId);
    }
    g_mainWindow.invalidateBand(kOptionsBand);
}

bool gf_toggleCheckBoxParameter(gui::WindowHandle parent, std::uint16_t commandId, CheckBoxParameter& box) {
    if (commandId != box.controlId) return false;
    // The new state is the opposite of what the control shows, not of the value held, so both
    // agree afterwards even if they differed before.
    const bool checked = !gui::isChecked(gui::getDlgItem(parent, box.controlId));
    gui::setCheck(gui::getDlgItem(parent, box.controlId), checked);
    box.setValue(checked);
    box.save();
    return true;
}

}  // namespace core
