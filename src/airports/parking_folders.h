#pragma once
// The folder tree of the parking files, relative to the working folder:
//   airports/archive/stock|simaddon|thirdparty/<publisher>/<ICAO>.xml   archived files
//   airports/learned/stock|simaddon|thirdparty/<publisher>/<ICAO>.xml   learned twins
//   airports/my_simaddon/, airports/my_thirdparty/                       generated files and links
// The paths stay relative: the learned twin of a file is found by replacing a folder name in
// the path's text, which an absolute path holding the same name would confuse.
#include <filesystem>

#include "core/paths.h"

namespace airports {

inline const std::filesystem::path g_airportsFolder = core::g_airportsFolder;
inline const std::filesystem::path g_archiveFolder = core::g_archiveAirportsFolder;
inline const std::filesystem::path g_archiveStockFolder = g_archiveFolder / core::g_stockFolderName;
inline const std::filesystem::path g_mySimaddonFolder = core::g_mySimaddonFolder;
inline const std::filesystem::path g_myThirdpartyFolder = core::g_myThirdpartyFolder;
inline const std::filesystem::path g_learnedFolderName = "learned";

}  // namespace airports
