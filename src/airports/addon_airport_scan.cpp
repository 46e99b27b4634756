/*
 * Walks each root folder on the calling thread and hands every scenery file that passes the
 * filters to a pool of worker threads. RootWalk keeps the futures in walk order and takes them
 * only from the front, so the report reads the same however the threads interleave.
 * gf_generateAirportFiles resets the shared counter, the list of written files and the messages,
 * walks the roots, and only then removes old files, because the list of written files decides what
 * stays. Last it writes the report and gathers files for offline learning from what is left in the
 * folder.
 */
#include "airports/addon_airport_scan.h"

#include <array>
#include <deque>
#include <exception>
#include <future>
#include <memory>

#include <fmt/format.h>

#include "airports/airport_scan_report.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_folders.h"
#include "airports/parking_generation.h"
#include "airports/scenery_airports.h"
#include "airports/scenery_file.h"
#include "core/errors.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/scan_task_pool.h"
#include "core/text_split.h"
#include "core/worker_slots.h"
#include "platform/os/files.h"

namespace airports {

namespace {

namespace fs = std::filesystem;

// Matched as case-sensitive substrings of the whole path, not of one folder name:
// "Community/fsltl-traffic" is skipped for "fsltl", and a root whose own path holds one of the
// words has everything below it skipped.
constexpr std::array<std::string_view, 14> kSkipWords = {
    "fs-base",   "tutorials",  "aircraft",      "bushtrip", "discovery", "point-of-interest", "simobjects",
    "vcockpits", "aig-aitraffic", "justflight-aicraft", "fsltl",  "gsx-pro",   "gsx-world", "landingchallenge"};
constexpr std::array<std::string_view, 3> kSkipFileWords = {"statics", "AFCAD Updates", "_heliports"};
constexpr std::size_t kMaxPackagePathBytes = 250;
constexpr std::size_t kReportRoom = 2048;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The tests run from cheap to costly: file type and extension, then the words in the path, and
// last the airport section, which needs the file itself.
bool isSceneryFileToRead(const fs::directory_entry& entry, const std::string& pathText) {
    if (!entry.is_regular_file() || !lf_isBglFile(entry.path().extension().string())) return false;
    for (std::string_view word : kSkipFileWords)
        if (contains(pathText, word)) return false;
    return lf_bglHasAirportSection(entry.path());
}

// What one scenery file's task gives back: its report lines and its failure.
struct TaskOutcome {
    std::vector<std::string> report;
    std::exception_ptr failure;
};

std::string failureText(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the way to get at the stored exception's text. The pointer must not be
        // null, so callers test the failure first.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The walk of one root: a task per scenery file on the pool's threads; their report lines
// are taken in walk order.
class RootWalk {
public:
    explicit RootWalk(const fs::path& root)
        : root_(root), pool_(std::make_unique<core::ScanTaskPool>(core::g_maxWorkers.load())) {}

    // Waits for every task started; the pool goes before the members its tasks use.
    ~RootWalk() {
        // Set before the pool goes, so that tasks still queued return an empty outcome instead of
        // reading their file. This shortens the wait when an exception leaves run() early.
        abandoned_->store(true);
        pool_.reset();
    }

    // False when the walk was cut short.
    bool run() {
        lf_addAirportScanMessage("Scanning for addon airports in " + root_.string());
        bool complete = walk();
        // Called even after a failed walk, so that the lines of tasks already started still reach
        // the report.
        if (!takeRemaining()) complete = false;
        return complete;
    }

private:
    bool walk() {
        std::string current;
        try {
            std::error_code error;
            fs::recursive_directory_iterator entries(root_, error);
            // Thrown by hand to reach the same handler as other file-system errors; the operation
            // name in the text is what the handler looks for. The increment below does the same.
            if (error) throw fs::filesystem_error("recursive_directory_iterator", root_, error);
            for (const fs::recursive_directory_iterator end; entries != end;) {
                const fs::directory_entry& entry = *entries;
                current = entry.path().string();
                if (lf_isSkippedPackage(current)) {
                    // Keeps the iterator from descending into this folder; the walk goes on with
                    // its next sibling.
                    entries.disable_recursion_pending();
                } else if (isSceneryFileToRead(entry, current)) {
                    if (core::gf_runEnding()) return false;
                    start(entry.path());
                    if (!takeFinished(current)) return false;
                }
                entries.increment(error);
                if (error) throw fs::filesystem_error("recursive_directory_iterator::operator++", root_, error);
            }
        } catch (const fs::filesystem_error& e) {
            // Tells a failed iterator, named in the thrown text, from other file-system errors
            // such as a failing file type query. Both end the walk of this root; only the message
            // differs.
            const bool iterator = std::string_view(e.what()).find("recursive_directory_iterator") != std::string_view::npos;
            if (iterator)
                lf_addAirportScanMessage(fmt::format("{} airports search in folder {} aborted because of iterator problem: {}",
                                                     core::g_errorPrefix, root_.string(), e.what()));
            else
                lf_addAirportScanMessage(fmt::format("{} airports search in folder {} aborted, cause: {}",
                                                     core::g_errorPrefix, root_.string(), e.what()));
            return false;
        } catch (const std::exception& e) {
            lf_addAirportScanMessage(fmt::format("{} airports search in folder {} aborted, cause: {}",
                                                 core::g_errorPrefix, root_.string(), e.what()));
            return false;
        }
        return true;
    }

    void start(const fs::path& file) {
        // The task captures copies of the path and of the shared flag, not this object.
        tasks_.push_back(pool_->submit([file, abandoned = abandoned_] {
            TaskOutcome outcome;
            // An outcome left empty this way carries no failure, so it looks like success to the
            // walk; gf_generateAirportFiles therefore asks gf_runEnding again after each root.
            if (abandoned->load() || core::gf_runEnding()) return outcome;
            ScanReportBuffer report;
            try {
                lf_toParkingPositions(file);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            // Taken after the catch, so that lines reported before a failure are kept as well.
            outcome.report = report.take();
            return outcome;
        }));
    }

    // Takes the results at the front of the list that are ready, and waits for the oldest
    // while the list is long. False after a task failed.
    bool takeFinished(const std::string& current) {
        // Bounds the list of open tasks: with 8 workers the slack is 32, so the 33rd task makes
        // the walk wait for the oldest one. A worker count of 0 or less counts as 1 and gives 4.
        const auto slack = static_cast<std::size_t>(4 * std::max<std::int32_t>(1, core::g_maxWorkers.load()));
        // Only the front is looked at. A finished task behind a slow one waits its turn, which
        // keeps the report in walk order.
        while (!tasks_.empty() &&
               (tasks_.size() > slack || tasks_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            TaskOutcome outcome = takeFront();
            if (outcome.failure) {
                abandoned_->store(true);
                // The failed task has already left the list, hence the + 1. The path given is
                // where the walk stands now, which can be well past the file that failed.
                lf_addAirportScanMessage(fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}",
                                                     core::g_errorPrefix, failureText(outcome.failure),
                                                     tasks_.size() + 1, current));
                return false;
            }
        }
        return true;
    }

    // Waits for every remaining task in order. False when one failed.
    bool takeRemaining() {
        // Goes on after a failure to collect the report lines of the later tasks too, but writes a
        // message for the first failure only.
        bool fine = true;
        while (!tasks_.empty()) {
            TaskOutcome outcome = takeFront();
            if (outcome.failure && fine) {
                fine = false;
                lf_addAirportScanMessage(fmt::format("{} airports search in {} aborted, futs outer error: {}",
                                                     core::g_errorPrefix, root_.string(),
                                                     failureText(outcome.failure)));
            }
        }
        return fine;
    }

    TaskOutcome takeFront() {
        // Blocks until the oldest task is done. The list must not be empty, which both callers
        // check.
        TaskOutcome outcome = tasks_.front().get();
        tasks_.pop_front();
        lf_addAirportScanMessages(outcome.report);
        return outcome;
    }

    const fs::path root_;
    std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
    std::deque<std::future<TaskOutcome>> tasks_;
    std::unique_ptr<core::ScanTaskPool> pool_;
};

// Removes the files of my_simaddon and my_thirdparty that the scan did not write.
void removeFilesOfThePreviousScan() {
    for (const fs::path& folder : {g_mySimaddonFolder, g_myThirdpartyFolder}) lf_clearFolder(folder);
}

void collectForOfflineLearning();

}  // namespace

// Applied to folders and files alike. A path of 250 bytes or more is skipped whatever it contains.
bool lf_isSkippedPackage(std::string_view pathText) {
    if (pathText.size() >= kMaxPackagePathBytes) return true;
    for (std::string_view word : kSkipWords)
        if (contains(pathText, word)) return true;
    return false;
}

bool lf_isBglFile(std::string_view extension) { return extension == ".BGL" || extension == ".bgl"; }

void lf_checkAirportFolderParam(std::vector<std::string>& roots) {
    for (const core::StringParameter& folder : core::afolder) {
        const std::string value = folder.value();
        if (value.empty()) continue;
        if (contains(value, core::g_genericAirportsFolderName.string()))
            throw nwk::UserErrorException(
                42, fmt::format("parameter {} points to stock airports instead of add-on airports!", folder.name));
        roots.push_back(value);
    }
}

void lf_clearFolder(const fs::path& folder) {
    try {
        if (!fs::exists(folder) || !fs::is_directory(folder)) return;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            // Entries the running scan wrote stay. Any other entry goes, and a subfolder goes with
            // all its contents.
            if (!entry.exists() || g_scanWrittenFiles.holds(entry.path())) continue;
            if (fs::remove_all(entry.path()) == 0) core::g_logger.logf("{} could not be removed", folder.string());
        }
    } catch (const fs::filesystem_error& e) {
        throw nwk::UserErrorException(5, e.what());
    }
}

std::vector<std::string> gf_listXmlFiles() {
    std::vector<std::string> idents;
    std::error_code error;
    // An error ends the loop without throwing, so a missing folder gives an empty list.
    for (fs::directory_iterator it(g_myThirdpartyFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && core::gf_equalsUpperCase(".XML", it->path().extension().string()))
            idents.push_back(it->path().stem().string());
    }
    // Directory order is unspecified; sorting gives the callers a stable one.
    std::sort(idents.begin(), idents.end());
    return idents;
}

// An empty, missing or non-folder root counts as done, not as cut short. Such a root alone does
// not stop the scan from being complete, so the previous scan's files are still removed.
bool lf_scanAirportRootFolders(const std::string& root) {
    if (root.empty()) return true;
    const fs::path folder(root);
    if (!fs::exists(folder)) {
        core::g_mainWindow.setStatusLine(root + " does not exist, skipped!", true);
        return true;
    }
    if (!fs::is_directory(folder)) {
        core::g_mainWindow.setStatusLine(root + " is not a folder name, skipped!", true);
        return true;
    }
    return lf_scanAirportFolder(folder);
}

bool lf_scanAirportFolder(const fs::path& root) { return RootWalk(root).run(); }

AirportScanResult gf_generateAirportFiles(bool automatic, const std::vector<std::string>& roots) {
    core::g_logger.log("huh0");
    const fs::path reportFile = core::g_outputInfoFolder / "AirportsScanLog.txt";
    std::error_code error;
    if (fs::exists(reportFile, error)) {
        fs::remove(reportFile, error);
        if (error) core::g_logger.log("problems with removing previous files (maybe still open?)");
    }
    // Reset before the first walk, because found and the clean-up below are judged by what this
    // scan alone adds.
    g_linkedOrGeneratedCount = 0;
    g_scanWrittenFiles.clear();
    {
        std::lock_guard lock(g_airportScanMessagesMutex);
        g_airportScanMessages.clear();
        g_airportScanMessages.reserve(kReportRoom);
    }
    std::vector<std::string> scanRoots;
    if (automatic) {
        if (core::MSFS_2020.value()) scanRoots.push_back(core::gf_packagesSubfolder(core::gf_officialFolderName()).string());
        scanRoots.push_back(core::gf_packagesSubfolder(core::g_communityFolderName).string());
        std::erase_if(scanRoots, [](const std::string& root) { return root.empty(); });
    } else {
        scanRoots = roots;
    }
    AirportScanResult result;
    for (const std::string& root : scanRoots) {
        // A failed root does not end the loop; the other roots are still scanned, but the result
        // stays incomplete.
        if (!lf_scanAirportRootFolders(root)) result.complete = false;
        if (core::gf_runEnding()) result.complete = false;
    }
    // After a partial scan the list of written files has gaps, and clearing by it would delete
    // parking files of airports that were not reached.
    if (result.complete)
        removeFilesOfThePreviousScan();
    else
        lf_addAirportScanMessage(fmt::format("{}airports scan cut short: the files of the previous scan are kept",
                                             core::g_errorPrefix));
    {
        std::lock_guard lock(g_airportScanMessagesMutex);
        fs::create_directories(reportFile.parent_path(), error);
        core::gf_writeLinesToFile(g_airportScanMessages, reportFile);
        g_airportScanMessages.clear();
    }
    core::g_logger.logf("{} written", reportFile.string());
    core::g_mainWindow.clearStatusLine();
    collectForOfflineLearning();
    // Independent of complete: a scan cut short can still have found airports.
    result.found = g_linkedOrGeneratedCount.load() >= 1;
    if (result.found) core::g_logger.log("Airports scan successful");
    return result;
}

namespace {

void collectForOfflineLearning() {
    const std::vector<std::string> idents = gf_listXmlFiles();
    const fs::path& folder = core::g_toBeLearnedOfflineFolder;
    std::error_code error;
    // The folder is rebuilt from nothing each time, so files collected by an earlier scan do not
    // pile up.
    fs::remove_all(folder, error);
    core::g_mainWindow.tbloAirportCount = 0;
    const char* const kNoneNeeded = "All your third party airports are done, no off line learning needed.";
    if (idents.empty()) {
        core::g_logger.log(kNoneNeeded);
        return;
    }
    fs::create_directories(folder, error);
    std::int32_t collected = 0;
    for (const std::string& ident : idents) {
        const fs::path source = g_myThirdpartyFolder / (ident + ".xml");
        // Collected are only files for which the quality factor call gives a result and whose
        // publisher info is empty.
        if (!gf_readApfQualityFactors(ident) || !gf_readApfPublisherInfo(source).empty()) continue;
        const fs::path destination = folder / (ident + ".xml");
        std::error_code copyError;
        if (!platform::gf_copyFileReplacing(source, destination, copyError)) {
            core::g_logger.logErrorf("\"{}\" failed to copy \"{}\"", source.string(), destination.string());
            continue;
        }
        core::g_logger.logf("{} copied to {}", source.string(), destination.string());
        ++collected;
        // The source is removed only once its copy exists, and only when a .txt file of the same
        // name is there beside it. After a failed copy the loop has already moved on, so the
        // source stays.
        if (fs::exists(g_myThirdpartyFolder / (ident + ".txt"), error)) fs::remove(source, error);
    }
    if (collected == 0) {
        core::g_logger.log(kNoneNeeded);
        // Nothing was collected, so the folder created above is taken away again.
        fs::remove_all(folder, error);
        return;
    }
    core::g_mainWindow.tbloAirportCount = collected;
    core::g_logger.log("");
    core::g_logger.logErrorf(
        "{} airport{} to be learned off line: please zip the folder {} and mail it to the maker's support address",
        collected, collected == 1 ? "" : "s", fs::absolute(folder, error).string());
}

}  // namespace

}  // namespace airports
