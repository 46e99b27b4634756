// The livery scan's driver, the scan pipeline and the per-folder step.
#include "catalogue/livery_scan.h"

#include <fmt/format.h>

#include "catalogue/regcode_tables.h"
#include "catalogue/scan_report.h"
#include "catalogue/scanned_liveries.h"
#include "core/errors.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/paths.h"
#include "core/run_flags.h"

namespace catalogue {

namespace {

// Folder numbers stop at this value: folders after the tenth are still walked, all under number
// 10.
constexpr std::int32_t kLastFolderNumber = 10;

const char* plural(std::size_t count) { return count == 1 ? "" : "s"; }

void showLiveryCount(std::int64_t count) {
    core::g_mainWindow.liveryCount.store(count);
    core::g_mainWindow.invalidateBand(core::kSourcesBand);
}

// The livery list sorted, with records equal in all but the folder number kept once.
void sortAndDropDuplicates() {
    // std::list::unique compares neighbours only, hence the sort before it; of a run of equal
    // records the first stays.
    if (g_liveries.size() > 1) g_liveries.sort();
    g_liveries.unique([](const LiveryData& a, const LiveryData& b) { return a.sameLivery(b); });
}

// g_liveries only carries the records here: the processing builds its tables from it, so the
// clearing has to come last.
void readStoredScan() {
    lf_readScannedLiveries();
    gf_processScannedLiveries();
    g_liveries.clear();
}

void readDontUseTitles() {
    if (std::filesystem::exists(core::g_aigRegcodesPath)) lf_readDontUseTitlesAig();
    if (core::gf_directoryHasEntries(core::g_myRegcodesFolder) > 0) lf_readDontUseTitlesTxt();
}

// When no traffic package is detected, the whole community folder is scanned instead. Without a
// community folder the list stays as it came; the driver passes it empty in automatic mode, so the
// scan then has nothing to walk.
void addAutomaticFolders(std::vector<std::string>& folders) {
    const std::filesystem::path community = core::gf_packagesSubfolder(core::g_communityFolderName);
    if (community.empty()) return;
    std::vector<std::string> found;
    found.reserve(3);
    lf_autoDetectTrafficPackages(community, found);
    if (found.empty()) {
        core::g_logger.logf("Automatic scan found folder: \"{}\"", community.string());
        folders.push_back(community.string());
    } else {
        folders.insert(folders.end(), found.begin(), found.end());
    }
}

}  // namespace

// A folder that is missing or not a directory takes no number: of three listed folders with the
// second missing, the third is walked as number 2. Records pile up in g_liveries across the calls,
// so the same counters must be passed from one call to the next.
void lf_scanLiveryFolders(LiveryScanCounters& counters, const std::string& folder) {
    if (folder.empty()) return;
    const std::filesystem::path path(folder);
    if (!std::filesystem::exists(path)) {
        core::g_logger.log(folder + " does not exist, skipped!");
        return;
    }
    if (!std::filesystem::is_directory(path)) {
        core::g_logger.log(folder + " is not a folder name, skipped!");
        return;
    }
    if (counters.folderNumber < kLastFolderNumber) ++counters.folderNumber;
    if (core::gf_runEnding()) return;
    lf_scanLiveryFolder(counters.folderNumber, path, g_liveries);
    const std::size_t size = g_liveries.size();
    // This looks at the whole list, not at this folder: an empty folder after a fruitful one goes
    // on and logs a count of 0.
    if (size == 0) {
        core::g_logger.logf("No liveries {}", "found in " + folder);
        return;
    }
    // The walk only appends to the list, so the difference is this folder's share: 120 records
    // before and 150 after give 30.
    const std::size_t added = size - counters.sizeAfterPrevious;
    core::g_logger.logf("{} liverie{} {}", added, plural(added), "found in " + folder);
    counters.totalAdded += added;
    counters.sizeAfterPrevious = size;
}

bool gf_scanLiveries(bool scan, bool automatic, bool prioritize, std::vector<std::string>& folders) {
    if (!scan) {
        readStoredScan();
        return true;
    }
    // A scan starts from nothing, also after an earlier scan of this process was cut short.
    g_liveries.clear();
    lf_clearLiveryTables();
    lf_removeReportFiles();
    readDontUseTitles();
    if (automatic) addAutomaticFolders(folders);

    LiveryScanCounters counters;
    for (const std::string& folder : folders) lf_scanLiveryFolders(counters, folder);
    // Folders not yet reached were skipped, so the list may be incomplete; it is dropped before
    // the report, the save and the processing could use it.
    if (core::gf_runEnding()) {
        g_liveries.clear();
        lf_clearLiveryTables();
        return true;
    }
    if (g_liveries.empty()) {
        showLiveryCount(0);
        lf_clearLiveryTables();
        core::g_mainWindow.clearStatusLine();
        throw nwk::UserErrorException(53, "no liveries found");
    }
    if (folders.size() >= 2) core::g_logger.logf("{} in total", counters.totalAdded);
    // The database step works on the records in place and comes first, so the priorities, the
    // report and the duplicate check all see its results.
    for (LiveryData& livery : g_liveries) lf_updateLiveriesFromDbase(livery);
    if (prioritize) lf_skipLiveriesOnPriority();
    lf_writeLiveryReport();
    sortAndDropDuplicates();
    showLiveryCount(static_cast<std::int64_t>(g_liveries.size()));
    lf_clearLiveryTables();
    core::g_mainWindow.clearStatusLine();
    // The save and the processing take the same sorted list, and both need it before it is
    // cleared.
    lf_saveScannedLiveries();
    gf_processScannedLiveries();
    g_liveries.clear();
    return true;
}

void lf_scanLiveriesDriver(bool scan) {
    const bool automatic = core::LIG_AUTOMATIC.value();
    const bool prioritize = core::LIG_PRIORITIZE.value();
    if (!scan) {
        core::g_logger.log("\n++++++++++++++++++++++++ liveries scan starts ++++++++++++++++++++++++++++++++");
    } else {
        std::string status = "Scanning ";
        if (prioritize && !automatic) status += "prioritized ";
        core::g_mainWindow.setStatusLine(status + "for liveries ...", false);
        core::g_logger.log(fmt::format("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
                                       automatic ? "automatic" : "manual"));
    }
    std::vector<std::string> folders;
    folders.reserve(10);
    // In automatic mode the list stays empty here and gf_scanLiveries fills it. Unset parameters
    // leave no gap: with only the first and fourth set, their folders are numbered 1 and 2.
    if (scan && !automatic) {
        for (const core::StringParameter& folder : core::lfolder) {
            std::string value = folder.value();
            if (!value.empty()) folders.push_back(std::move(value));
        }
        if (folders.empty())
            throw nwk::UserErrorException(
                48, "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
    }
    gf_scanLiveries(scan, automatic, prioritize, folders);
    // An exception from the scan skips this block, so the parameter is then not switched off.
    if (scan) {
        core::SCAN_LIVERIES.setValue(false);
        core::SCAN_LIVERIES.save();
        core::gf_showBoolParameter(core::SCAN_LIVERIES, false);
        core::g_mainWindow.invalidateBand(std::nullopt);
    }
    core::g_logger.log("-------------------------- liveries scan ends   --------------------------------\n");
}

}  // namespace catalogue
