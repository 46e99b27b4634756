#include "platform/os/known_folders.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

std::filesystem::path fromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path lookUp(const char* override, const char* xdg, const char* homeRelative) {
    if (auto p = fromEnv(override); !p.empty()) return p;
    if (auto p = fromEnv(xdg); !p.empty() && p.is_absolute()) return p;  // XDG: relative values are ignored
    if (auto home = fromEnv("HOME"); !home.empty()) return home / homeRelative;
    return {};
}

}  // namespace

std::filesystem::path gf_knownFolderPath(int csidl) {
    std::filesystem::path folder;
    if (csidl == kCsidlAppData)
        folder = lookUp("VURN_ROAMING_DIR", "XDG_CONFIG_HOME", ".config");
    else if (csidl == kCsidlLocalAppData)
        folder = lookUp("VURN_LOCAL_DIR", "XDG_DATA_HOME", ".local/share");
    if (folder.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // ~/.config need not exist yet
    if (!std::filesystem::is_directory(folder, ec)) return {};
    return folder;
}

}  // namespace platform
