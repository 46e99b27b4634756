/*
 * Handles Enter in the numeric fields. The handler clears the status line, the procesTb function
 * reads, checks and stores the number and shows the setting's value again, and a follow-up runs
 * only when that function returned true. Rejected text leaves the setting alone and puts the
 * reason in the status line. Fields with special treatment are recognised by the address of their
 * catalogue object.
 */
#include "ui/number_fields.h"

#include <cmath>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameter_registry.h"
#include "core/request_flags.h"
#include "traffic/traffic_services.h"
#include "ui/field_text.h"
#include "ui/time_shift.h"

namespace ui {

namespace {

bool lf_isTimeShiftField(const core::IntFieldParameter& field) {
    return &field == &core::TIME_SHIFT_DAYS || &field == &core::TIME_SHIFT_HOURS || &field == &core::TIME_SHIFT_MINS;
}

// Values kept in memory only: the parking share belongs to the park airport's settings, and
// the time-shift fields are saved by the time shift itself.
bool lf_savedOnChange(const core::IntFieldParameter& field) {
    // Keeps a typed number for these fields out of the saved settings; other integer fields are
    // saved as soon as they change.
    return &field != &core::parking_percentage && !lf_isTimeShiftField(field);
}

void lf_showIntField(const core::IntFieldParameter& field) {
    core::gf_showIntParameter(field);
    // The empty field reads back as the default in lf_takeIntText, so showing nothing and pressing
    // Enter again keeps the same limit.
    if (&field == &core::MAX_LIVE && field.value() == field.defaultValue)
        core::gf_clearEditField(field.controlId);  // no limit below the default: shown empty
}

void lf_sayInvalid(const std::string& text) { core::g_mainWindow.setStatusLine(fmt::format("invalid input: {}", text), true); }

void lf_saySame(const std::string& name, const std::string& value) {
    core::g_mainWindow.setStatusLine(fmt::format("Same {} value {}, no changes made", name, value), true);
}

// The number in a changed field, or nothing when the text changes nothing.
bool lf_takeIntText(core::IntFieldParameter& field, const std::string& text) {
    // Empty text is a valid entry, not an error: it resets the field and counts as a change, so
    // the follow-up runs even if the default was already set.
    if (text.empty()) {
        if (&field == &core::parking_percentage) {
            field.setValue(0);
        } else {
            field.setValue(field.clamp(field.defaultValue));
            field.save();
        }
        return true;
    }
    const IntRead read = gf_readLeadingInt(text);
    // Tested apart from the other failures, which get their own wording: "abc" is reported as
    // invalid input, "99999999999" as out of range.
    if (read.result == NumberRead::NotANumber) {
        lf_sayInvalid(text);
        return false;
    }
    if (read.result != NumberRead::Number) {
        core::g_logger.logErrorf("procesTbInt exception {}, h={} ", gf_numberReadText(read.result), text);
        core::g_mainWindow.setStatusLine(fmt::format("{}: {}", gf_numberReadText(read.result), text), false);
        return false;
    }
    if (read.value == field.value()) {
        lf_saySame(field.name, fmt::format("{}", read.value));
        return false;
    }
    // A number outside the setting's range is not refused but moved to the nearest limit; the
    // status line then names the value really stored.
    field.setValue(field.clamp(read.value));
    if (lf_savedOnChange(field)) field.save();
    return true;
}

// Called after the new value is stored; before is the value from ahead of the entry, needed to see
// whether the matching depth grew.
void lf_intFollowUp(core::IntFieldParameter& field, std::int32_t before) {
    const std::int32_t value = field.value();
    if (&field == &core::parking_percentage) {
        lf_announceDelay();
    } else if (&field == &core::LATERAL_RANGE) {
        // The range is passed on twice: the flag announces changed park airport settings, and the
        // call hands the value to the traffic side at once.
        airports::g_parkAirportSettingsChanged.store(true);
        core::gf_setTrafficRange(value);
    } else if (&field == &core::MAX_LIVE) {
        if (airports::g_parkAirportActive.load())
            airports::g_parkAirportSettingsChanged.store(true);  // one of the park airport's settings
        else
            traffic::gf_setWorkingMaximumLive(value);  // the user's own limit
        traffic::gf_syncLiveCount();
    } else if (&field == &core::MATCHING_DEPTH) {
        if (value > before) core::g_noMatchClearRequested.store(true);  // deeper: try the unmatched again
    } else if (lf_isTimeShiftField(field)) {
        // The shift is built from all three fields, whichever of them was changed: 1 day, 2 hours
        // and 30 minutes give (24 + 2) * 60 + 30 = 1590 minutes.
        gf_applyTimeShift((core::TIME_SHIFT_DAYS.value() * 24 + core::TIME_SHIFT_HOURS.value()) * 60 +
                              core::TIME_SHIFT_MINS.value(),
                          false);
    }
}

// MAX_FIT_FL from hours: whole half-hour slots, shown back as hours.
void lf_setMaxFitHours(float hours) {
    core::MAX_FIT_FL.setValue(core::MAX_FIT_FL.clamp(hours));
    // Slot 0 stands for half an hour, hence the -1. For 2.3 hours, 4.6 rounds to 5 and gives slot
    // 4. The rounding is needed because a plain cast would cut 4.6 down to 4.
    core::MAX_FIT.setValue(core::MAX_FIT.clamp(static_cast<std::int32_t>(std::lround(core::MAX_FIT_FL.value() * 2.0F)) - 1));
    core::MAX_FIT.save();
    // The hours are worked out again from the slot, so the field shows what is really used: slot 4
    // gives 4 * 0.5 + 0.5 = 2.5 hours for a typed 2.3. MAX_FIT is the one that is saved.
    core::MAX_FIT_FL.setValue(core::MAX_FIT_FL.clamp(static_cast<float>(core::MAX_FIT.value()) * 0.5F + 0.5F));
}

bool lf_takeFloatText(core::FloatFieldParameter& field, const std::string& text) {
    if (text.empty()) {
        // Hours and slots each take their own default here, without the conversion in
        // lf_setMaxFitHours, so the two defaults have to describe the same time.
        field.setValue(field.defaultValue);
        core::MAX_FIT.setValue(core::MAX_FIT.defaultValue);
        core::MAX_FIT.save();
        return true;
    }
    const FloatRead read = gf_readLeadingFloat(text);
    if (read.result != NumberRead::Number) {
        core::g_logger.logf("procesTbFloat exception {}, h={} ", gf_numberReadText(read.result), text);
        lf_sayInvalid(text);
        return false;
    }
    if (read.value == field.value()) {
        lf_saySame(field.name, fmt::format("{}", read.value));
        return false;
    }
    lf_setMaxFitHours(read.value);
    return true;
}

}  // namespace

bool procesTbInt(core::IntFieldParameter& field) {
    // Stays false when reading throws, so the caller runs no follow-up.
    bool changed = false;
    try {
        changed = lf_takeIntText(field, gf_readFieldText(field));
    } catch (const std::exception& e) {  // text that is not UTF-8
        core::g_logger.logErrorf("procesTbInt exception {}, h={} ", e.what(), "");
    }
    if (changed) core::g_mainWindow.setStatusLine(fmt::format("The new {} is {}", field.name, field.value()), false);
    // Done on every path, so rejected or clamped text does not stay in the field beside a
    // different stored value.
    lf_showIntField(field);
    return changed;
}

bool procesTbFloat(core::FloatFieldParameter& field) {
    bool changed = false;
    try {
        changed = lf_takeFloatText(field, gf_readFieldText(field));
    } catch (const std::exception& e) {
        core::g_logger.logf("procesTbFloat exception {}, h={} ", e.what(), "");
    }
    if (changed) core::g_mainWindow.setStatusLine(fmt::format("The new {} is {:.1F}", field.name, field.value()), false);
    core::gf_showFloatParameter(field);
    return changed;
}

void gf_onIntFieldEnter(core::IntFieldParameter& field) {
    // Cleared before the text is read; later it would wipe the message that procesTbInt has just
    // set.
    core::g_mainWindow.clearStatusLine();
    // Has to be taken before procesTbInt overwrites the value.
    const std::int32_t before = field.value();
    if (procesTbInt(field)) lf_intFollowUp(field, before);
}

void gf_onFloatFieldEnter(core::FloatFieldParameter& field) {
    core::g_mainWindow.clearStatusLine();
    // The text is not even read in this case, so neither MAX_FIT_FL nor MAX_FIT can change.
    if (!airports::g_parkAirportActive.load()) {
        core::gf_showFloatParameter(field);  // nothing to fit without a park airport: the stored value stays
        return;
    }
    if (procesTbFloat(field)) lf_announceDelay();
}

}  // namespace ui
