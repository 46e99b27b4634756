#pragma once
// UTF-8 <-> UTF-16 conversion and the user's application-data folders as UTF-8 paths.
// The converters are strict: malformed input raises win32::Utf8ConversionException
// with error code 1113 and one of these fixed messages; nothing is replaced or skipped.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::uint32_t kNoUnicodeTranslation = 1113;  // the system's "no mapping" error

inline constexpr const char* kInvalidUtf8Message = "Invalid UTF-8 sequence found in input string.";
inline constexpr const char* kUtf8SizingMessage =
    "Cannot get result string length when converting from UTF-8 to UTF-16 (MultiByteToWideChar failed).";
inline constexpr const char* kUtf8ConvertingMessage = "Cannot convert from UTF-8 to UTF-16 (MultiByteToWideChar failed).";
inline constexpr const char* kInvalidUtf16Message = "Invalid UTF-16 sequence found in input string.";
inline constexpr const char* kUtf16SizingMessage =
    "Cannot get result string length when converting from UTF-16 to UTF-8 (WideCharToMultiByte failed).";
inline constexpr const char* kUtf16ConvertingMessage =
    "Cannot convert from UTF-16 to UTF-8 (WideCharToMultiByte failed).";

// Rejects bytes that never occur in UTF-8 (C0, C1, F5..FF), stray continuation bytes,
// overlong forms, encoded surrogates (U+D800..U+DFFF), values above U+10FFFF and
// truncated sequences. Input longer than 2147483647 bytes raises std::overflow_error.
std::u16string gf_utf8ToUtf16(std::string_view utf8);
// Rejects unpaired surrogates. Input longer than 2147483647 units raises std::overflow_error.
std::string gf_utf16ToUtf8(std::u16string_view utf16);

// The roaming (26) or local (28) application-data folder; empty when unknown.
// A folder whose name is not valid UTF-8 raises the conversion error.
std::filesystem::path gf_knownFolderUtf8(int csidl);

}  // namespace core
