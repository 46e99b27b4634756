/*
 * Both conversions call the system's converter twice, first to measure and then to fill a string
 * of that size.
 */
#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide_text.h"

namespace platform {

std::wstring gf_toWide(std::string_view utf8) {
    std::wstring out;
    // The converter treats a length of zero as an error, so empty input returns before it.
    if (utf8.empty()) return out;
    const int length = static_cast<int>(utf8.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    // A failed measurement gives an empty string, the same as empty input.
    if (size <= 0) return out;
    out.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
    return out;
}

std::string gf_fromWide(std::wstring_view utf16) {
    std::string out;
    if (utf16.empty()) return out;
    const int length = static_cast<int>(utf16.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return out;
    out.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace platform
#endif
