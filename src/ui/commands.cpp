#include "ui/commands.h"

#include <array>

#include <fmt/format.h>

#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "platform/gui/window.h"

namespace ui {

namespace gui = platform::gui;

namespace {

const std::array<core::CheckBoxParameter*, 26> kCheckBoxes = {
    &core::MSFS_2020,          &core::SCAN_LIVERIES,       &core::LIG_AUTOMATIC,     &core::LIG_PRIORITIZE,
    &core::SUPPRESS_STUB,      &core::LOG,                 &core::ALWAYS_ON_TOP,     &core::SCAN_AIRPORTS,
    &core::AFG_AUTOMATIC,      &core::NAV_LIGHTS_WHILE_PARKED, &core::LEARN_SOFT,    &core::LIGHT_AIRCRAFT,
    &core::HELICOPTERS,        &core::HIGH_PERF_AIRCRAFT,  &core::GUID_CHANGES,      &core::AUTO_RANGE,
    &core::SIM_TIME,           &core::COLLISION_USER_GND,  &core::COLLISION_USER_AIR, &core::COLLISION_LIVE_PARKED_GND,
    &core::KEEP_SIM_TIME_PAR,  &core::PARK_FAKE,           &core::WEEK,              &core::PARK_SOFT,
    &core::INITIAL_LOAD_ONLY,  &core::RT_PARKTRAFFIC_ONLY,
};

const std::array<core::CommandButton*, 4> kButtons = {&core::CHECK_VERSION_BUTTON, &core::UNBLOCK_BUTTON,
                                                      &core::FLUSH_STATIC_BUTTON, &core::REREAD_BUTTON};

std::string lf_fieldText(const core::WindowControl& field) { return gui::getWindowText(field.hwnd.load()); }

}  // namespace

void gf_onCommand(gui::WindowHandle window, gui::WPARAM wParam, gui::LPARAM) {
    const std::uint16_t id = gui::loWord(wParam);
    bool handled = false;
    for (core::CheckBoxParameter* box : kCheckBoxes) {
        // The box is plain: the click flips it here, and the new state is saved (logged "{}={}").
        if (core::gf_toggleCheckBoxParameter(window, id, *box)) {
            handled = true;
            break;
        }
    }
    for (core::CommandButton* button : kButtons) {
        if (button->controlId == id) {
            core::gf_logLine(fmt::format("\"{}\" clicked", button->name));
            handled = true;
        }
    }
    if (handled) core::g_mainWindow.invalidateBand(core::kOptionsBand);
}

void gf_onIntFieldEnter(core::IntFieldParameter& field) {
    core::gf_logLine(fmt::format("{} entered: {}", field.name, lf_fieldText(field)));
}

void gf_onFloatFieldEnter(core::FloatFieldParameter& field) {
    core::gf_logLine(fmt::format("{} entered: {}", field.name, lf_fieldText(field)));
}

void gf_onTextFieldEnter(core::StringFieldParameter& field) {
    core::gf_logLine(fmt::format("{} entered: {}", field.name, lf_fieldText(field)));
}

}  // namespace ui
