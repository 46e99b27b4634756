#pragma once
// Downloads from the update server: a file kept only when it arrived whole with status
// 200, and the version documents, read in memory.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/version.h"

namespace updates {

// The server's address and the path joined by exactly one "/".
std::string gf_updateUrl(std::string_view path);

// Downloads the URL into the file, which is replaced only by a complete answer of status 200
// (a failed download leaves it as it was). Logs "could not open file: {}" or
// "\"{}\" => \"{}\" download error: {}" when it fails. Gives up when the run ends.
bool gf_downloadToFile(const std::string& url, const std::filesystem::path& file);

// The version in the first line of the version document at the URL; 0.0.0 (no version)
// when the download fails (error line "downloading \"{}\" failed") or the line is no version
// (gf_versionOfDocument; an error line "version document \"{}\" refused: ..." names the URL).
core::Version gf_downloadLines(const std::string& url);

core::Version lf_fetchReleaseVersion();
core::Version lf_fetchAigVersion();
core::Version lf_fetchDbaseVersion();
core::Version lf_fetchArchiveVersion();

}  // namespace updates
