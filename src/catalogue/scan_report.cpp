/*
 * Cleans up after the previous livery scan, finds known traffic packages, corrects single liveries
 * from the database and writes what went wrong or was changed to text files. The steps are linked
 * through the global message lists: lf_updateLiveriesFromDbase adds to g_dbaseConversions, and
 * lf_writeLiveryReport turns that list and the others into files and log lines. The removal must
 * therefore run before any report is written, and the report after the last correction. The errors
 * folder exists only when needed: the clean-up deletes it and the first non-empty error list
 * creates it again.
 */
#include "catalogue/scan_report.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/paths.h"

namespace catalogue {

const std::filesystem::path g_airlineDataPath = core::g_outputInfoFolder / "AirlineData.txt";
const std::filesystem::path g_emptyCfgFilesPath =
    core::g_outputInfoFolder / "AircraftCfgWithNoFltsimSection.txt";
const std::filesystem::path g_dbaseConversionsPath =
    core::g_outputInfoFolder / "AirlineModelConversions.txt";
const std::filesystem::path g_skippedOnPriorityPath =
    core::g_outputInfoFolder / "LiveriesSkippedOnPriority.txt";
// Only removed here; lf_checkInlineRegcodeClashes writes it under the same name.
const std::filesystem::path g_inlineRegcodesPath = core::g_outputErrorsFolder / "InlineRegcodes.txt";
const std::filesystem::path g_invalidAirlineCodesPath =
    core::g_outputErrorsFolder / "InvalidAirlineCodes.txt";
const std::filesystem::path g_invalidModelCodesPath =
    core::g_outputErrorsFolder / "InvalidAircraftCodes.txt";
const std::filesystem::path g_fixMessagesPath = core::g_outputErrorsFolder / "Fixes.txt";
const std::filesystem::path g_invalidCfgFilesPath =
    core::g_outputErrorsFolder / "InvalidAircraftCfgFiles.txt";
const std::filesystem::path g_incompleteSectionsPath =
    core::g_outputErrorsFolder / "IncompleFltsimSections.txt";

// Files go first and the folder last, because std::filesystem::remove deletes a directory only
// when it is empty. A new report in the errors folder has to be added to this list, or the folder
// can no longer be removed.
void lf_removeReportFiles() {
    const std::filesystem::path* const files[] = {
        &g_airlineDataPath,        &g_emptyCfgFilesPath,      &g_skippedOnPriorityPath,
        &core::g_liveriesScannedPath, &g_inlineRegcodesPath,  &g_invalidAirlineCodesPath,
        &g_invalidModelCodesPath,  &g_fixMessagesPath,        &g_invalidCfgFilesPath,
        &g_incompleteSectionsPath,
    };
    // One try block around everything: a file that cannot be deleted, for instance because another
    // program holds it open, ends the clean-up but not the scan.
    try {
        for (const std::filesystem::path* file : files)
            if (std::filesystem::exists(*file)) std::filesystem::remove(*file);
        if (std::filesystem::exists(core::g_outputErrorsFolder)) std::filesystem::remove(core::g_outputErrorsFolder);
    } catch (const std::exception& e) {
        core::g_logger.logf("problems with removing previous files: {}", e.what());
    }
}

void lf_autoDetectTrafficPackages(const std::filesystem::path& communityFolder, std::vector<std::string>& found) {
    for (const auto& entry : std::filesystem::directory_iterator(communityFolder)) {
        const std::string path = entry.path().string();
        // The names are searched as case-sensitive substrings of the path, so a folder with extra
        // text after the name still matches. AIG folders with "_CVT_" in their path are left out.
        const bool aig = path.find("aig-aitraffic-oci-beta") != std::string::npos && path.find("_CVT_") == std::string::npos;
        const bool fsltl = path.find("fsltl-traffic-base") != std::string::npos;
        const bool justflight = path.find("justflight-aircraft-traffic-fleet") != std::string::npos;
        for (bool match : {aig, fsltl, justflight}) {
            if (!match) continue;
            core::g_logger.logf("Automatic scan found: \"{}\"", path);
            found.push_back(path);
        }
    }
}

// Compares the three fields one by one and overwrites only those that differ. Each message is
// built before its assignment, as it shows the old value next to the new one. A livery without a
// registration, or with one the database does not know, stays unchanged.
void lf_updateLiveriesFromDbase(LiveryData& livery) {
    if (livery.atcId.empty()) return;
    const std::optional<DbaseRegistrationRecord> entry = gf_lookupRegistration(livery.atcId);
    if (!entry) return;
    // A flag has no empty state, so unlike the two fields below the database value is always
    // taken.
    if (entry->cargo != livery.cargo) {
        g_dbaseConversions.push_back(fmt::format("{:80} {} cargo {} => {}", livery.title, livery.atcId, livery.cargo,
                                                 entry->cargo));
        livery.cargo = entry->cargo;
    }
    // An empty database field never blanks a livery: the record would become unmatchable.
    const std::string& airline = entry->operatorCode.empty() ? entry->airline : entry->operatorCode;
    // With operator CLH and airline DLH in the record, a livery marked DLH becomes CLH; with an
    // empty operator it stays DLH and nothing is listed.
    if (!airline.empty() && airline != livery.airline) {
        g_dbaseConversions.push_back(
            fmt::format("{:80} {} airl {} => {}", livery.title, livery.atcId, livery.airline, airline));
        livery.airline = airline;
    }
    // The type must also pass gf_isValidModel; a code that fails is ignored and the livery keeps
    // its own.
    if (!entry->model.empty() && entry->model != livery.model && gf_isValidModel(entry->model)) {
        g_dbaseConversions.push_back(
            fmt::format("{:80} {} model {} => {}", livery.title, livery.atcId, livery.model, entry->model));
        livery.model = entry->model;
    }
}

namespace {

const char* plural(std::size_t count) { return count == 1 ? "" : "s"; }

void sortList(std::list<std::string>& list) { list.sort(); }

bool writeLines(const std::list<std::string>& lines, const std::filesystem::path& file) {
    return core::gf_writeListToFile(lines, file);
}
bool writeLines(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    return core::gf_writeLinesToFile(lines, file);
}

}  // namespace

// Writes the errors first, then the information lists. Lists are sorted in place, so their order
// in memory changes too.
void lf_writeLiveryReport() {
    // Has to name the same five lists that are written as errors below, or the heading would
    // contradict the lines under it.
    const bool noErrors = g_invalidAirlineCodes.empty() && g_invalidModelCodes.empty() && g_fixMessages.empty() &&
                          g_invalidCfgFiles.empty() && g_incompleteSections.empty();
    core::g_logger.log(noErrors ? "\nNo errors" : "\nErrors:");

    // An errors folder that cannot be made ends the report there.
    const auto errorsFolderReady = [] {
        // The error_code overloads keep a file system failure from throwing; it comes back as
        // false and ends the report quietly.
        std::error_code error;
        if (std::filesystem::is_directory(core::g_outputErrorsFolder, error)) return true;
        std::filesystem::create_directories(core::g_outputErrorsFolder, error);
        return !error;
    };
    // Returns false only when the errors folder is not available; an empty list counts as done and
    // creates no folder. The list type is generic because both std::list and std::vector are
    // accepted.
    const auto writeError = [&](auto& list, bool sorted, const std::filesystem::path& file, auto format) -> bool {
        if (list.empty()) return true;
        // sortList takes only a std::list, so the call must not even be compiled for a vector. For
        // a vector the sorted argument therefore has no effect.
        if constexpr (std::is_same_v<std::decay_t<decltype(list)>, std::list<std::string>>) {
            if (sorted) sortList(list);
        }
        if (!errorsFolderReady()) return false;
        writeLines(list, file);
        core::g_logger.logWarning(format(list.size(), file.string()));  // problems: on disk at once
        return true;
    };
    // The && chain fixes the order of the files and stops at the first false, so no later list is
    // tried once the folder has failed.
    const bool written =
        writeError(g_invalidAirlineCodes, true, g_invalidAirlineCodesPath,
                   [](std::size_t n, const std::string& p) {
                       return fmt::format("{} invalid airline code{}, see {}", n, plural(n), p);
                   }) &&
        writeError(g_invalidModelCodes, true, g_invalidModelCodesPath,
                   [](std::size_t n, const std::string& p) {
                       return fmt::format("{} invalid model code{}, see {}", n, plural(n), p);
                   }) &&
        writeError(g_fixMessages, false, g_fixMessagesPath,
                   [](std::size_t n, const std::string& p) { return fmt::format("{} code fixes, see {}", n, p); }) &&
        writeError(g_invalidCfgFiles, true, g_invalidCfgFilesPath,
                   [](std::size_t n, const std::string& p) {
                       // Aircraft the user installed cannot be used: said on the window too.
                       std::string line = fmt::format("{} invalid aircraft.cfg files, see {}", n, p);
                       core::g_mainWindow.showWarning(line, false);
                       return line;
                   }) &&
        writeError(g_incompleteSections, true, g_incompleteSectionsPath, [](std::size_t n, const std::string& p) {
            return fmt::format("{} incomplete [fltsim.x] sections, see {}", n, p);
        });
    // Also skips the information lists, although they do not go to the errors folder.
    if (!written) return;

    core::g_logger.log("\nInformation:");
    if (!g_emptyCfgFiles.empty()) {
        g_emptyCfgFiles.sort();
        writeLines(g_emptyCfgFiles, g_emptyCfgFilesPath);
        core::g_logger.logf("{} empty aircraft.cfg files, see {}", g_emptyCfgFiles.size(), g_emptyCfgFilesPath.string());
    }
    if (!g_dbaseConversions.empty()) {
        // Not sorted: the lines stay in the order in which the liveries were corrected, which
        // keeps the changes of one livery together.
        writeLines(g_dbaseConversions, g_dbaseConversionsPath);
        core::g_logger.logf("{} liveries updated with real live data from dbase, see {}", g_dbaseConversions.size(),
                            g_dbaseConversionsPath.string());
    }
    if (!g_skippedOnPriority.empty()) {
        g_skippedOnPriority.sort();
        writeLines(g_skippedOnPriority, g_skippedOnPriorityPath);
        core::g_logger.logf("{} liverie{} skipped on priority, see {}", g_skippedOnPriority.size(),
                            plural(g_skippedOnPriority.size()), g_skippedOnPriorityPath.string());
    }
}

}  // namespace catalogue
