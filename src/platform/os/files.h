#pragma once
// File calls whose standard form differs between platforms: paths are bytes on
// Linux and UTF-16 on Windows.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The path as UTF-8 text (on Linux: its bytes as they are).
std::string gf_pathUtf8(const std::filesystem::path& path);

// The path named by UTF-8 text (on Linux: those bytes).
std::filesystem::path gf_pathFromUtf8(std::string_view text);

// std::fopen for any path, whatever its characters. The caller closes the stream.
std::FILE* gf_openFile(const std::filesystem::path& path, const char* mode);

// Copies `from` over `to`, replacing `to` when it exists. False, with `error`
// set, when the copy failed.
bool gf_copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::error_code& error);

}  // namespace platform
