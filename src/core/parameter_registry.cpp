/*
 * Carries the settings through startup: from parameters.xml, or from the defaults when it cannot
 * be loaded, into the global parameters, onto the controls and back to the file. The registry's
 * grouped lists drive reading, defaulting and writing alike, so a setting missing from them is
 * passed over by all three. gf_buildParameterRegistry fixes the order: load, then the version
 * step, then the traffic range, which needs the final value of LATERAL_RANGE.
 */
#include "core/parameter_registry.h"

#include <mutex>
#include <string>

#include <fmt/format.h>

#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameters_xml.h"
#include "core/text_split.h"

namespace core {

// The starting values are what gf_setTrafficRange(40) would store, so both can be used before the
// settings are loaded: 40 * 1852 + 10000 = 84080 metres.
std::atomic<double> g_rtRangeNm{40.0};
std::atomic<std::int32_t> g_rtRangeMetres{40 * 1852 + 10000};

void gf_setTrafficRange(std::int32_t range_nm) {
    g_rtRangeNm.store(static_cast<double>(range_nm));
    // A nautical mile is 1852 metres, and 10000 metres are added on top. The limits of
    // LATERAL_RANGE, 2 and 100, give 13704 and 195200, far inside 32 bits.
    g_rtRangeMetres.store(range_nm * 1852 + 10000);
}

namespace {

void lf_logDefault(const Parameter& p, const std::string& valueText) { gf_logLine(fmt::format("{}={}", p.name, valueText)); }

void lf_reportFailedAppend(const Parameter& p, const std::string& valueText) {
    g_logger.logErrorf("adding init xml parameter {} with {} failed!", p.name, valueText);
}

// Folder keys are logged only when they hold a folder.
void lf_readFolderParameter(StringParameter& parameter, const pugi::xml_document& document) {
    const pugi::xml_node node = gf_findParameterNode(document, parameter.name);
    parameter.setValue(node ? std::string(node.attribute("value").value()) : parameter.defaultValue);
    if (!parameter.value().empty()) parameter.log();
}

void lf_readFromDocument(const ParameterRegistry& registry, pugi::xml_document& document) {
    // A document without this element gives an empty root. The parameters are still gone through,
    // but the appends are skipped, as there is nothing to add the nodes to.
    const pugi::xml_node root = document.child("parameters");
    for (CheckBoxParameter* box : registry.checkBoxes) {
        // A setting that read reports as missing is added to the document with the value it now
        // holds, so the startup save completes the file.
        if (!box->read(document) && root) gf_appendBoolParameterNode(root, box->name, box->value());
        gf_showBoolParameter(*box, box->value());
    }
    for (IntParameter* p : registry.plainIntegers) {
        if (!p->read(document, true) && root) gf_appendIntParameterNode(root, p->name, p->value());
    }
    for (IntFieldParameter* p : registry.integerFields) {
        if (!p->read(document, true) && root) gf_appendIntParameterNode(root, p->name, p->value());
        gf_showIntParameter(*p);
    }
    for (StringParameter* p : registry.texts) {
        // Folder keys are not kept in the file while empty: an empty one is taken out, and a
        // missing one is not added as the other texts are.
        if (lf_isFolderParameter(p->name)) {
            lf_readFolderParameter(*p, document);
            if (p->value().empty()) {
                const pugi::xml_node node = gf_findParameterNode(document, p->name);
                if (node) {
                    gf_removeParameter(*p);
                    // The node has to leave this document too, since the startup save would
                    // otherwise write it back.
                    node.parent().remove_child(node);
                }
            }
        } else if (!p->read(document) && root) {
            gf_appendParameterNode(root, p->name, p->value());
        }
    }
    for (StringFieldParameter* p : registry.textFields) {
        if (!p->read(document) && root) gf_appendParameterNode(root, p->name, p->value());
        gf_showTextParameter(*p);
    }
}

void lf_writeDefaults(const ParameterRegistry& registry, pugi::xml_document& document) {
    // The caller hands over an emptied document, so this becomes its single top-level element.
    const pugi::xml_node root = document.append_child("parameters");
    for (CheckBoxParameter* box : registry.checkBoxes) {
        box->setValue(box->defaultValue);
        const std::string text = gf_boolText(box->defaultValue);
        // A failed append is reported and the loop goes on: the default is already in memory, and
        // just the document lacks it.
        if (!gf_appendBoolParameterNode(root, box->name, box->defaultValue)) lf_reportFailedAppend(*box, text);
        lf_logDefault(*box, text);
        gf_showBoolParameter(*box, box->value());
    }
    // Takes the base type so that plain integers and edit fields share these steps; showing is
    // left to the field loop, as plain integers have no control.
    auto writeInt = [&](IntParameter& p) {
        p.setValue(p.defaultValue);
        const std::string text = std::to_string(p.defaultValue);
        if (!gf_appendIntParameterNode(root, p.name, p.defaultValue)) lf_reportFailedAppend(p, text);
        lf_logDefault(p, text);
    };
    for (IntParameter* p : registry.plainIntegers) writeInt(*p);
    for (IntFieldParameter* p : registry.integerFields) {
        writeInt(*p);
        gf_showIntParameter(*p);
    }
    auto writeText = [&](StringParameter& p) {
        p.setValue(p.defaultValue);
        if (!gf_appendParameterNode(root, p.name, p.defaultValue)) lf_reportFailedAppend(p, p.defaultValue);
        lf_logDefault(p, p.defaultValue);
    };
    for (StringParameter* p : registry.texts) {
        if (lf_isFolderParameter(p->name)) {
            // Reset without a node or a log line, in keeping with the rule that empty folder keys
            // are not stored.
            p->setValue(p->defaultValue);
            continue;
        }
        writeText(*p);
    }
    for (StringFieldParameter* p : registry.textFields) {
        writeText(*p);
        gf_showTextParameter(*p);
    }
}

void lf_saveStartupDocument(const pugi::xml_document& document, const std::filesystem::path& path) {
    std::error_code ec;
    // The error code keeps a failure here from throwing; a folder that could not be made then
    // shows up as a failed save.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (gf_saveXmlDocumentWhole(document, path)) {
        gf_logLine(fmt::format("\"{}\" saved", path.string()));
    } else {
        gf_logLine(fmt::format("could not save to \"{}\"", path.string()));
    }
}

}  // namespace

