#include "airports/learned_merge.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/park_airport_services.h"
#include "airports/park_airports.h"
#include "airports/parking_file_reader.h"
#include "airports/stand_checks.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/meta_info.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameters_xml.h"
#include "platform/gui/window.h"
#include "platform/os/files.h"

namespace airports {

namespace {

void lf_logSetting(std::string_view key, const std::string& value) {
    core::g_logger.logIndented(fmt::format("{:24}: {}", key, value));
}

std::string lf_flagText(bool value) { return value ? "true" : "false"; }

// A flag setting with its check box.
void lf_restoreFlag(const pugi::xml_document& document, core::CheckBoxParameter& box) {
    const auto value = lf_apfParamBool(document, box.name);
    if (!value) return;
    core::gf_showBoolParameter(box, *value);
    lf_logSetting(box.name, lf_flagText(*value));
}

void lf_restoreMaxLive(const pugi::xml_document& document) {
    const auto value = lf_apfParamInt(document, core::MAX_LIVE.name);
    if (value) {
        lf_setIntParameterClamped(core::MAX_LIVE, *value);
        core::gf_showIntParameter(core::MAX_LIVE);
        lf_logSetting(core::MAX_LIVE.name, std::to_string(*value));
    } else {
        core::MAX_LIVE.setValue(core::MAX_LIVE.defaultValue);
    }
    if (core::MAX_LIVE.value() == core::MAX_LIVE.defaultValue) core::gf_clearEditField(core::MAX_LIVE.controlId);
}

void lf_restoreRange(const pugi::xml_document& document) {
    const ParkAirportServices& services = gf_parkAirportServices();
    if (const auto range = lf_apfParamInt(document, core::LATERAL_RANGE.name)) {
        services.setQueryRange(*range);
        core::gf_showIntParameter(core::LATERAL_RANGE);
        platform::gui::enableWindow(core::LATERAL_RANGE.hwnd.load(), true);
        lf_logSetting(core::LATERAL_RANGE.name, std::to_string(*range));
    }
    const auto autoRange = lf_apfParamBool(document, core::AUTO_RANGE.name);
    if (!autoRange) return;
    core::gf_showBoolParameter(core::AUTO_RANGE, *autoRange);
    lf_logSetting(core::AUTO_RANGE.name, lf_flagText(*autoRange));
    if (*autoRange) {
        g_savedLateralRange.store(core::LATERAL_RANGE.value());
        services.computeQueryRange();
        platform::gui::enableWindow(core::LATERAL_RANGE.hwnd.load(), false);
    } else {
        platform::gui::enableWindow(core::LATERAL_RANGE.hwnd.load(), true);
        core::LATERAL_RANGE.setValue(core::LATERAL_RANGE.clamp(g_savedLateralRange.load()));
        services.setQueryRange(g_savedLateralRange.load());
        core::g_mainWindow.clearStatusLine();
    }
    core::gf_showIntParameter(core::LATERAL_RANGE);
}

void lf_restoreParkingPercentage(const pugi::xml_document& document) {
    if (const auto value = lf_apfParamInt(document, core::parking_percentage.name)) {
        // Clamped like every other restored number: a hand-edited file cannot park more than
        // every stand.
        const std::int32_t clamped = core::parking_percentage.clamp(*value);
        core::parking_percentage.setValue(clamped);
        lf_logSetting(core::parking_percentage.name, std::to_string(*value));
        if (clamped != *value) core::g_logger.logIndented(fmt::format("{:24}: {} (clamped)", core::parking_percentage.name, clamped));
    } else {
        core::parking_percentage.setValue(kDefaultParkingPercentage);
    }
    if (const std::int32_t custom = core::CUSTOM_PARKING_PERCENTAGE.value(); custom >= 0) {
        core::parking_percentage.setValue(custom);
        core::g_mainWindow.setStatusLine("parking percentage overruled by " + core::CUSTOM_PARKING_PERCENTAGE.name, true);
    }
    core::gf_showIntParameter(core::parking_percentage);
}

void lf_restoreMaxFit(const pugi::xml_document& document) {
    auto value = lf_apfParamInt(document, core::MAX_FIT.name);
    if (!value) value = lf_apfParamInt(document, "MAX_FIT_WEEK");
    if (value) lf_logMaxFit(*value);
}

void lf_restoreSettings(const pugi::xml_document& document) {
    lf_restoreFlag(document, core::LEARN_SOFT);
    lf_restoreMaxLive(document);
    lf_restoreRange(document);
    lf_restoreFlag(document, core::PARK_FAKE);
    lf_restoreFlag(document, core::WEEK);
    lf_restoreFlag(document, core::PARK_SOFT);
    lf_restoreParkingPercentage(document);
    lf_restoreFlag(document, core::INITIAL_LOAD_ONLY);
    lf_restoreMaxFit(document);
    lf_restoreFlag(document, core::RT_PARKTRAFFIC_ONLY);
}

bool lf_sameUse(const StandOption& a, const StandOption& b) {
    return a.day == b.day && a.soft == b.soft && a.registration == b.registration && a.airline == b.airline &&
           a.type == b.type && (a.hours & b.hours).any();
}

bool lf_hasCallsigns(const StandOption& option) { return !option.callsign.empty() || !option.coupleCallsign.empty(); }

// Whether the use on the stand can hold the callsigns of the learned use: it has none, the
// learned use brings none, or the same callsign with no other couple callsign. A use learned as
// TRA9999 is another flight than the parking file's TRA1070 of the same aircraft at the same
// hours: folded into it, TRA9999 was gone at the next save.
bool lf_holdsCallsignsOf(const StandOption& known, const StandOption& learned) {
    if (!lf_hasCallsigns(learned) || !lf_hasCallsigns(known)) return true;
    return known.callsign == learned.callsign &&
           (learned.coupleCallsign.empty() || known.coupleCallsign.empty() ||
            known.coupleCallsign == learned.coupleCallsign);
}

// A learned use that overlaps the same use already on the stand (a parking file's option an
// archive update added over hours the program had learned, say PH-BVF on day 3 at half hours
// 24-29 against learned 28-33) is one use: it takes the learned half hours and the callsigns it
// lacks, and counts as learned, so that the save writes it. Skipped instead, the learned half
// hours the other option lacks (30-33) were lost at the next save, since a parking file's
// options are not saved.
void lf_foldIntoSameUse(StandOption& known, const StandOption& learned) {
    known.hours |= learned.hours;
    if (known.callsign.empty()) known.callsign = learned.callsign;
    if (known.coupleCallsign.empty()) known.coupleCallsign = learned.coupleCallsign;
    known.open = true;
}

std::uint32_t lf_nextOptionNumber(const Stand& stand) {
    return stand.options.empty() ? 1 : stand.options.back().number + 1;
}

// A stand the user added by hand; skipped when its id exists or it lacks a position or radius.
// False when skipped.
bool lf_addManualStand(const std::string& id, const pugi::xml_node& parkpos, const std::filesystem::path& path,
                       StandList& stands) {
    const bool exists = std::any_of(stands.begin(), stands.end(), [&](const Stand& s) { return s.id == id; });
    if (exists) {
        core::g_logger.logErrorf("manually created standid {} already exists in {}", id, path.string());
        return false;
    }
    const double latitude = core::gf_xmlAttributeAsDouble(parkpos, "latitude");
    const double longitude = core::gf_xmlAttributeAsDouble(parkpos, "longitude");
    const double radius_m = core::gf_xmlAttributeAsDouble(parkpos, "radius");
    if (!core::gf_outsideTolerance({latitude, longitude}) || radius_m == 0.0) {
        core::g_logger.logErrorf("manually created standid {} misses correct attributes in {}", id, path.string());
        return false;
    }
    std::vector<StandOption> options;
    std::uint32_t number = 1;
    for (const pugi::xml_node opt : parkpos.children("opt")) options.push_back(lf_readLearnedOption(opt, number++));
    Stand& stand = stands.emplace_back(id, std::move(options), latitude, longitude,
                                       core::gf_xmlAttributeAsDouble(parkpos, "heading") * core::kRadiansPerDegree, radius_m,
                                       core::gf_xmlAttributeAsBool(parkpos, "cargo"),
                                       core::gf_xmlAttributeAsBool(parkpos, "ramp"),
                                       core::gf_xmlAttributeAsBool(parkpos, "heli"));
    stand.manual = true;
    return true;
}

// Merges every parkpos of the file; false when one was skipped (logged): a second manual stand
// of one id, a manual stand named like a stand of the parking file or without position, a
// learned stand the parking file no longer has. The file then holds more than the merge, and
// the save at the end of the visit would write it without what was skipped.
bool lf_mergeStands(const pugi::xml_document& document, const std::filesystem::path& path, StandList& stands) {
    const pugi::xml_node parkpositions = document.child("parkpositions");
    if (!parkpositions) return true;
    bool whole = true;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (core::gf_xmlAttributeAsBool(parkpos, "manual")) {
            whole = lf_addManualStand(id, parkpos, path, stands) && whole;
            continue;
        }
        const bool found = std::any_of(stands.begin(), stands.end(),
                                       [&](Stand& stand) { return lf_learnStandChanges(id, parkpos, stand); });
        if (!found) {
            core::g_logger.logf("learned stand {} in {} not found?", id, path.string());
            whole = false;
        }
    }
    return whole;
}

// Keeps an unreadable learned file beside itself as <name>.0.xml.
void lf_keepUnreadableCopy(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return;
    std::filesystem::path copy = path;
    copy.replace_extension();
    copy += ".0";
    copy += path.extension();
    std::error_code error;
    if (!platform::gf_copyFileReplacing(path, copy, error))
        throw std::filesystem::filesystem_error("cannot keep a copy", path, copy, error);
}

}  // namespace

