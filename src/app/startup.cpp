/*
 * Takes a run from its first checks to the orchestrator. lf_startUpVurn is the thread body: it
 * checks the folder, lets lf_initStartUp prepare settings, data and controls, scans liveries and
 * airports, holds if the last run was a moment ago, and then calls lf_runTraffic. Version
 * migration is handed to the registry build as a callback, and the daily updates follow it because
 * they compare a date marker kept in the settings. The settings also carry decisions forward: an
 * update or a missing file switches a scan on, and the thread body reads that switch later.
 */
#include "app/startup.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/file_utils.h"
#include "core/clock.h"
#include "core/control_groups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/parameter_registry.h"
#include "core/parameters_xml.h"
#include "core/paths.h"
#include "core/product.h"
#include "app/orchestrator.h"
#include "app/run_context.h"
#include "app/exit.h"
#include "app/thread_report.h"
#include "core/run_flags.h"
#include "core/worker_slots.h"
#include "platform/os/files.h"
#include "platform/os/known_folders.h"
#include "platform/os/system.h"
#include "updates/shipped_parking.h"
#include "updates/update_checks.h"

namespace core {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kLicenseFileName = "RealTraffic.lic";
constexpr const char* kObsoleteKeys[] = {"TIME_COMPRESSION_CHECK", "SECONDS_DELAY",      "FLIGHTPLANS_FOLDER",
                                         "CALLSIGN_OBJECTID",      "DESTINATION_AIRPORT", "DESTINATION_GATE",
                                         "MAX_FIT_WEEK"};
const Parameter* const kControlsEnabledAtStart[] = {
    &LIG_PRIORITIZE,     &SCAN_LIVERIES,     &LIG_AUTOMATIC,           &MSFS_2020,          &SCAN_AIRPORTS,
    &AFG_AUTOMATIC,      &LIGHT_AIRCRAFT,    &HELICOPTERS,             &HIGH_PERF_AIRCRAFT, &INITIAL_LOAD_ONLY,
    &PARK_SOFT,          &PARK_FAKE,         &WEEK,                    &NAV_LIGHTS_WHILE_PARKED,
    &COLLISION_USER_GND, &AIRPORT_RANGE,     &AIRPORT_HEIGHT,          &MAX_FIT_FL,         &MATCHING_DEPTH,
    &LATERAL_RANGE};

// Lives as long as the process, so a restarted run does not read the catalogue again.
std::atomic<bool> g_catalogueRead{false};

fs::path lf_inputFolder(RunServices& s) { return s.workFolder() / g_inputFolder; }

// lf_startUpVurn tests SCAN_AIRPORTS after lf_initStartUp, so a scan switched on here follows in
// the same start.
void lf_switchAirportScanOn(RunServices& s) {
    gf_showBoolParameter(SCAN_AIRPORTS, true);
    SCAN_AIRPORTS.save();
    s.repaint(WindowBand::Options);
}

void lf_ensureLicenseFile(RunServices& s) {
    if (!fs::exists(s.workFolder() / kLicenseFileName)) lf_createRtCredentialTemplate();
}

// MSFS_2020 selects which of the two install paths is in use; that field is enabled and shown, the
// other one emptied and disabled. An empty active path brings up the folder prompt.
void lf_setSimulatorPathFields(RunServices& s) {
    const bool is2020 = MSFS_2020.value();
    StringFieldParameter& active = is2020 ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
    StringFieldParameter& other = is2020 ? MSFS_2024_INSTALL_PATH : MSFS_INSTALL_PATH;
    s.enableControl(active, true);
    gf_showTextParameter(active);
    if (active.value().empty()) s.promptCommunityFolder();
    gf_clearEditField(other.controlId);
    s.enableControl(other, false);
    s.repaint(WindowBand::Options);
}

}  // namespace

VersionChange gf_classifyVersionChange(std::string_view storedText, std::string_view defaultText,
                                       const Version& own) {
    // Compared as text before any parsing, so the default text need not be a valid version number.
    if (storedText == defaultText) return VersionChange::FirstRun;
    return own > gf_parseVersion(storedText) ? VersionChange::Update : VersionChange::NotNewer;
}

// 125 s gives "2 minutes and 5 seconds", 60 s gives "1 minute and 0 seconds". From 524160 minutes
// (364 days) on there is no text. A clock set back makes the elapsed time negative, which takes
// the seconds-only form up to a minute.
std::optional<std::string> gf_sinceLastRunText(std::int64_t elapsed_s) {
    const std::int64_t minutes = elapsed_s / 60;
    const std::int64_t seconds = elapsed_s - minutes * 60;
    const char* secondsPlural = (seconds == 1 || seconds < 0) ? "" : "s";
    if (minutes < 1) return fmt::format("{} second{} since last run", seconds, secondsPlural);
    if (minutes < 524160)
        return fmt::format("{} minute{} and {} second{} since last run", minutes, minutes > 1 ? "s" : "", seconds,
                           secondsPlural);
    return std::nullopt;
}

