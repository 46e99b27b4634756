/*
 * Lists a livery folder as a tree of futures. Each listFolder task goes through one folder, reads
 * the aircraft.cfg files in it and queues a new task for each sub-folder it may enter, storing the
 * future without waiting for it. Failures are kept at three levels: a file's in its item, an
 * entry's in the log, and the folder's in iteratorProblem.
 */
#include "catalogue/detail/folder_walk.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "catalogue/livery_data.h"
#include "core/log.h"
#include "core/run_flags.h"
#include "core/scan_task_pool.h"
#include "core/text_split.h"

namespace catalogue::detail {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Skip words: the walk does not descend into an entry whose path holds one of them.
constexpr std::array<std::string_view, 9> kSkipWords = {"airport",  "lvfr",      "mkstudios", "simwings", "fsdreamteam",
                                                        "navigraph", "flytampa", "inibuilds", "_CVT_"};
constexpr std::size_t kMaxDescendPathBytes = 250;

// The words are matched by letter case and anywhere in the full path, parent folders included. The
// folder given to start is not tested itself, so its own aircraft.cfg is read even when its path
// holds a skip word.
bool mayDescend(std::string_view pathText) {
    if (pathText.size() >= kMaxDescendPathBytes) return false;
    for (std::string_view word : kSkipWords)
        if (contains(pathText, word)) return false;
    return true;
}

// As a recursive directory iteration with the default options: links to folders are not followed.
bool isFolderToDescend(const std::filesystem::directory_entry& entry) {
    return !entry.is_symlink() && entry.is_directory();
}

bool isAircraftCfg(const std::filesystem::path& path) {
    return core::gf_equalsUpperCase(".CFG", path.extension().string()) &&
           core::gf_equalsUpperCase("AIRCRAFT", path.stem().string());
}

// Catching here turns a failed read into an item at the file's place in the order; otherwise
// listFolder would only log it.
FolderItem readAircraftCfg(std::int32_t folderNumber, const std::filesystem::path& file, std::string_view pathText) {
    FolderItem item;
    try {
        const bool ivao = contains(pathText, "ivao_x-csl") || contains(pathText, "IVAO_MTL");
        item.file = ivao ? lf_searchLiveriesInIvaoFile(folderNumber, file) : lf_searchLiveriesinFile(folderNumber, file);
    } catch (const std::exception& e) {
        item.failure = e.what();
    }
    return item;
}

}  // namespace

FolderWalk::FolderWalk(std::int32_t folderNumber, std::int32_t workers)
    : folderNumber_(folderNumber), pool_(std::make_unique<core::ScanTaskPool>(workers)) {}

// Defined here because the header only forward-declares the pool, and unique_ptr needs the
// complete type to delete it.
FolderWalk::~FolderWalk() = default;

std::future<FolderFindings> FolderWalk::start(const std::filesystem::path& folder) {
    // The folder is captured by copy, as the caller's directory entry may be gone when the task
    // runs.
    return pool_->submit([this, folder] { return listFolder(folder); });
}

bool FolderWalk::stopping() const { return abandoned_.load() || core::gf_runEnding(); }

FolderFindings FolderWalk::listFolder(const std::filesystem::path& folder) {
    FolderFindings found;
    try {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
            // Findings gathered before the stop are still returned, with no iteratorProblem to
            // mark them as incomplete.
            if (stopping()) break;  // nothing new is started; what runs ends on its own
            const std::string pathText = entry.path().string();
            try {
                // A folder (or anything else) named aircraft.cfg would drop its model without a word.
                if (isAircraftCfg(entry.path()) && !entry.is_regular_file())
                    lf_addSectionError(fmt::format("{} is not a file", pathText));
                if (mayDescend(pathText) && isFolderToDescend(entry)) {
                    // Waiting for this future here could block for good: with one worker, the task
                    // would wait for another that only its own thread can run.
                    found.items.push_back({.subFolder = start(entry.path())});
                    continue;
                }
                // Folders that may not be entered arrive here as well and are dropped as not being
                // regular files.
                if (!entry.is_regular_file() || !isAircraftCfg(entry.path())) continue;
                found.items.push_back(readAircraftCfg(folderNumber_, entry.path(), pathText));
            } catch (const std::exception& e) {
                // A problem with one entry costs only that entry; the loop goes on with the next.
                core::g_logger.logErrorf("liveries search in {} aborted, cause: {}", pathText, e.what());
            }
        }
    } catch (const std::exception& e) {
        found.iteratorProblem = e.what();
    }
    return found;
}

}  // namespace catalogue::detail
