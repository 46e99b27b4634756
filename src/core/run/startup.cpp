/*
 * Takes a run from its start-up thread to the traffic orchestrator. lf_startUpVurn checks the
 * folder, lets lf_initStartUp prepare settings, data files and controls, scans liveries and add-on
 * airports, and then calls lf_runTraffic. The steps pass state on through settings, so their order
 * matters: a version migration clears the date that the update steps compare, and an archive
 * update switches on the airport scan that follows later. An exception thrown in any step ends in
 * the catch block of lf_startUpVurn.
 */
#include "core/run/startup.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/product.h"
#include "core/run/orchestrator.h"
#include "core/run/run_context.h"
#include "core/run/thread_report.h"
#include "core/run_flags.h"

namespace core {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kLicenseFileName = "RealTraffic.lic";
constexpr std::string_view kInstallerFileName = "install_new_version.exe";
constexpr std::string_view kObsoleteKeys[] = {"TIME_COMPRESSION_CHECK", "SECONDS_DELAY",      "FLIGHTPLANS_FOLDER",
                                              "CALLSIGN_OBJECTID",      "DESTINATION_AIRPORT", "DESTINATION_GATE",
                                              "MAX_FIT_WEEK"};
constexpr std::string_view kControlsEnabledAtStart[] = {
    "LIG_PRIORITIZE", "SCAN_LIVERIES",   "LIG_AUTOMATIC",    "MSFS_2020",
    "SCAN_AIRPORTS",  "AFG_AUTOMATIC",   "LIGHT_AIRCRAFT",   "HELICOPTERS",
    "HIGH_PERF_AIRCRAFT", "INITIAL_LOAD_ONLY", "PARK_SOFT",  "PARK_FAKE",
    "WEEK",           "NAV_LIGHTS_WHILE_PARKED", "COLLISION_USER_GND", "AIRPORT_RANGE",
    "AIRPORT_HEIGHT", "MAX_FIT_FL",      "MATCHING_DEPTH",   "LATERAL_RANGE"};

// Lives as long as the process, so a restarted run does not read the catalogue again.
std::atomic<bool> g_catalogueRead{false};

std::int64_t lf_utcSeconds(RunClock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.utcNow().time_since_epoch()).count();
}

fs::path lf_inputFolder(RunServices& s) { return s.workFolder() / "input"; }

// Counts the regular files directly in the folder, without descending. A missing or unreadable
// folder gives 0, because the error code ends the loop instead of an exception.
int lf_countFiles(const fs::path& folder) {
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) ++count;
    return count;
}

// Changes the setting and its check box together. lf_startUpVurn tests the setting after
// lf_initStartUp, so the scan takes place in the same start.
void lf_switchAirportScanOn(RunServices& s) {
    s.setBoolSetting("SCAN_AIRPORTS", true, true);
    s.setCheckBox("SCAN_AIRPORTS", true);
    s.repaint(WindowBand::Options);
}

void lf_ensureLicenseFile(RunServices& s) {
    if (!fs::exists(s.workFolder() / kLicenseFileName)) lf_createRtCredentialTemplate();
}

// Only the path field of the chosen simulator stays usable; the other is cleared and disabled. The
// user is asked for a folder only when the active path is empty.
void lf_setSimulatorPathFields(RunServices& s) {
    const bool is2020 = s.boolSetting("MSFS_2020");
    const std::string_view active = is2020 ? "MSFS_INSTALL_PATH" : "MSFS_2024_INSTALL_PATH";
    const std::string_view other = is2020 ? "MSFS_2024_INSTALL_PATH" : "MSFS_INSTALL_PATH";
    s.enableControl(active, true);
    s.showParameter(active);
    if (s.textSetting(active).empty()) s.promptCommunityFolder();
    s.clearEditField(other);
    s.enableControl(other, false);
    s.repaint(WindowBand::Options);
}

}  // namespace

// The default text is compared first and therefore never parsed as a version. NotNewer covers both
// the same version and a stored version above the program's own.
VersionChange gf_classifyVersionChange(std::string_view storedText, std::string_view defaultText,
                                       const Version& own) {
    if (storedText == defaultText) return VersionChange::FirstRun;
    return own > gf_parseVersion(storedText) ? VersionChange::Update : VersionChange::NotNewer;
}

// 45 gives "45 seconds since last run" and 125 gives "2 minutes and 5 seconds since last run".
// From 524160 minutes (364 days) there is no text, which also covers a LAST_EPOCH_TIME of 0.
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

// Fills the gap since the last run up to 2 seconds: 0 elapsed gives 2, 1 gives 1, and 2 or more
// gives 0. A negative value, as after the clock was set back, also gives 0.
int gf_holdSeconds(std::int64_t elapsed_s) {
    return (elapsed_s >= 0 && elapsed_s < 2) ? static_cast<int>(2 - elapsed_s) : 0;
}

