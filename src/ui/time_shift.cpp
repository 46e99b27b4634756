/*
 * Turns a shift in minutes into three saved fields and one offset shared by both feed clients,
 * then asks for the traffic to be rebuilt. A new shift goes through gf_applyTimeShift, which
 * limits the minutes first, so that the fields and the clients get the same value.
 * lf_applySimTimeOption uses it to end the shift when the simulator's clock is no longer followed.
 * The parking is not adjusted here: a flag in core asks for it.
 */
#include "ui/time_shift.h"

#include <algorithm>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "app/main_loop.h"
#include "app/run_context.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/product.h"
#include "core/request_flags.h"
#include "core/week_slot.h"
#include "feed/rt_client.h"
#include "platform/gui/window.h"
#include "traffic/traffic_services.h"
#include "traffic/window_commands.h"

namespace ui {

namespace {

constexpr int kMinutesPerDay = 1440;

void lf_storeAndShow(core::IntFieldParameter& field, int value) {
    field.setValue(field.clamp(value));
    field.save();
    core::gf_showIntParameter(field);
}

void lf_clearTimeShiftFields() {
    for (const core::IntFieldParameter* field : {&core::TIME_SHIFT_DAYS, &core::TIME_SHIFT_HOURS, &core::TIME_SHIFT_MINS})
        core::gf_clearEditField(field->controlId);
}

}  // namespace

void lf_showTimeShift(int minutes) {
    // 1510 minutes give 1 day; the 70 left over give 1 hour, and 1510 % 60 gives 10 minutes. The
    // cap of 40320 gives exactly 28 days, 0 hours and 0 minutes.
    const int days = std::clamp(minutes / kMinutesPerDay, 0, 28);
    lf_storeAndShow(core::TIME_SHIFT_DAYS, days);
    lf_storeAndShow(core::TIME_SHIFT_HOURS, std::clamp((minutes - days * kMinutesPerDay) / 60, 0, 23));
    lf_storeAndShow(core::TIME_SHIFT_MINS, std::clamp(minutes % 60, 0, 59));
}

void gf_applyTimeShift(int minutes, bool quiet) {
    minutes = std::max(minutes, 0);  // no traffic from the future
    // Set before the cap below, which leaves a positive shift positive.
    core::g_timeShiftActive.store(minutes > 0);
    if (minutes > kMaxTimeShift_min) {
        core::g_logger.log("Time shifting is limited to 4 weeks");
        minutes = kMaxTimeShift_min;
    }
    lf_showTimeShift(minutes);
    feed::g_rtWeatherClient.timeOffset_min.store(minutes);
    feed::g_rtTrafficClient.timeOffset_min.store(minutes);
    if (minutes > 0) {
        if (!quiet)
            core::g_mainWindow.setStatusLine(
                fmt::format("Time shifted {} minute{}", minutes, minutes > 1 ? "s" : ""), true);
    } else {
        // Said even on a quiet call. The zeros just saved by lf_showTimeShift stay stored; only
        // the edit fields are emptied.
        core::g_mainWindow.setStatusLine("No time shift", true);
        lf_clearTimeShiftFields();
    }
    // A quiet call ends with the new offset in place but leaves the aircraft already in the
    // simulator alone.
    if (quiet) return;
    traffic::gf_takeLiveTrafficOutForTimeShift();
    traffic::gf_removeAllStaticParked();
    core::g_parkingAdjustRequested.store(true);
}

void lf_applySimTimeOption() {
    const bool followSimulator = core::SIM_TIME.value();
    if (followSimulator) {
        core::gf_setSimTimeReference(0.0);
    } else {
        lf_showTimeShift(0);
        gf_applyTimeShift(0, false);
        core::gf_setSimTimeReference(core::gf_runServices().simulatorEpochTime());
    }
    for (const core::IntFieldParameter* field : {&core::TIME_SHIFT_DAYS, &core::TIME_SHIFT_HOURS, &core::TIME_SHIFT_MINS})
        platform::gui::enableWindow(field->hwnd.load(), !followSimulator);
}

void lf_announceDelay() {
    if (!airports::g_parkAirportActive.load()) {
        core::g_mainWindow.clearStatusLine();
        return;
    }
    airports::g_parkAirportSettingsChanged.store(true);
    if (!core::INITIAL_LOAD_ONLY.value()) {
        // The result runs from 1 to 15: a counter of 37 gives 8, and a counter of 30 gives 15, not
        // 0.
        const int seconds = 15 - core::g_secondCounter.load() % 15;  // to the next 15-second step
        core::g_mainWindow.setStatusLine(fmt::format("{} will respond in {} second{} ...", core::kProductShortName,
                                                     seconds, seconds > 1 ? "s" : ""),
                                         false);
    }
    core::g_parkingAdjustRequested.store(true);
}

}  // namespace ui
