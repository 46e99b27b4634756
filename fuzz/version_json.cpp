// Bytes in as a version.json from the download server: no crash, no undefined behaviour, and
// a version is read only from a first line (after a byte order mark) that is one in whole:
// three runs of digits with two dots between, or a JSON object whose three members hold
// exactly that version, each written with digits only. The version read prints as a text that
// reads back as the same version. The first line as the log quotes it has no character a
// reader cannot see.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/visible_text.h"
#include "fuzz_support.h"
#include "updates/version_document.h"

namespace {

std::string_view lf_trimmed(std::string_view line) {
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
        if (member == json.end() || !member->is_number_unsigned() || member->get<std::uint64_t>() != std::uint64_t(value))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document = fuzzsupport::asText(data, size);
    const std::string firstLine = updates::gf_firstLineOfDocument(document);
    for (const char c : core::gf_visibleText(firstLine))
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    const std::optional<core::Version> version = updates::gf_versionOfDocument(document);
    if (!version) return 0;
    if (version->major < 0 || version->minor < 0 || version->patch < 0) std::abort();
    const std::string_view line = lf_trimmed(firstLine);
    const bool whole = line.starts_with('{') ? lf_jsonHolds(line, *version) : lf_isDottedVersionText(line);
    if (!whole) std::abort();
    if (updates::gf_versionOfDocument(core::gf_versionToText(*version)) != version) std::abort();
    return 0;
}
