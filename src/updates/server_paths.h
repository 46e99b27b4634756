/*
 * Holds the constants from which the URLs of the version documents and the installer archive are
 * built, and the names of local copies.
 */
#pragma once
// Paths on the download server (relative to its address) and the local names they are
// saved under.
#include <string_view>

namespace updates {

// Needs no leading slash: gf_updateUrl puts exactly one between the server's address and the path.
inline constexpr std::string_view kReleaseVersionPath = "downloads/release/version.json";
inline constexpr std::string_view kAigVersionPath = "downloads/aig/version.json";
inline constexpr std::string_view kDbaseVersionPath = "downloads/dbase/version.json";
inline constexpr std::string_view kArchiveVersionPath = "downloads/archive/msfs/version.json";
inline constexpr std::string_view kAigRegcodesPath = "downloads/aig/AIG-regcodes.xml";
inline constexpr std::string_view kDbasePath = "downloads/dbase/dbase.xml";
inline constexpr std::string_view kArchivePath = "downloads/archive/msfs/archive.zip";
inline constexpr std::string_view kArchiveTxtPath = "downloads/docs/MSFS_archive.txt";
inline constexpr std::string_view kArchiveCsvPath = "downloads/docs/MSFS_archive.csv";
// The archive's name is appended straight to this folder, so the closing slash must stay.
inline constexpr std::string_view kReleaseFolderPath = "downloads/release/";

// These four names equal the last part of the matching server paths above; change them in pairs.
inline constexpr std::string_view kDbaseFileName = "dbase.xml";
inline constexpr std::string_view kArchiveFileName = "archive.zip";
inline constexpr std::string_view kArchiveTxtFileName = "MSFS_archive.txt";
inline constexpr std::string_view kArchiveCsvFileName = "MSFS_archive.csv";

}  // namespace updates
