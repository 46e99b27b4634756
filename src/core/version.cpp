#include "core/version.h"

#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/json_numbers.h"

namespace core {

const Version g_programVersion = gf_parseVersion("9.0.1");

namespace {

bool looksLikeJsonObject(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// The members in order; the first one that is missing or no 32-bit integer ends the reading
// (a number the server's document could hold, 1e40 say, is never converted).
void readJson(std::string_view text, Version& v) {
    const auto json = nlohmann::json::parse(text);
    for (auto [key, member] : {std::pair{"major", &v.major}, {"minor", &v.minor}, {"patch", &v.patch}}) {
        const std::optional<std::int32_t> value = gf_jsonInt32(json, key);
        if (!value) return;
        *member = *value;
    }
}

}  // namespace

Version gf_parseVersion(std::string_view text) {
    Version v;
    if (text.empty()) return v;
    try {
        // A JSON object is read as JSON: any date or long number in it would match the
        // version pattern below and pass for a much newer version.
        if (looksLikeJsonObject(text) && nlohmann::json::accept(text)) {
            readJson(text, v);
            return v;
        }
        static const std::regex pattern(R"((\d+).(\d+).(\d+))");
        std::match_results<std::string_view::const_iterator> m;
        if (std::regex_search(text.begin(), text.end(), m, pattern)) {
            v.major = std::stoi(m[1].str());
            v.minor = std::stoi(m[2].str());
            v.patch = std::stoi(m[3].str());
            return v;
        }
        readJson(text, v);
    } catch (const std::exception&) {
        // What was read so far stands; the rest stays 0.
    }
    return v;
}

std::string gf_versionToText(const Version& v) { return fmt::format("{}.{}.{}", v.major, v.minor, v.patch); }

}  // namespace core