// Never overwrites an existing licence file. The stream is closed before it is tested, so that a
// write error that shows only on flushing is caught too.
void lf_createRtCredentialTemplate() {
    const fs::path file = gf_runServices().workFolder() / kLicenseFileName;
    if (fs::exists(file)) return;
    nlohmann::ordered_json key;
    key["License"] = "fill in your license here";
    key["Name"] = "not relevant";
    std::ofstream out(file, std::ios::binary);
    out << key.dump();
    out.close();
    if (!out) throw nwk::SysErrorException(42, "Failed to write file " + file.string());
    g_logger.logf("A RealTraffic license file \"{}\" created to fill in your license", file.string());
}

// Compares the stored version with the program's own and leaves early unless this is an update.
// Whichever way it goes, the program's version ends up stored, and a licence file is copied or
// created if none is there.
void lf_migrateOnVersionUpdate() {
    RunServices& s = gf_runServices();
    const std::string ownText = gf_versionToText(g_programVersion);
    const std::string stored = s.textSetting("PROGRAM_VERSION");
    const VersionChange change = gf_classifyVersionChange(stored, s.textDefault("PROGRAM_VERSION"), g_programVersion);
    if (change == VersionChange::FirstRun) {
        s.setTextSetting("PROGRAM_VERSION", ownText, true);
        const fs::path here = s.workFolder() / kLicenseFileName;
        if (fs::exists(here)) return;
        const fs::path userCopy = s.roamingFolder() / "InsideSystems" / kLicenseFileName;
        std::error_code ec;
        // A missing user copy and a failed copy both lead to the template, since the error code
        // keeps either from throwing.
        if (fs::exists(userCopy, ec) && fs::copy_file(userCopy, here, fs::copy_options::overwrite_existing, ec))
            g_logger.logf("copied your \"{}\" to here", userCopy.string());
        else
            lf_createRtCredentialTemplate();
        return;
    }
    if (change == VersionChange::NotNewer) {
        // After a downgrade the stored text is lowered to this version, so a later upgrade counts
        // as an update again.
        if (stored != ownText) s.setTextSetting("PROGRAM_VERSION", ownText, true);
        lf_ensureLicenseFile(s);
        return;
    }
    lf_ensureLicenseFile(s);
    g_logger.logf("This is a version update from {} -> {}", stored, ownText);
    const fs::path installer = s.workFolder() / kInstallerFileName;
    if (fs::exists(installer)) fs::remove(installer);
    for (std::string_view key : kObsoleteKeys) s.removeParameter(key);
    const IntRange fit = s.intRange("MAX_FIT");
    const int maxFit = s.intSetting("MAX_FIT");
    // Pulls the stored value to the nearest limit: with a range of 1 to 10, for example, 12
    // becomes 10 and 0 becomes 1.
    s.setIntSetting("MAX_FIT", maxFit < fit.min ? fit.min : (maxFit > fit.max ? fit.max : maxFit), true);
    // The stored date no longer matches today's marker, so the full set of updates runs later in
    // this same start.
    s.setTextSetting("DATA_CHECKED_AT_DATE", "", true);
    const IntRange epoch = s.intRange("LAST_EPOCH_TIME");
    // Takes the value nearest to zero that the range allows. With 0 the elapsed time becomes very
    // large, so there is neither a "since last run" text nor a hold.
    s.setIntSetting("LAST_EPOCH_TIME", epoch.min >= 1 ? epoch.min : (epoch.max < 0 ? epoch.max : 0), true);
    // Saved last, so that a migration that failed halfway runs again at the next start.
    s.setTextSetting("PROGRAM_VERSION", ownText, true);
}

// Must run before lf_runDailyUpdates, which stores today's marker; after that only a missing
// dbase.xml would still trigger the update.
void lf_updateDbaseIfDue(std::string_view todayMarker) {
    RunServices& s = gf_runServices();
    if (todayMarker != s.textSetting("DATA_CHECKED_AT_DATE") || !fs::exists(lf_inputFolder(s) / "dbase.xml"))
        s.updateDbase();
}

void lf_runDailyUpdates(std::string_view todayMarker) {
    RunServices& s = gf_runServices();
    // Already checked today: only what is missing on disk is fetched again.
    if (todayMarker == s.textSetting("DATA_CHECKED_AT_DATE")) {
        const fs::path regcodes = lf_inputFolder(s) / "regcodesAIG";
        if (!fs::exists(regcodes) || !fs::exists(regcodes / "AIG-regcodes.xml")) s.updateAigRegcodes();
        // The order of the test matters: updateArchive is called only when archive folders are
        // missing.
        if (s.archiveFoldersMissing() && s.updateArchive()) lf_switchAirportScanOn(s);
        return;
    }
    s.offerProgramUpdate(fs::path(s.textSetting("PROGRAM_INSTALL_PATH")));
    s.updateAigRegcodes();
    if (s.updateArchive()) lf_switchAirportScanOn(s);
    // Stored after the updates, so if one of them throws, the date stays old and the next start
    // tries them again.
    s.setTextSetting("DATA_CHECKED_AT_DATE", todayMarker, true);
    s.enableControl("Check version", false);
}

