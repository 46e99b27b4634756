#pragma once
// What the parking archive's entries are, and where each one may be written. Entry names
// are paths relative to the airports folder: "archive/stock/EGLL.xml",
// "archive/thirdparty/SampleWorks/EHAM.xml", with "/" between folders.
#include <filesystem>
#include <optional>
#include <string_view>

namespace updates {

enum class ArchiveEntryKind {
    Folder,       // name ends in "/": skipped
    NotParking,   // not ".xml" (case-sensitive): skipped
    Unsafe,       // would land outside airports/archive: refused
    ParkingFile,  // written
};

ArchiveEntryKind gf_archiveEntryKind(std::string_view name);

// The entry's path below the airports folder, when it is a parking file that stays inside
// airports/archive: relative, no root or drive, no ".." or "." piece, "\" read as "/".
std::optional<std::filesystem::path> gf_archiveEntryTarget(std::string_view name);

}  // namespace updates
