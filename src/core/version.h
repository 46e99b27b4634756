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

// A version is read only from a text that is one in whole, with blanks, tabs, carriage
// returns and line feeds around it allowed (a served file ends in a line feed):
//   - three whole numbers from 0 to 2147483647, digits only, separated by dots: "9.0.1";
//   - a JSON object whose members "major", "minor" and "patch" are each given exactly once as
//     such a number (digits only: 1.0, 1E0 and 1e2 are none); other members are let be, but no
//     key of the object may appear twice: {"major":9,"minor":1,"patch":0,"released":"2026-12-14"}.
// nullopt for anything else, which is no version: an empty text, "9-0-1", "v9.0.1",
// "2026-12-14 build 7", "123456789", a member missing, repeated, fractional, negative, with an
// exponent or out of range (1e400), a JSON object cut short. Never throws.
std::optional<Version> gf_readVersionWhole(std::string_view text);
// The same, with 0.0.0 (no version) for a text that is no version.
Version gf_parseVersion(std::string_view text);
std::string gf_versionToText(const Version& v);
inline std::string gf_versionToTextCopy(const Version& v) { return gf_versionToText(v); }

extern const Version g_programVersion;

}  // namespace core