ParameterRegistry gf_makeParameterRegistry() {
    // The lists hold pointers to the global objects, so a second registry works on the same
    // settings. Their order is the order of reading, logging and writing. parking_percentage,
    // MAX_FIT_FL and CALLSIGN_2_OBJECTID are not listed and so are neither loaded nor written with
    // the rest.
    ParameterRegistry r;
    r.checkBoxes = {&SIM_TIME,           &KEEP_SIM_TIME_PAR,
                    &RT_PARKTRAFFIC_ONLY, &MSFS_2020,
                    &COLLISION_USER_AIR, &COLLISION_USER_GND,
                    &COLLISION_LIVE_PARKED_GND, &SUPPRESS_STUB,
                    &LOG,                &ALWAYS_ON_TOP,
                    &SCAN_LIVERIES,      &LIG_AUTOMATIC,
                    &LIG_PRIORITIZE,     &SCAN_AIRPORTS,
                    &AFG_AUTOMATIC,      &LIGHT_AIRCRAFT,
                    &HELICOPTERS,        &HIGH_PERF_AIRCRAFT,
                    &NAV_LIGHTS_WHILE_PARKED, &AUTO_RANGE,
                    &LEARN_SOFT,         &PARK_SOFT,
                    &PARK_FAKE,          &WEEK,
                    &INITIAL_LOAD_ONLY,  &GUID_CHANGES};
    r.plainIntegers = {&CUSTOM_PARKING_PERCENTAGE, &MAIN_WINDOW_X, &MAIN_WINDOW_Y, &LAST_EPOCH_TIME};
    r.integerFields = {&MATCHING_DEPTH, &LATERAL_RANGE,  &MAX_FIT,         &MAX_LIVE,       &AIRPORT_RANGE,
                       &AIRPORT_HEIGHT, &TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS};
    r.texts.push_back(&PROGRAM_VERSION);
    for (StringParameter& p : lfolder) r.texts.push_back(&p);
    for (StringParameter& p : afolder) r.texts.push_back(&p);
    for (StringParameter* p : {&PROGRAM_INSTALL_PATH, &ARCHIVE_VERSION, &DBASE_VERSION, &AIG_VERSION,
                               &DATA_CHECKED_AT_DATE})
        r.texts.push_back(p);
    r.textFields = {&BLOCK_CALLSIGN, &MSFS_INSTALL_PATH, &MSFS_2024_INSTALL_PATH};
    return r;
}

