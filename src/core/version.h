#pragma once
// Versions of the program and of its data files: major.minor.patch.
#include <compare>
#include <optional>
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

// Reads "9.0.1" (any single character between the numbers, first match anywhere) or a JSON
// object {"major":..,"minor":..,"patch":..} (a member left out counts 0). nullopt when the
// text is read but not whole: one of its numbers is no whole number from 0 to 2147483647
// ("9.99999999999.1", {"minor":2.5}, {"minor":-1}); such a text is no version at all, never
// the part of one read before the number. 0.0.0 for a text without a version. Never throws.
std::optional<Version> gf_readVersionWhole(std::string_view text);
// The same, with 0.0.0 (no version) for a text that is not read whole.
Version gf_parseVersion(std::string_view text);
std::string gf_versionToText(const Version& v);
inline std::string gf_versionToTextCopy(const Version& v) { return gf_versionToText(v); }

extern const Version g_programVersion;

}  // namespace core
