/*
 * Sets the controls' start-up states from the stored parameters and switches the time-shift group
 * as one. A stored shift is carried out through callbacks installed under a mutex; start-up works
 * on a copy of them. They have to be installed before gf_enableControlGroups runs, because a later
 * installation does not apply the stored shift by itself.
 */
#include "core/control_groups.h"

#include <initializer_list>
#include <mutex>
#include <utility>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "platform/gui/window.h"

namespace core {

namespace {

void lf_enable(const WindowControl& control, bool enable) { platform::gui::enableWindow(control.hwnd.load(), enable); }

std::mutex g_timeShiftCommandsMutex;
TimeShiftCommands g_timeShiftCommands;

// Returns a copy so that the callbacks run with the mutex released; one that installed new
// commands while it was held would deadlock.
TimeShiftCommands lf_timeShiftCommands() {
    std::lock_guard lock(g_timeShiftCommandsMutex);
    return g_timeShiftCommands;
}

// The stored shift in minutes: (days x 24 + hours) x 60 + minutes.
int lf_storedTimeShift_min() {
    // For example, 1 day, 2 hours and 30 minutes give (24 + 2) x 60 + 30 = 1590.
    return (TIME_SHIFT_DAYS.value() * 24 + TIME_SHIFT_HOURS.value()) * 60 + TIME_SHIFT_MINS.value();
}

}  // namespace

void gf_setTimeShiftCommands(TimeShiftCommands commands) {
    std::lock_guard lock(g_timeShiftCommandsMutex);
    g_timeShiftCommands = std::move(commands);
}

void gf_enableControlGroups() {
    lf_enable(RT_PARKTRAFFIC_ONLY, true);
    gf_enableParkingControls();
    if (MAX_LIVE.value() == MAX_LIVE.defaultValue) gf_clearEditField(MAX_LIVE.controlId);

    lf_enable(AUTO_RANGE, true);
    lf_enable(LATERAL_RANGE, false);
    lf_enable(COLLISION_USER_AIR, true);
    lf_enable(COLLISION_LIVE_PARKED_GND, true);
    lf_enable(GUID_CHANGES, true);
    lf_enable(LEARN_SOFT, false);
    lf_enable(BLOCK_CALLSIGN, true);
    lf_enable(MAX_LIVE, true);
    lf_enable(CHECK_VERSION_BUTTON, true);
    lf_enable(UNBLOCK_BUTTON, !BLOCK_CALLSIGN.value().empty());

    lf_enable(CALLSIGN_2_OBJECTID, false);
    lf_enable(KEEP_SIM_TIME_PAR, true);

    // One field off its default is enough to count as a shift.
    const bool shifted = TIME_SHIFT_DAYS.value() != TIME_SHIFT_DAYS.defaultValue ||
                         TIME_SHIFT_HOURS.value() != TIME_SHIFT_HOURS.defaultValue ||
                         TIME_SHIFT_MINS.value() != TIME_SHIFT_MINS.defaultValue;
    const TimeShiftCommands commands = lf_timeShiftCommands();
    // SIM_TIME takes precedence: when it is set, a stored shift is neither applied nor shown by
    // this function.
    if (SIM_TIME.value()) {
        if (commands.applySimTimeOption) commands.applySimTimeOption();
        lf_enable(SIM_TIME, true);
    } else if (shifted) {
        if (commands.applyTimeShift) {
            commands.applyTimeShift(lf_storedTimeShift_min(), true);
        } else {  // no command layer yet: the stored shift is at least shown
            gf_showIntParameter(TIME_SHIFT_DAYS);
            gf_showIntParameter(TIME_SHIFT_HOURS);
            gf_showIntParameter(TIME_SHIFT_MINS);
        }
    } else {
        gf_clearEditField(TIME_SHIFT_DAYS.controlId);
        gf_clearEditField(TIME_SHIFT_HOURS.controlId);
        gf_clearEditField(TIME_SHIFT_MINS.controlId);
    }
    // Comes last, so the group ends enabled whatever the callbacks did to its controls.
    gf_enableTimeShiftControls(true);
}

void gf_enableTimeShiftControls(bool enable) {
    for (const WindowControl* c : std::initializer_list<const WindowControl*>{
             &TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS, &SIM_TIME, &KEEP_SIM_TIME_PAR})
        lf_enable(*c, enable);
    g_mainWindow.controlsEnabled = enable;
    // Enabling does not set timeShiftShown again; only disabling touches it, and the sources band
    // is repainted to match.
    if (!enable) {
        g_mainWindow.timeShiftShown = false;
        g_mainWindow.invalidateBand(kSourcesBand);
    }
    g_mainWindow.invalidateBand(kOptionsBand);
}

}  // namespace core
