/*
 * Creates the main window's child controls and gives each edit field a procedure that turns Enter
 * into the field's command. The three edit helpers tie a field type to its command from
 * number_fields.h or text_fields.h. Check boxes and buttons get no procedure here. Each control is
 * tied to a parameter object in core, through which other code, such as the time shift and the
 * version check, reaches its window handle.
 */
#include "ui/window_controls.h"

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "platform/gui/window.h"
#include "ui/number_fields.h"
#include "ui/text_fields.h"
#include "ui/window_procedure.h"

namespace ui {

namespace gui = platform::gui;
using core::gf_createButton;
using core::gf_createCheckBox;
using core::gf_createEditField;

namespace {

// Enter runs the field's command and is swallowed; everything else goes to the field's own procedure.
template <typename Field, typename Command>
gui::WindowProc lf_editProc(Field& field, Command command) {
    // The field is captured by reference and must outlive its control. Its previousProc is read at
    // each message, because this lambda is built before gf_createEditField is entered and so
    // before the control exists.
    return [&field, command](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) -> gui::LRESULT {
        if (m == gui::WM_CHAR && w == gui::kEnterKey) {
            // An edit control's messages come straight to this procedure, not through gf_wndProc
            // and its catch-all, so exceptions must be stopped here too.
            try {
                command(field);
            } catch (...) {
                gf_showProcedureException();
            }
            // Zero reports the character as handled, also when the command threw.
            return 0;
        }
        return gui::callWindowProc(field.previousProc, h, m, w, l);
    };
}

void lf_intEdit(core::IntFieldParameter& field, gui::WindowHandle parent, int x, int width) {
    gf_createEditField(field, parent, x, width, lf_editProc(field, gf_onIntFieldEnter));
}

void lf_floatEdit(core::FloatFieldParameter& field, gui::WindowHandle parent, int x, int width) {
    gf_createEditField(field, parent, x, width, lf_editProc(field, gf_onFloatFieldEnter));
}

void lf_textEdit(core::StringFieldParameter& field, gui::WindowHandle parent, int x, int width) {
    gf_createEditField(field, parent, x, width, lf_editProc(field, gf_onTextFieldEnter));
}


}  // namespace

// The number after the window is the x position, and for edit fields the next one is the width. No
// y is passed. Many controls share an x, such as 217, 323 or 748, and so form columns; moving one
// alone breaks its column.
void gf_createControls(gui::WindowHandle w) {
    using namespace core;
    gf_createCheckBox(MSFS_2020, w, 5);
    lf_textEdit(MSFS_INSTALL_PATH, w, 111, 1200);  // wider than the window: the paths are long
    lf_textEdit(MSFS_2024_INSTALL_PATH, w, 111, 1200);
    gf_createCheckBox(SCAN_LIVERIES, w, 5);
    gf_createCheckBox(LIG_AUTOMATIC, w, 217);
    gf_createCheckBox(LIG_PRIORITIZE, w, 323);
    gf_createCheckBox(SUPPRESS_STUB, w, 430);
    gf_createCheckBox(LOG, w, 652);
    gf_createCheckBox(ALWAYS_ON_TOP, w, 748);
    gf_createCheckBox(SCAN_AIRPORTS, w, 5);
    gf_createCheckBox(AFG_AUTOMATIC, w, 217);
    gf_createCheckBox(NAV_LIGHTS_WHILE_PARKED, w, 652);
    gf_createCheckBox(LEARN_SOFT, w, 748);
    lf_intEdit(MATCHING_DEPTH, w, 217, 24);
    gf_createCheckBox(LIGHT_AIRCRAFT, w, 323);
    gf_createCheckBox(HELICOPTERS, w, 430);
    gf_createCheckBox(HIGH_PERF_AIRCRAFT, w, 536);
    gf_createCheckBox(GUID_CHANGES, w, 748);
    lf_intEdit(LATERAL_RANGE, w, 217, 34);
    gf_createCheckBox(AUTO_RANGE, w, 323);
    lf_intEdit(MAX_LIVE, w, 576, 34);
    // gf_startVersionCheck switches this button through the handle kept in the parameter.
    gf_createButton(CHECK_VERSION_BUTTON, w, 692, 120);
    // The days, hours and minutes fields share x 748 and width 30. lf_applySimTimeOption enables
    // or disables all three through their handles, so it can reach them only after they are
    // created.
    lf_intEdit(TIME_SHIFT_DAYS, w, 748, 30);
    gf_createCheckBox(COLLISION_USER_GND, w, 217);
    gf_createCheckBox(COLLISION_USER_AIR, w, 323);
    gf_createCheckBox(COLLISION_LIVE_PARKED_GND, w, 430);
    gf_createCheckBox(SIM_TIME, w, 652);
    lf_intEdit(TIME_SHIFT_HOURS, w, 748, 30);
    lf_textEdit(BLOCK_CALLSIGN, w, 217, 100);
    gf_createButton(UNBLOCK_BUTTON, w, 323, 70);
    lf_textEdit(CALLSIGN_2_OBJECTID, w, 455, 100);
    gf_createCheckBox(KEEP_SIM_TIME_PAR, w, 652);
    lf_intEdit(TIME_SHIFT_MINS, w, 748, 30);
    lf_intEdit(AIRPORT_RANGE, w, 343, 34);
    lf_intEdit(AIRPORT_HEIGHT, w, 586, 50);
    gf_createCheckBox(PARK_FAKE, w, 5);
    gf_createCheckBox(WEEK, w, 71);
    gf_createCheckBox(PARK_SOFT, w, 151);
    lf_intEdit(parking_percentage, w, 217, 34);
    gf_createCheckBox(INITIAL_LOAD_ONLY, w, 323);
    lf_floatEdit(MAX_FIT_FL, w, 460, 24);
    gf_createCheckBox(RT_PARKTRAFFIC_ONLY, w, 536);
    gf_createButton(FLUSH_STATIC_BUTTON, w, 642, 90);
    gf_createButton(REREAD_BUTTON, w, 758, 90);
    // Only marks the band as needing paint; the drawing comes with a later WM_PAINT.
    gui::invalidateRect(w, kOptionsBand, true);
}

}  // namespace ui
