#include "core/version.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json_numbers.h"

namespace core {

const Version g_programVersion = gf_parseVersion("9.0.1");

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view lf_trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Digits only (no sign, no blank), fitting 32 bits.
std::optional<int> lf_wholeNumber(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// "9.0.1": exactly three numbers and two dots.
std::optional<Version> lf_readDottedText(std::string_view text) {
    const auto firstDot = text.find('.');
    if (firstDot == std::string_view::npos) return std::nullopt;
    const auto secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) return std::nullopt;
    const std::optional<int> major = lf_wholeNumber(text.substr(0, firstDot));
    const std::optional<int> minor = lf_wholeNumber(text.substr(firstDot + 1, secondDot - firstDot - 1));
    const std::optional<int> patch = lf_wholeNumber(text.substr(secondDot + 1));
    if (!major || !minor || !patch) return std::nullopt;
    return Version{*major, *minor, *patch};
}

// The JSON reader lets a repeated key's last value win: {"major":1,"major":2} would be
// 2.x.x, {"minor":1,...,"minor":0} a different version than the one the reader of the
// document sees first. A document with a key twice in one object is ambiguous.
class RepeatedKeyCheck {
public:
    bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) keysOfOpenObjects_.emplace_back();
        if (event == Event::object_end && !keysOfOpenObjects_.empty()) keysOfOpenObjects_.pop_back();
        if (event == Event::key && !keysOfOpenObjects_.empty() &&
            !keysOfOpenObjects_.back().insert(parsed.get<std::string>()).second)
            repeated_ = true;
        return true;
    }
    bool repeated() const { return repeated_; }

private:
    std::vector<std::set<std::string>> keysOfOpenObjects_;
    bool repeated_ = false;
};

// A member must be there and be a whole number written with digits only that fits 32 bits.
// The JSON reader takes 1e2 for 100 and 1.0, 1E0 and 10e-1 for 1: a release document
// {"major":1e2,...} was version 100.2.3, fetched as such and stored, and no real release was
// newer after it. The reader keeps a number of digits only as an unsigned integer.
std::optional<int> lf_versionMember(const nlohmann::json& json, const char* key) {
    const auto member = json.find(key);
    if (member == json.end() || !member->is_number_unsigned()) return std::nullopt;
    return gf_jsonInt32(json, key);
}

std::optional<Version> lf_readJsonObject(std::string_view text) {
    RepeatedKeyCheck check;
    const nlohmann::json json = nlohmann::json::parse(
        text, [&check](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            return check(depth, event, parsed);
        });
    if (check.repeated() || !json.is_object()) return std::nullopt;
    Version v;
    for (auto [key, member] : {std::pair{"major", &v.major}, {"minor", &v.minor}, {"patch", &v.patch}}) {
        const std::optional<int> value = lf_versionMember(json, key);
        if (!value) return std::nullopt;
        *member = *value;
    }
    return v;
}

}  // namespace

std::optional<Version> gf_readVersionWhole(std::string_view text) {
    const std::string_view whole = lf_trimBlanks(text);
    if (whole.empty()) return std::nullopt;
    try {
        if (whole.front() == '{') return lf_readJsonObject(whole);
        return lf_readDottedText(whole);
    } catch (const std::exception&) {
        return std::nullopt;  // JSON cut short or otherwise broken, a number overflowing a double
    }
}

Version gf_parseVersion(std::string_view text) { return gf_readVersionWhole(text).value_or(Version{}); }

std::string gf_versionToText(const Version& v) { return fmt::format("{}.{}.{}", v.major, v.minor, v.patch); }

}  // namespace core
