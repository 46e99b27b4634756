// Bytes in as a version.json from the download server: no crash, no undefined behaviour, and
// a version is read only from a first line that is one in whole: three runs of digits with
// two dots between, or a JSON object whose three members hold exactly that version. The
// version read prints as a text that reads back as the same version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "updates/version_document.h"

namespace {

std::string_view lf_firstLineTrimmed(std::string_view document) {
    std::string_view line = document.substr(0, document.find('\n'));
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

bool lf_isDottedVersionText(std::string_view line) {
    std::size_t dots = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '.') {
            // No dot at either end, none next to another.
            if (i == 0 || i + 1 == line.size() || line[i + 1] == '.') return false;
            ++dots;
        } else if (line[i] < '0' || line[i] > '9') {
            return false;
        }
    }
    return dots == 2;
}

bool lf_jsonHolds(std::string_view line, const core::Version& version) {
    const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    for (const auto& [key, value] : {std::pair{"major", version.major}, {"minor", version.minor}, {"patch", version.patch}}) {
        const auto member = json.find(key);
        if (member == json.end() || !member->is_number() || member->get<double>() != value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document = fuzzsupport::asText(data, size);
    const std::optional<core::Version> version = updates::gf_versionOfDocument(document);
    if (!version) return 0;
    if (version->major < 0 || version->minor < 0 || version->patch < 0) std::abort();
    const std::string_view line = lf_firstLineTrimmed(document);
    const bool whole = line.starts_with('{') ? lf_jsonHolds(line, *version) : lf_isDottedVersionText(line);
    if (!whole) std::abort();
    if (updates::gf_versionOfDocument(core::gf_versionToText(*version)) != version) std::abort();
    return 0;
}