// Whole seconds still missing from the two: 0 elapsed gives 2, 1 gives 1, and 2 or more gives 0. A
// negative time, after the clock was set back, gives 0 too, so the hold can never grow beyond 2
// seconds.
int gf_holdSeconds(std::int64_t elapsed_s) {
    return (elapsed_s >= 0 && elapsed_s < 2) ? static_cast<int>(2 - elapsed_s) : 0;
}

void lf_createDataFolders() { gf_createWorkingFolders(gf_runServices().workFolder()); }

void lf_createRtCredentialTemplate() {
    const fs::path file = gf_runServices().workFolder() / kLicenseFileName;
    // An existing file may already hold the user's key, so it is never overwritten.
    if (fs::exists(file)) return;
    nlohmann::ordered_json key;
    key["License"] = "fill in your license here";
    key["Name"] = "not relevant";
    std::ofstream out(file, std::ios::binary);
    out << key.dump();
    // Closed before the test because buffered bytes may reach the disk only now; a full disk would
    // otherwise go unnoticed.
    out.close();
    if (!out) throw nwk::SysErrorException(42, "Failed to write file " + file.string());
    g_logger.logf("A RealTraffic license file \"{}\" created to fill in your license", file.string());
}

void lf_migrateOnVersionUpdate() {
    RunServices& s = gf_runServices();
    const std::string ownText = gf_versionToText(g_programVersion);
    const std::string stored = PROGRAM_VERSION.value();
    const VersionChange change = gf_classifyVersionChange(stored, PROGRAM_VERSION.defaultValue, g_programVersion);
    if (change == VersionChange::FirstRun) {
        PROGRAM_VERSION.setValue(ownText);
        PROGRAM_VERSION.save();
        const fs::path here = s.workFolder() / kLicenseFileName;
        // A license file already in the work folder wins over the copy in the user's application
        // data. The template is only the last resort, when that copy is absent or cannot be
        // copied.
        if (fs::exists(here)) return;
        const fs::path userCopy = platform::gf_knownFolderPath(platform::kCsidlAppData) / "InsideSystems" / kLicenseFileName;
        std::error_code ec;
        if (fs::exists(userCopy, ec) && platform::gf_copyFileReplacing(userCopy, here, ec))
            g_logger.logf("copied your \"{}\" to here", userCopy.string());
        else
            lf_createRtCredentialTemplate();
        return;
    }
    // Covers an equal and a higher stored version. After a step back from a higher version the
    // stored text is lowered to this program's, so a later step up counts as an update again.
    if (change == VersionChange::NotNewer) {
        if (gf_parseVersion(stored) != g_programVersion) {
            PROGRAM_VERSION.setValue(ownText);
            PROGRAM_VERSION.save();
        }
        lf_ensureLicenseFile(s);
        return;
    }
    lf_ensureLicenseFile(s);
    g_logger.logf("This is a version update from {} -> {}", stored, ownText);
    const fs::path installer = s.workFolder() / updates::kInstallerFileName;
    if (fs::exists(installer)) fs::remove(installer);
    for (const char* key : kObsoleteKeys) gf_removeParameter(StringParameter(key, ""));
    // The stored value may lie outside the limits this version sets, so it is clamped and written
    // back.
    MAX_FIT.setValue(MAX_FIT.clamp(MAX_FIT.value()));
    MAX_FIT.save();
    DATA_CHECKED_AT_DATE.setValue("");
    LAST_EPOCH_TIME.setValue(gf_zeroWithinRange(LAST_EPOCH_TIME.minValue, LAST_EPOCH_TIME.maxValue));
    LAST_EPOCH_TIME.save();
    // Saved last, so that a migration that failed halfway runs again at the next start.
    PROGRAM_VERSION.setValue(ownText);
    PROGRAM_VERSION.save();
}

// A missing dbase.xml forces the update even when today's check is done. The marker is left alone
// here, because lf_runDailyUpdates must still see the old one to know that its own work is due.
void lf_updateDbaseIfDue(std::string_view todayMarker) {
    RunServices& s = gf_runServices();
    if (todayMarker != DATA_CHECKED_AT_DATE.value() || !fs::exists(lf_inputFolder(s) / "dbase.xml"))
        s.updateDbase();
}

void lf_runDailyUpdates(std::string_view todayMarker) {
    RunServices& s = gf_runServices();
    // On a day already checked only gaps are filled: the regcodes file when it or its folder is
    // missing, the archive when its folders are missing.
    if (todayMarker == DATA_CHECKED_AT_DATE.value()) {
        const fs::path regcodes = s.workFolder() / g_aigRegcodesPath;
        if (!fs::exists(regcodes.parent_path()) || !fs::exists(regcodes)) s.updateAigRegcodes();
        if (s.archiveFoldersMissing() && s.updateArchive()) lf_switchAirportScanOn(s);
        return;
    }
    s.offerProgramUpdate(fs::path(PROGRAM_INSTALL_PATH.value()));
    s.updateAigRegcodes();
    if (s.updateArchive()) lf_switchAirportScanOn(s);
    // Set after the updates, so an exception in one of them leaves the old marker and the next
    // start tries again.
    DATA_CHECKED_AT_DATE.setValue(std::string(todayMarker));
    DATA_CHECKED_AT_DATE.save();
    s.enableControl(CHECK_VERSION_BUTTON, false);
}