bool lf_learnStandChanges(std::string_view id, const pugi::xml_node& parkpos, Stand& stand) {
    if (stand.id != id) return false;
    if (core::gf_xmlAttributeAsBool(parkpos, "radius_change")) {
        stand.radius_nm = core::gf_xmlAttributeAsDouble(parkpos, "radius") * kNmPerMetre;
        stand.radiusChanged = true;
    }
    if (core::gf_xmlAttributeAsBool(parkpos, "cargo_change")) {
        stand.cargo = core::gf_xmlAttributeAsBool(parkpos, "cargo");
        stand.cargoChanged = true;
    }
    std::uint32_t next = lf_nextOptionNumber(stand);
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        StandOption option = lf_readLearnedOption(opt, next);
        const auto known = std::find_if(stand.options.begin(), stand.options.end(),
                                        [&](const StandOption& o) {
                                            return lf_sameUse(o, option) && lf_holdsCallsignsOf(o, option);
                                        });
        if (known != stand.options.end()) {
            lf_foldIntoSameUse(*known, option);
            continue;
        }
        stand.options.push_back(std::move(option));
        ++next;
    }
    return true;
}

bool gf_readLearnedDocument(const pugi::xml_document& document, const std::filesystem::path& path, StandList& stands,
                            bool& handmade) {
    try {
        core::g_logger.logf("Read from learned airport file: \"{}\"", path.string());
        if (!core::gf_checkMetaInfo(document)) return false;

        const std::string name = lf_apfParamText(document, "airport_name").value_or("");
        if (name != g_parkAirportName) {
            core::g_mainWindow.setStatusLine(
                fmt::format("Warning: learned file airport name: \"{}\" differs from archived file airport name: \"{}\"",
                            name, g_parkAirportName),
                true);
        }
        // The stands are read aside first: a file that cannot be read whole (a repeated stand id
        // of a handmade file, a parkpos the merge skips) changes neither the stands nor the
        // settings.
        const auto handmadeText = lf_apfParamText(document, "handmade");
        StandList merged;
        if (handmadeText) {
            lf_readParkPositions(document, merged);
        } else {
            merged.assign(std::vector<Stand>(stands.begin(), stands.end()));
            if (!lf_mergeStands(document, path, merged)) return false;
        }
        lf_restoreSettings(document);
        if (handmadeText) lf_logSetting("handmade", *handmadeText);
        handmade = handmadeText.has_value();
        stands.assign(std::vector<Stand>(std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end())));
        return true;
    } catch (const std::exception& e) {
        core::g_logger.logf("exception in lf_readLearned: {}", e.what());
        return false;
    }
}

bool lf_readLearned(const std::filesystem::path& path, StandList& stands, bool& handmade) {
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result loaded = document.load_file(path.c_str());
        if (!loaded) {
            lf_keepUnreadableCopy(path);
            core::g_logger.logf("{} found, but could not be loaded, saved as *.0.xml: {}", path.string(),
                                loaded.description());
            return false;
        }
        return gf_readLearnedDocument(document, path, stands, handmade);
    } catch (const std::exception& e) {
        core::g_logger.logf("exception in lf_readLearned: {}", e.what());
        return false;
    }
}

void gf_mergeLearnedStands(const pugi::xml_document& document, const std::filesystem::path& path, StandList& stands) {
    (void)lf_mergeStands(document, path, stands);  // the map draws what could be merged
}

}  // namespace airports
