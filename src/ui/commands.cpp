/*
 * Turns a click in the main window into its effect. gf_onCommand takes the control id from the
 * message, tries the command buttons first and then the check boxes, and repaints the options band
 * when one of them took the id. A check box is flipped and saved before lf_afterToggle picks its
 * follow-up, so the follow-ups work with the new state. Longer work is not done here: it is
 * requested through atomic flags in core and airports, or through an exit request that restarts
 * the program.
 */
#include "ui/commands.h"

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/park_airports.h"
#include "app/query_range_rule.h"
#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameter_registry.h"
#include "core/product.h"
#include "core/request_flags.h"
#include "platform/gui/window.h"
#include "traffic/window_commands.h"
#include "ui/text_fields.h"
#include "ui/time_shift.h"
#include "ui/version_check.h"
#include "updates/update_checks.h"

namespace ui {

namespace gui = platform::gui;

namespace {

// Seconds between the switch of the simulator and the restart, handed to gf_requestExit.
constexpr int kSimulatorSwitchDelay_s = 7;

void lf_status(std::string_view text) { core::g_mainWindow.setStatusLine(text, false); }
void lf_clear() { core::g_mainWindow.clearStatusLine(); }
// A hint while the option is on, nothing while it is off.
void lf_hintWhenOn(bool on, std::string_view hint) { on ? lf_status(hint) : lf_clear(); }
// A warning while the option is off.
void lf_hintWhenOff(bool on, std::string_view hint) { on ? lf_clear() : lf_status(hint); }

void lf_enable(const core::WindowControl& control, bool enable) { gui::enableWindow(control.hwnd.load(), enable); }

// --- command buttons

bool lf_onButton(std::uint16_t id) {
    // lf_unblockCallsign returns without a word when no callsign is stored, so the empty case is
    // told from here.
    if (id == core::UNBLOCK_BUTTON.controlId) {
        if (!core::BLOCK_CALLSIGN.value().empty())
            lf_unblockCallsign();
        else
            lf_status("Nothing to block or unblock...");
    } else if (id == core::CHECK_VERSION_BUTTON.controlId) {
        gf_startVersionCheck(updates::gf_summariseUpdates);
    } else if (id == core::REREAD_BUTTON.controlId) {
        core::g_rereadRequested.store(true);  // the tick enables the button again when done
        lf_enable(core::REREAD_BUTTON, false);
    } else if (id == core::FLUSH_STATIC_BUTTON.controlId) {
        lf_status("All static parked aircraft will be removed ...");
        // The click raises a flag and does not remove anything itself; the disabled button keeps a
        // second click from repeating the request.
        core::g_removeAllParkedRequested.store(true);
        lf_enable(core::FLUSH_STATIC_BUTTON, false);
    } else {
        // Not a button: gf_onCommand goes on to the check boxes with the same id.
        return false;
    }
    return true;
}

// --- check boxes, after the flip (on = the new state)

void lf_onAutoRange(bool on) {
    // Raised for both directions, since switching the automatic range on or off changes which
    // range applies.
    airports::g_parkAirportSettingsChanged.store(true);
    if (on) {
        // Must come before gf_computeQueryRange, so that the range kept is the one in force before
        // the automatic one. With 80 in the field, 80 is kept here and comes back when the box is
        // cleared.
        airports::g_savedLateralRange.store(core::LATERAL_RANGE.value());  // kept for when it goes off
        core::gf_computeQueryRange();
        lf_enable(core::LATERAL_RANGE, false);
        return;
    }
    lf_enable(core::LATERAL_RANGE, true);
    // The range the user typed; a range never kept (0) comes back as the smallest one.
    const std::int32_t manual = core::LATERAL_RANGE.clamp(airports::g_savedLateralRange.load());
    // The setting, the traffic range and the edit field are set from the same clamped number, so
    // the three agree. The setting is not saved on this path.
    core::LATERAL_RANGE.setValue(manual);
    core::gf_setTrafficRange(manual);
    core::gf_showIntParameter(core::LATERAL_RANGE);
    lf_clear();
}

// Takes the new state of the MSFS_2020 box: true means the user has just chosen MSFS 2020, false
// MSFS 2024.
void lf_onSimulatorSwitch(bool msfs2020) {
    // The other simulator's liveries and airports are scanned at the restart.
    for (core::CheckBoxParameter* scan : {&core::SCAN_AIRPORTS, &core::SCAN_LIVERIES}) {
        // Both scan options are switched on and saved directly, not through a click, so
        // lf_afterToggle does not run for them and its scan hints cannot replace the switching
        // message below.
        core::gf_showBoolParameter(*scan, true);
        scan->save();
    }
    core::g_mainWindow.setStatusLine(fmt::format("Switching Simulator to {}", msfs2020 ? "MSFS 2020" : "MSFS 2024"),
                                     true);
    // Last on purpose: the restarted program can find the scan options only if they were saved
    // before the exit.
    core::gf_requestExit(core::kExitRestartIpp, kSimulatorSwitchDelay_s);
}

// Runs for both states of the box; the new state travels on as 1 or 0 in g_parkingAdjustArg.
void lf_onParkTrafficOnly(bool on) {
    core::gf_enableParkingControls();
    airports::g_parkAirportSettingsChanged.store(true);
    core::g_parkingAdjustArg.store(on ? 1 : 0);
    lf_announceDelay();
    // gf_onCommand repaints just the options band, so the parking band has to be asked for here.
    core::g_mainWindow.invalidateBand(core::kParkingBand);
}

void lf_onAlwaysOnTop(bool on) {
    if (on)
        lf_status(fmt::format("{}'s window will remain visible", core::kProductShortName));
    else
        lf_clear();
    // Outside the if, because switching off has to take the topmost state away again.
    gui::setTopmost(core::g_mainWindow.hwnd.load(), on);
}

// Without an active park airport there are no settings of it to renew, so the flag stays as it is.
// The automatic range and RT_PARKTRAFFIC_ONLY raise the same flag without this test.
void lf_markParkAirportSettingChanged() {
    if (airports::g_parkAirportActive.load()) airports::g_parkAirportSettingsChanged.store(true);
}

// What a flipped box does besides saving its setting.
void lf_afterToggle(const core::CheckBoxParameter& box, bool on) {
    using namespace core;
    // Boxes are told apart by address, not by name or id, so the argument must be the catalogue's
    // own object; a copy would match no branch and get no follow-up.
    if (&box == &RT_PARKTRAFFIC_ONLY) {
        lf_onParkTrafficOnly(on);
    } else if (&box == &SIM_TIME) {
        // Gets no argument for the new state; SIM_TIME already holds it, because the box was
        // flipped before this call.
        lf_applySimTimeOption();
    } else if (&box == &NAV_LIGHTS_WHILE_PARKED) {
        traffic::gf_setParkedNavLights(on);
    } else if (&box == &AUTO_RANGE) {
        lf_onAutoRange(on);
    } else if (&box == &MSFS_2020) {
        lf_onSimulatorSwitch(on);
    } else if (&box == &SCAN_LIVERIES) {
        // The hint promises a scan at the next start, and nothing is scanned now: the saved
        // setting carries the wish over. Clearing the box removes the hint, and with it any other
        // text in the status line.
        lf_hintWhenOn(on, fmt::format("Your liveries will be scanned at the next start of {}, recommended after you "
                                      "have add/removed AI aircraft models/liveries",
                                      kProductShortName));
    } else if (&box == &SCAN_AIRPORTS) {
        lf_hintWhenOn(on, fmt::format("Your airports will be scanned at the next start of {}, recommended after you "
                                      "have add/removed airports",
                                      kProductShortName));
    } else if (&box == &LIG_AUTOMATIC) {
        // The reverse of the scan hints: the text appears when the box is cleared, since the
        // lfolder parameters count once the automatic choice is off.
        lf_hintWhenOff(on, "The liveries defined by your lfolder parameters will be scanned");
    } else if (&box == &LIG_PRIORITIZE) {
        lf_hintWhenOn(on, "Liveries in lower lfolders that are already available will be skipped");
    } else if (&box == &AFG_AUTOMATIC) {
        lf_hintWhenOff(on, "The airports defined by your afolder parameters will be scanned");
    } else if (&box == &PARK_SOFT || &box == &PARK_FAKE || &box == &WEEK) {
        // These three share one follow-up that does not depend on whether the box went on or off.
        lf_announceDelay();
    } else if (&box == &INITIAL_LOAD_ONLY) {
        lf_hintWhenOn(on, "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes");
        // The hint depends on the new state but the flag does not: going back to renewal is a
        // change of the park airport's settings too.
        lf_markParkAirportSettingChanged();
    } else if (&box == &COLLISION_LIVE_PARKED_GND) {
        lf_hintWhenOff(on, "Be aware, no collision avoidance with live aircraft vs parked static on the ground");
    } else if (&box == &COLLISION_USER_GND) {
        lf_hintWhenOff(on, "Be aware, no collision avoidance with user aircraft on the ground");
    } else if (&box == &COLLISION_USER_AIR) {
        lf_hintWhenOff(on, "Be aware, no collision avoidance with user aircraft in the air");
    } else if (&box == &SUPPRESS_STUB) {
        lf_hintWhenOn(on, "Exclude FSLTL-liveries titles ending with _STUB from scan");
    } else if (&box == &ALWAYS_ON_TOP) {
        lf_onAlwaysOnTop(on);
    } else if (&box == &LEARN_SOFT) {
        lf_markParkAirportSettingChanged();
    } else if (&box == &GUID_CHANGES) {
        lf_hintWhenOff(on, "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc..");
    }
    // KEEP_SIM_TIME_PAR, LOG, LIGHT_AIRCRAFT, HELICOPTERS, HIGH_PERF_AIRCRAFT: the saved value is all.
}

// The boxes that react to clicks. A box left out here is not flipped by lf_onCheckBox even if
// lf_afterToggle has a branch for it, so a new box with a follow-up needs both. The order matters
// just for the search, which stops at the first box that takes the id.
core::CheckBoxParameter* const kCheckBoxes[] = {
    &core::RT_PARKTRAFFIC_ONLY, &core::KEEP_SIM_TIME_PAR, &core::SIM_TIME,         &core::NAV_LIGHTS_WHILE_PARKED,
    &core::AUTO_RANGE,          &core::MSFS_2020,         &core::SCAN_LIVERIES,    &core::SCAN_AIRPORTS,
    &core::LIG_AUTOMATIC,       &core::LIG_PRIORITIZE,    &core::AFG_AUTOMATIC,    &core::PARK_SOFT,
    &core::PARK_FAKE,           &core::WEEK,              &core::INITIAL_LOAD_ONLY, &core::COLLISION_LIVE_PARKED_GND,
    &core::COLLISION_USER_GND,  &core::COLLISION_USER_AIR, &core::SUPPRESS_STUB,   &core::LOG,
    &core::LIGHT_AIRCRAFT,      &core::HELICOPTERS,       &core::HIGH_PERF_AIRCRAFT, &core::ALWAYS_ON_TOP,
    &core::LEARN_SOFT,          &core::GUID_CHANGES,
};

bool lf_onCheckBox(gui::WindowHandle window, std::uint16_t id) {
    for (core::CheckBoxParameter* listed : kCheckBoxes) {
        // The list holds pointers to the catalogue's objects, so this reference keeps the address
        // that lf_afterToggle compares.
        core::CheckBoxParameter& box = *listed;
        // Plain boxes: the click flips the box and its value here, and the new state is saved.
        if (!core::gf_toggleCheckBoxParameter(window, id, box)) continue;
        // The value is read after the flip: a box that was off arrives here as true.
        lf_afterToggle(box, box.value());
        return true;
    }
    return false;
}

}  // namespace

// The low word of wParam is the control id. Because of the short circuit, an id taken by a button
// is not offered to the check boxes, and an id that neither takes causes no repaint.
void gf_onCommand(gui::WindowHandle window, gui::WPARAM wParam, gui::LPARAM) {
    const std::uint16_t id = gui::loWord(wParam);
    if (lf_onButton(id) || lf_onCheckBox(window, id)) core::g_mainWindow.invalidateBand(core::kOptionsBand);
}

}  // namespace ui
