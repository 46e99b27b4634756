#pragma once
// Versions of the program and of its data files: major.minor.patch.
#include <compare>
#include <string>
#include <string_view>

namespace core {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;

    auto operator<=>(const Version&) const = default;
    bool isSet() const { return major != 0 || minor != 0 || patch != 0; }
};

// Reads "9.0.1" (any single character between the numbers, first match anywhere)
// or a JSON object {"major":..,"minor":..,"patch":..}. Never throws; 0.0.0 means none.
Version gf_parseVersion(std::string_view text);
std::string gf_versionToText(const Version& v);
inline std::string gf_versionToTextCopy(const Version& v) { return gf_versionToText(v); }

extern const Version g_programVersion;

}  // namespace core
