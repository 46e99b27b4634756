/*
 * Bridges UTF-8 text, std::filesystem paths and the C and system file calls; only opening and
 * copying need a separate form per platform.
 */
#include "platform/os/files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

std::string gf_pathUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // u8string yields char8_t elements, so they are copied one by one into a string of char.
    return {text.begin(), text.end()};
}

std::filesystem::path gf_pathFromUtf8(std::string_view text) {
    // The char8_t string marks the text as UTF-8; a plain char string would be read in the active
    // code page on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32

std::FILE* gf_openFile(const std::filesystem::path& path, const char* mode) {
    const std::string narrow(mode);
    const std::wstring wide(narrow.begin(), narrow.end());  // modes are ASCII
    return ::_wfopen(path.c_str(), wide.c_str());
}

// std::filesystem::copy_file with overwrite_existing always fails under mingw.
bool gf_copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::error_code& error) {
    error.clear();
    // FALSE means do not fail if the target exists, which gives the replacing.
    if (::CopyFileW(from.c_str(), to.c_str(), FALSE)) return true;
    // GetLastError is read before any other system call can overwrite it.
    error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    return false;
}

#else

std::FILE* gf_openFile(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool gf_copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::error_code& error) {
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

#endif

}  // namespace platform
