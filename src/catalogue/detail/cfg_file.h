#pragma once
// Reading an aircraft.cfg into UTF-8 lines. The encoding is told by the first two bytes:
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB UTF-8 with a mark (three bytes
// dropped), anything else is taken as it is. Lines end at LF; a CR before it is dropped.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::detail {

enum class CfgEncoding { Plain = 0, Utf16Le = 1, Utf16Be = 2, Utf8Bom = 3 };

CfgEncoding detectCfgEncoding(std::string_view bytes);

// Splits the file's bytes into UTF-8 lines. False when UTF-16 text holds an unpaired
// surrogate; the lines before it stay in lines.
bool decodeCfgLines(std::string_view bytes, std::vector<std::string>& lines, std::string& error);

// Reads the whole file; false when it cannot be opened or read.
bool readFileBytes(const std::filesystem::path& file, std::string& bytes);

}  // namespace catalogue::detail