// The order carries dependencies: the migration works on settings and may clear the date, so it
// precedes both update steps, and the dbase update precedes the reading of the catalogue.
void lf_initStartUp() {
    RunServices& s = gf_runServices();
    s.createDataFolders();
    s.buildParameterRegistry();
    lf_migrateOnVersionUpdate();
    s.setWorkingMaximumLive(s.intSetting("MAX_LIVE"));
    s.locateRtKey();
    s.enableControlGroups();
    // lf_runDailyUpdates reads this path back for the program update, so it must be set before
    // that call.
    s.setTextSetting("PROGRAM_INSTALL_PATH", s.workFolder().string(), true);
    s.refreshWeekSlot();
    const std::string today = s.encodedDateStamp();
    lf_updateDbaseIfDue(today);
    if (!g_catalogueRead.exchange(true)) s.readDbaseAndFixes();
    lf_runDailyUpdates(today);
    lf_setSimulatorPathFields(s);
    for (std::string_view control : kControlsEnabledAtStart) s.enableControl(control, true);
    s.enableControl("parking_percentage", false);
    s.enableControl("Flush static", false);
    s.setRememberedStartUpRange(s.intSetting("LATERAL_RANGE"));
    // Derives the shown value from MAX_FIT in half steps: 1 gives 1.0, 2 gives 1.5 and 4 gives
    // 2.5.
    s.setFloatSetting("MAX_FIT_FL", s.intSetting("MAX_FIT") * 0.5 + 0.5, false);
    s.showParameter("MAX_FIT_FL");
    s.readAirports();
    g_logger.flush();
}

void lf_startUpVurn() {
    // While this object lives, FinalExit's bounded wait for other threads counts the start-up as
    // still running.
    CountedThread counted;
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    try {
        const fs::path docs = s.workFolder() / "docs";
        std::error_code ec;
        const fs::file_status docsStatus = fs::status(docs, ec);
        // A missing docs folder is let through here, so that the next test can report it in words
        // meant for the user. Other errors are thrown as they are.
        if (ec && ec != std::errc::no_such_file_or_directory) throw fs::filesystem_error("status", docs, ec);
        if (!fs::is_directory(docsStatus))
            throw nwk::UserErrorException(
                41, fmt::format("{} must be run from the {} folder!", kProductShortName, kProductShortName));
        lf_initStartUp();
        // Read only after lf_initStartUp, because a migration may have reset LAST_EPOCH_TIME.
        const std::int64_t elapsed_s = lf_utcSeconds(clock) - s.intSetting("LAST_EPOCH_TIME");
        if (const auto text = gf_sinceLastRunText(elapsed_s)) g_logger.log(*text);
        fs::create_directory(lf_inputFolder(s) / "my_regcodes");
        s.prepareScanWorkers();
        const fs::path liveriesScanned = s.workFolder() / "output" / "LiveriesScanned.xml";
        // Without the earlier scan result a scan is forced, even if the user had switched it off.
        if (!fs::exists(liveriesScanned) && !s.boolSetting("SCAN_LIVERIES")) {
            s.setStatusLine(fmt::format("File {} is gone, rescan liveries", liveriesScanned.string()), true);
            s.setBoolSetting("SCAN_LIVERIES", true, true);
            s.setCheckBox("SCAN_LIVERIES", true);
            s.repaint(WindowBand::Options);
        }
        s.scanLiveries(s.boolSetting("SCAN_LIVERIES"));
        // An exit or stop may have come during the scan; nothing further is started then.
        if (gf_runEnding()) return;
        if (s.boolSetting("SCAN_AIRPORTS")) s.scanAddonAirports();
        if (const int hold_s = gf_holdSeconds(elapsed_s); hold_s > 0) {
            s.setStatusLine(
                fmt::format("Holding for {} seconds... (RT API cannnot be revisited within 2 seconds)", hold_s), true);
            clock.sleepFor(std::chrono::seconds(hold_s));
        }
        s.setSourceCounts(lf_countFiles(s.workFolder() / "airports" / "my_simaddon"),
                          lf_countFiles(s.workFolder() / "airports" / "my_thirdparty"));
        s.repaint(WindowBand::Sources);
        if (!gf_runEnding())
            lf_runTraffic();
        else
            gf_requestExit(kExitUserClosedSim, 1);
    } catch (...) {
        // An exception that left the thread function would terminate the process, so everything is
        // caught and reported here.
        lf_reportThreadException("lf_startUpVurn");
    }
}

}  // namespace core
