#pragma once
// Small file services: counting a folder's files, writing and reading lists of lines,
// saving an XML document.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace core {

// Regular files directly in the folder (not recursive); 0 for a missing or unreadable folder.
std::int32_t gf_directoryHasEntries(const std::filesystem::path& folder);

// Replace the file's content with the texts, one per line. False when the file cannot be
// opened or a write fails.
bool gf_writeListToFile(const std::list<std::string>& lines, const std::filesystem::path& file);
bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& file);

// Appends the stream's lines to the list (a carriage return before the line feed is dropped,
// and a UTF-8 mark before the first line when the stream is at its start); clears the
// stream's error state at the end.
void gf_readLines(std::istream& in, std::list<std::string>& lines);

// Writes the document to a temporary file beside the target and renames it over the target,
// so a failed or interrupted save leaves the old file whole. False when either step fails.
bool gf_saveXmlDocumentWhole(const pugi::xml_document& document, const std::filesystem::path& file);
// The same for bytes made beforehand.
bool gf_saveFileWhole(std::string_view bytes, const std::filesystem::path& file);

// Saves whole (as above) with the XML library's default format; logs "\"{}\" saved" or
// "could not save to \"{}\"".
void gf_saveXmlDocument(const pugi::xml_document& document, const std::filesystem::path& file);

}  // namespace core
