/*
 * Tries several sources in a fixed order and stops at the first that names a publisher: two fixed
 * texts in the path, the catalogue's search over the path, then the manufacturer and creator of a
 * manifest, each put through the same catalogue search. The text "unknown" is both the starting
 * value and the sign of a miss, so it is also what the caller gets when every source fails. File
 * system and JSON errors of the manifest search end in lf_searchManifest as a report line and
 * count as no manifest.
 */
#include "airports/addon_publisher.h"

#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "airports/airport_scan_report.h"
#include "catalogue/dbase.h"
#include "core/log.h"

namespace airports {

namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kSimaddon = "simaddon";
constexpr std::string_view kCommunity = "Community";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The folder that sits directly in the first "Community" of the path: the text up to the
// second separator after it. Empty when the path has no such folder.
std::string packageFolderText(std::string_view pathText) {
    // The caller must have made sure that the word occurs, since the result is not tested here. In
    // "D:/Community/pkg/scenery/a.bgl" the second separator after it follows "pkg", which gives
    // "D:/Community/pkg"; "D:/Community/a.bgl" has only one and gives an empty text.
    const auto community = pathText.find(kCommunity);
    std::size_t separators = 0;
    for (std::size_t i = community + kCommunity.size(); i < pathText.size(); ++i) {
        if (!isSeparator(pathText[i])) continue;
        if (++separators == 2) return std::string(pathText.substr(0, i));
    }
    return {};
}

std::optional<ManifestFields> manifestIn(const std::filesystem::path& folder) {
    const std::filesystem::path manifest = lf_readManifest(folder);
    if (manifest.empty()) return std::nullopt;
    lf_addAirportScanMessage(manifest.string() + " found");
    return lf_manifestPublisherFields(manifest);
}

std::string memberText(const nlohmann::json& document, const char* name) {
    const auto found = document.find(name);
    // A missing or null member reads as empty, which gf_findAddonPublisher skips without asking
    // the catalogue.
    if (found == document.end() || found->is_null()) return {};
    return found->get<std::string>();  // any other kind throws
}

}  // namespace

std::filesystem::path lf_readManifest(const std::filesystem::path& folder) {
    // An empty or missing folder is no directory and gives an empty path, so the climb in
    // lf_searchManifest may pass one in.
    if (!std::filesystem::is_directory(folder)) return {};
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".json" && path.stem() == "manifest") return path;
    }
    return {};
}

std::optional<ManifestFields> lf_manifestPublisherFields(const std::filesystem::path& manifest) {
    std::ifstream in(manifest, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const nlohmann::json document = nlohmann::json::parse(text);
    // Valid JSON that is no object still counts as a manifest, with both fields empty, and so ends
    // the climb through the folders.
    if (!document.is_object()) return ManifestFields{};
    return ManifestFields{.manufacturer = memberText(document, "manufacturer"),
                          .creator = memberText(document, "creator")};
}

std::optional<ManifestFields> lf_searchManifest(std::string_view pathText) {
    lf_addAirportScanMessage("Searching for the manifest file ... ");
    try {
        if (pathText.find(kCommunity) != std::string_view::npos) {
            const std::string package = packageFolderText(pathText);
            if (package.empty()) return std::nullopt;
            return manifestIn(std::filesystem::path(package));
        }
        std::filesystem::path folder = std::filesystem::path(pathText).parent_path();
        for (;;) {
            // The folder is tried before the stop test, so the topmost one is searched too. A
            // manifest that cannot be opened counts as none and the climb goes on.
            if (auto fields = manifestIn(folder)) return fields;
            // Both ends of a climb are needed: a root is its own parent, while a relative path
            // such as "a/b/c.bgl" goes through "a/b" and "a" to an empty path.
            if (folder.empty() || folder == folder.parent_path()) return std::nullopt;
            folder = folder.parent_path();
        }
    } catch (const std::exception& e) {
        // An exception ends the whole search: after a manifest with bad JSON the folders above it
        // are not tried.
        lf_addAirportScanMessage(fmt::format("exception in lf_searchManifest: {}", e.what()));
    }
    return std::nullopt;
}

AddonPublisher gf_findAddonPublisher(std::string_view pathText) {
    lf_addAirportScanMessage(fmt::format("\nTry find publisher in: {}", pathText));
    AddonPublisher result{.publisher = std::string(kUnknown)};
    // The maker's patterns hold no pattern characters: finding them is matching them.
    if (pathText.find("microsoft-airport") != std::string_view::npos ||
        pathText.find("asobo-airport") != std::string_view::npos) {
        result.publisher = kSimaddon;
        lf_addAirportScanMessage(fmt::format("from filename => publisher {}", kSimaddon));
        return result;
    }
    result.publisher = catalogue::gf_findPublisher(pathText);
    if (result.publisher != kUnknown) {
        lf_addAirportScanMessage(fmt::format("publisher \"{}\" found", result.publisher));
        return result;
    }
    const std::optional<ManifestFields> manifest = lf_searchManifest(pathText);
    if (!manifest) {
        lf_addAirportScanMessage(fmt::format("{}No publisher found", core::g_errorPrefix));
        return result;
    }
    // Both fields are copied before any matching, so the caller sees them even when the publisher
    // stays unknown.
    result.manufacturer = manifest->manufacturer;
    result.creator = manifest->creator;
    if (!manifest->manufacturer.empty()) {
        // The manufacturer goes first; the creator is asked only when the manufacturer is empty or
        // not matched.
        if (std::string found = catalogue::gf_findPublisher(manifest->manufacturer); found != kUnknown) {
            result.publisher = std::move(found);
            lf_addAirportScanMessage(fmt::format("from manifest.json: manufacturer \"{}\" => publisher \"{}\"",
                                                 manifest->manufacturer, result.publisher));
            return result;
        }
    }
    if (!manifest->creator.empty()) {
        if (std::string found = catalogue::gf_findPublisher(manifest->creator); found != kUnknown) {
            result.publisher = std::move(found);
            lf_addAirportScanMessage(fmt::format("from manifest.json creator \"{}\" => publisher \"{}\"",
                                                 manifest->creator, result.publisher));
            return result;
        }
    }
    lf_addAirportScanMessage(
        fmt::format("no valid info found in manifest about publisher, manufacturer:\"{}\", creator:\"{}\"\n  {}",
                    manifest->manufacturer, manifest->creator, pathText));
    return result;
}

}  // namespace airports
