#include "core/version.h"

#include <charconv>
#include <cstdint>
#include <regex>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json_numbers.h"

namespace core {

const Version g_programVersion = gf_parseVersion("9.0.1");

namespace {

bool looksLikeJsonObject(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// A member that is there must be a whole number from 0 up that fits 32 bits (1 and 1.0 alike);
// one left out counts 0. A number the server's document could hold, 1e40 say, is never converted.
std::optional<int> lf_versionMember(const nlohmann::json& json, const char* key) {
    if (!json.contains(key)) return 0;
    const std::optional<std::int32_t> value = gf_jsonInt32(json, key);
    if (!value || *value < 0) return std::nullopt;
    return *value;
}

std::optional<Version> lf_readJson(std::string_view text) {
    const auto json = nlohmann::json::parse(text);
    if (!json.is_object()) return Version{};
    Version v;
    for (auto [key, member] : {std::pair{"major", &v.major}, {"minor", &v.minor}, {"patch", &v.patch}}) {
        const std::optional<int> value = lf_versionMember(json, key);
        if (!value) return std::nullopt;
        *member = *value;
    }
    return v;
}

// Digits only (the pattern matched them); nullopt when they do not fit 32 bits.
std::optional<int> lf_versionNumber(const std::csub_match& digits) {
    const std::string_view text(digits.first, digits.second);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Version> lf_readText(const std::cmatch& m) {
    const std::optional<int> major = lf_versionNumber(m[1]);
    const std::optional<int> minor = lf_versionNumber(m[2]);
    const std::optional<int> patch = lf_versionNumber(m[3]);
    if (!major || !minor || !patch) return std::nullopt;
    return Version{*major, *minor, *patch};
}

}  // namespace

std::optional<Version> gf_readVersionWhole(std::string_view text) {
    if (text.empty()) return Version{};
    try {
        // A JSON object is read as JSON: any date or long number in it would match the
        // version pattern below and pass for a much newer version.
        if (looksLikeJsonObject(text) && nlohmann::json::accept(text)) return lf_readJson(text);
        static const std::regex pattern(R"((\d+).(\d+).(\d+))");
        std::cmatch m;
        if (std::regex_search(text.data(), text.data() + text.size(), m, pattern)) return lf_readText(m);
        return lf_readJson(text);
    } catch (const std::exception&) {
        return Version{};  // neither a version text nor JSON: no version
    }
}

Version gf_parseVersion(std::string_view text) { return gf_readVersionWhole(text).value_or(Version{}); }

std::string gf_versionToText(const Version& v) { return fmt::format("{}.{}.{}", v.major, v.minor, v.patch); }

}  // namespace core
