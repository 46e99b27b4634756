#pragma once
// The parallel walk of a livery folder. Every sub-folder is listed by a task of its own on
// the scan's worker threads, which also reads the aircraft.cfg files it finds. Each task
// keeps what it found in the order its folder lists its entries, with each sub-folder's
// findings at the sub-folder's place, so that reading the findings front to back gives the
// order of a recursive directory iteration, however many workers run.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/livery_scan.h"

namespace core {
class ScanTaskPool;
}

namespace catalogue::detail {

struct FolderItem;

struct FolderFindings {
    std::vector<FolderItem> items;  // in the order the folder lists its entries
    // Set when listing the folder failed: the walk counts nothing from this point on.
    std::string iteratorProblem;
};

// One entry of a folder that gave something: exactly one of the three is set.
struct FolderItem {
    FileLiveries file;                      // an aircraft.cfg read
    std::optional<std::string> failure;     // why reading an aircraft.cfg failed
    std::future<FolderFindings> subFolder;  // the findings of a sub-folder, when valid
};

// The walk of one livery folder with its own worker threads (at most workers of them, each
// holding a worker slot). When it goes, every task it started has ended.
class FolderWalk {
public:
    FolderWalk(std::int32_t folderNumber, std::int32_t workers);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Starts the walk of folder and its sub-folders.
    std::future<FolderFindings> start(const std::filesystem::path& folder);
    // Lets the tasks still to come list nothing more (their findings would not be used).
    void abandon() { abandoned_.store(true); }

private:
    FolderFindings listFolder(const std::filesystem::path& folder);
    bool stopping() const;

    const std::int32_t folderNumber_;
    std::atomic<bool> abandoned_{false};
    std::unique_ptr<core::ScanTaskPool> pool_;  // last: its tasks use the members above
};

}  // namespace catalogue::detail