void gf_appendAllParameters(pugi::xml_node root) {
    const ParameterRegistry r = gf_makeParameterRegistry();
    for (CheckBoxParameter* p : r.checkBoxes) gf_appendBoolParameterNode(root, p->name, p->value());
    for (IntParameter* p : r.plainIntegers) gf_appendIntParameterNode(root, p->name, p->value());
    for (IntFieldParameter* p : r.integerFields) gf_appendIntParameterNode(root, p->name, p->value());
    for (StringParameter* p : r.texts) {
        // One copy serves both the empty test and the write, so the text written is the text that
        // was tested.
        const std::string v = p->value();
        if (lf_isFolderParameter(p->name) && v.empty()) continue;
        gf_appendParameterNode(root, p->name, v);
    }
    for (StringFieldParameter* p : r.textFields) gf_appendParameterNode(root, p->name, p->value());
}

void gf_readParameters(const ParameterRegistry& registry) {
    gf_logLine(gf_bannerLine(70, 0, true, false, "parameters"));
    // Held up to the final save, so that a setting saved meanwhile by another thread is not
    // overwritten by this load's older document.
    std::lock_guard lock(gf_parametersFileMutex());
    const std::filesystem::path path = gf_parametersXmlPath();
    pugi::xml_document document;
    bool unreadable = false;
    std::string problem;
    // False covers two cases, told apart by unreadable: a file that could not be read, with the
    // reason in problem, and a file that was not found.
    if (detail::loadParametersFile(document, unreadable, problem)) {
        gf_logLine(fmt::format("from \"{}\"", path.string()));
        lf_readFromDocument(registry, document);
    } else {
        if (unreadable) {
            // Said once, in the log and in the window: the user's settings are gone for this run.
            const std::string line = problem + ", default values taken";
            g_logger.logError(line);
            g_mainWindow.showWarning(line, false);
        } else {
            gf_logLine(path.string() + " not found, default values taken:");
        }
        // Drops whatever the failed load may have left, so that lf_writeDefaults does not add a
        // second root beside it.
        document.reset();
        lf_writeDefaults(registry, document);
    }
    // Needed after a successful load too, as that may have added missing settings or removed empty
    // folder keys.
    lf_saveStartupDocument(document, path);
    gf_logLine(gf_bannerLine(70, 10, false, true, ""));
}

void gf_buildParameterRegistry(const std::function<void()>& versionUpdateStep) {
    gf_readParameters(gf_makeParameterRegistry());
    // The file lock is free again here, because gf_readParameters released it on return. The step
    // may still change settings, so it has to come before the range is derived; an empty function
    // is skipped.
    if (versionUpdateStep) versionUpdateStep();
    // Covers whatever value the file or the version step left: 150 would become 100, and the range
    // then 195200 metres. The limited value is set in memory and not saved here.
    LATERAL_RANGE.setValue(LATERAL_RANGE.clamp(LATERAL_RANGE.value()));
    gf_setTrafficRange(LATERAL_RANGE.value());
}

}  // namespace core
