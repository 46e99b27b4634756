/*
 * Reads and changes environment variables, converting UTF-8 to and from wide text on Windows and
 * passing the bytes through elsewhere.
 */
#include "platform/os/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide_text.h"
#endif

namespace platform {

#ifdef _WIN32

void gf_setEnvironment(const char* name, const std::optional<std::string>& value) {
    ::_wputenv_s(gf_toWide(name).c_str(), value ? gf_toWide(*value).c_str() : L"");  // an empty value removes it
}

std::optional<std::string> gf_environment(const char* name) {
    const wchar_t* value = ::_wgetenv(gf_toWide(name).c_str());
    if (!value) return std::nullopt;
    return gf_fromWide(value);
}

#else

void gf_setEnvironment(const char* name, const std::optional<std::string>& value) {
    // A present but empty value is stored as an empty variable here, and gf_environment then
    // returns "" instead of std::nullopt.
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

std::optional<std::string> gf_environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // Copied because a later setenv or unsetenv may invalidate the pointer.
    return std::string(value);
}

#endif

}  // namespace platform
