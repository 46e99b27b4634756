#pragma once
// Which file is an airport's parking file, and where the learned twin of a parking file lies.
// Candidates, first found wins:
//   airports/my_thirdparty/<code>.txt (a link: its first line names an archived file that exists)
//   airports/my_thirdparty/<code>.xml
//   airports/my_simaddon/<code>.txt (link), airports/my_simaddon/<code>.xml
//   airports/archive/stock/<code>.xml
// File-system errors other than "not found" are thrown (std::filesystem::filesystem_error).
#include <filesystem>
#include <string>
#include <string_view>

namespace airports {

std::filesystem::path gf_apfXmlName(std::string_view code);   // "EHAM.xml"
std::filesystem::path gf_apfLinkName(std::string_view code);  // "EHAM.txt"

// The first line of a link file as a path; empty when unreadable or empty.
std::filesystem::path lf_readApfLink(const std::filesystem::path& linkFile);

// The airport's parking file, or the empty path.
std::filesystem::path gf_findApfPath(std::string_view code);

// Whether any candidate file of the airport exists (link targets are not tested).
bool gf_apfExists(std::string_view code);

// The learned twin: the first "archive" in the path's text becomes "learned"; else
// "my_simaddon" becomes learned/simaddon; else "my_thirdparty" becomes
// learned/thirdparty/<the file's publisher>; else the path as it is.
std::filesystem::path lf_learnedApfPath(const std::filesystem::path& parkingFile);

// A publisher as one folder name: separators and ':' become '_', and "." or ".." cannot climb
// out of the folder (the text comes from parking files).
std::string lf_publisherFolderName(std::string_view publisher);

}  // namespace airports
