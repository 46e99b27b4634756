/*
 * Finds a folder by trying its sources in a fixed order, then creates it if needed and returns it
 * only if it really is a directory. Each platform has its own lookUp for the id, and an empty path
 * means "not found" at every step.
 */
#include "platform/os/known_folders.h"

#include "platform/os/environment.h"
#include "platform/os/files.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace platform {

namespace {

std::filesystem::path fromEnv(const char* name) {
    const auto value = gf_environment(name);
    // A variable set to an empty value counts as unset, so the next source is tried.
    return value && !value->empty() ? gf_pathFromUtf8(*value) : std::filesystem::path();
}

#ifdef _WIN32

std::filesystem::path shellFolder(const KNOWNFOLDERID& id) {
    PWSTR text = nullptr;
    std::filesystem::path folder;
    // The path takes its own copy of the text, which is freed right after.
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &text))) folder = text;
    ::CoTaskMemFree(text);  // owed even when the call failed
    return folder;
}

std::filesystem::path lookUp(int csidl) {
    if (csidl == kCsidlAppData) {
        if (auto p = fromEnv("VURN_ROAMING_DIR"); !p.empty()) return p;
        return shellFolder(FOLDERID_RoamingAppData);
    }
    if (csidl == kCsidlLocalAppData) {
        if (auto p = fromEnv("VURN_LOCAL_DIR"); !p.empty()) return p;
        return shellFolder(FOLDERID_LocalAppData);
    }
    return {};
}

#else

// The first usable source wins: with only HOME=/home/u set, the roaming folder is /home/u/.config.
// The override may be relative, unlike the XDG value.
std::filesystem::path lookUp(const char* override, const char* xdg, const char* homeRelative) {
    if (auto p = fromEnv(override); !p.empty()) return p;
    if (auto p = fromEnv(xdg); !p.empty() && p.is_absolute()) return p;  // XDG: relative values are ignored
    if (auto home = fromEnv("HOME"); !home.empty()) return home / homeRelative;
    return {};
}

std::filesystem::path lookUp(int csidl) {
    if (csidl == kCsidlAppData) return lookUp("VURN_ROAMING_DIR", "XDG_CONFIG_HOME", ".config");
    if (csidl == kCsidlLocalAppData) return lookUp("VURN_LOCAL_DIR", "XDG_DATA_HOME", ".local/share");
    return {};
}

#endif

}  // namespace

std::filesystem::path gf_knownFolderPath(int csidl) {
    const std::filesystem::path folder = lookUp(csidl);
    if (folder.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // ~/.config need not exist yet
    // This check decides the outcome, not the error from creating: a regular file at that place,
    // or a folder that could not be made, gives an empty path.
    if (!std::filesystem::is_directory(folder, ec)) return {};
    return folder;
}

}  // namespace platform
