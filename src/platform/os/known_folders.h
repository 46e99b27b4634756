#pragma once
// The user's application-data folders, by their shell folder ids.
//   26 (roaming): $VURN_ROAMING_DIR, else the shell's RoamingAppData on Windows,
//                 else $XDG_CONFIG_HOME, else ~/.config
//   28 (local):   $VURN_LOCAL_DIR, else the shell's LocalAppData on Windows,
//                 else $XDG_DATA_HOME, else ~/.local/share
// The folder is created when missing. An unknown id, or a folder that cannot be
// found or made, gives an empty path.
#include <filesystem>

namespace platform {

inline constexpr int kCsidlAppData = 26;       // roaming application data
inline constexpr int kCsidlLocalAppData = 28;  // local application data

std::filesystem::path gf_knownFolderPath(int csidl);

}  // namespace platform
