#pragma once
// Reading the line files of the catalogue's inputs.
#include <filesystem>
#include <string>
#include <vector>

namespace catalogue::detail {

// The file's lines without their line ends; false when it cannot be opened.
bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines);
// Regular files directly in the folder whose extension is ".txt" in any letter case, by name.
std::vector<std::filesystem::path> txtFilesIn(const std::filesystem::path& folder);

}  // namespace catalogue::detail