void lf_initStartUp() {
    RunServices& s = gf_runServices();
    lf_createDataFolders();
    gf_buildParameterRegistry(lf_migrateOnVersionUpdate);
    s.setWorkingMaximumLive(MAX_LIVE.value());
    s.locateRtKey();
    gf_enableControlGroups();
    PROGRAM_INSTALL_PATH.setValue(s.workFolder().string());
    PROGRAM_INSTALL_PATH.save();
    gf_refreshCurrentWeekSlot();
    // Fetched once so that both update steps compare the same day, even when midnight passes
    // between them.
    const std::string today = s.encodedDateStamp();
    lf_updateDbaseIfDue(today);
    if (!g_catalogueRead.exchange(true)) s.readDbaseAndFixes();
    lf_runDailyUpdates(today);
    // After the archive's download: its files come first, the shipped ones fill the gaps.
    updates::gf_installShippedParkingFiles(s.workFolder());
    lf_setSimulatorPathFields(s);
    for (const Parameter* control : kControlsEnabledAtStart) s.enableControl(*control, true);
    s.enableControl(parking_percentage, false);
    s.enableControl(FLUSH_STATIC_BUTTON, false);
    s.setRememberedStartUpRange(LATERAL_RANGE.value());
    // Maps the whole-number setting to half steps: 1 gives 1.0, 2 gives 1.5, 3 gives 2.0.
    MAX_FIT_FL.setValue(static_cast<float>(MAX_FIT.value() * 0.5 + 0.5));
    gf_showFloatParameter(MAX_FIT_FL);
    s.readAirports();
    g_logger.flush();
}

void lf_startUpVurn() {
    CountedThread counted;
    // Taken before the long work; a ticket made after a restart would belong to the next run and
    // hide that this one is over.
    const RunTicket run;  // the scans and the orchestrator give up when this run is over
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    try {
        const fs::path docs = s.workFolder() / g_docsFolder;
        std::error_code ec;
        const fs::file_status docsStatus = fs::status(docs, ec);
        // A missing folder is left to the next test, which tells the user where to run the
        // program; other failures, such as denied access, keep their own error.
        if (ec && ec != std::errc::no_such_file_or_directory) throw fs::filesystem_error("status", docs, ec);
        if (!fs::is_directory(docsStatus))
            throw nwk::UserErrorException(
                41, fmt::format("{} must be run from the {} folder!", kProductShortName, kProductShortName));
        lf_initStartUp();
        // Read after lf_initStartUp, since the settings must be loaded first. The time the scans
        // take below is not subtracted from the hold.
        const std::int64_t elapsed_s = static_cast<std::int64_t>(gf_wallClockSeconds()) - LAST_EPOCH_TIME.value();
        if (const auto text = gf_sinceLastRunText(elapsed_s)) g_logger.log(*text);
        fs::create_directory(s.workFolder() / g_myRegcodesFolder);
        gf_setMaxWorkers(static_cast<std::int32_t>(platform::gf_hardwareThreadCount()));
        g_activeWorkers.store(0);
        const fs::path liveriesScanned = s.workFolder() / g_liveriesScannedPath;
        // Without the file the scan is forced by switching the setting on, which the scanLiveries
        // call below then passes as its rescan argument.
        if (!fs::exists(liveriesScanned) && !SCAN_LIVERIES.value()) {
            s.setStatusLine(fmt::format("File {} is gone, rescan liveries", liveriesScanned.string()), true);
            gf_showBoolParameter(SCAN_LIVERIES, true);
            SCAN_LIVERIES.save();
            s.repaint(WindowBand::Options);
        }
        s.scanLiveries(SCAN_LIVERIES.value());
        if (run.over()) return;
        if (SCAN_AIRPORTS.value()) s.scanAddonAirports();
        if (const int hold_s = gf_holdSeconds(elapsed_s); hold_s > 0) {
            s.setStatusLine(
                fmt::format("Holding for {} seconds... (RT API cannnot be revisited within 2 seconds)", hold_s), true);
            clock.sleepFor(std::chrono::seconds(hold_s));
        }
        s.setSourceCounts(gf_directoryHasEntries(s.workFolder() / g_mySimaddonFolder),
                          gf_directoryHasEntries(s.workFolder() / g_myThirdpartyFolder));
        s.repaint(WindowBand::Sources);
        // Asked again because the scans and the hold can last long enough for an exit to arrive
        // meanwhile.
        if (!run.over())
            lf_runTraffic(run);
        else if (gf_runEnding())  // a run already replaced by the next one just ends
            gf_requestExit(kExitUserClosedSim, 1);
    } catch (...) {
        if (run.replaced())
            lf_logExceptionOfEndedRun("lf_startUpVurn");
        else
            lf_reportThreadException("lf_startUpVurn");
    }
}

}  // namespace core
