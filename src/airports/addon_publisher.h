#pragma once
// The publisher of an add-on airport's scenery file: "simaddon" for the simulator maker's
// packages, a publisher of the catalogue's patterns found in the path, or else in the
// package's manifest.json, e.g.
//   { "title": "Lelystad Airport", "manufacturer": "Example Scenery Co", "creator": "Example Scenery Co" }
// Every step is a line of the scan report.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace airports {

struct AddonPublisher {
    std::string publisher;     // "simaddon", a catalogue publisher or "unknown"
    std::string manufacturer;  // the manifest's, whenever one was read
    std::string creator;
};

struct ManifestFields {
    std::string manufacturer;
    std::string creator;
};

AddonPublisher gf_findAddonPublisher(std::string_view pathText);

// The manifest of the scenery file's package: below "Community" the package folder's only,
// elsewhere the first of the file's folder and the folders above it.
std::optional<ManifestFields> lf_searchManifest(std::string_view pathText);
// The folder's "manifest.json" (exact name), empty when there is none.
std::filesystem::path lf_readManifest(const std::filesystem::path& folder);
// None when the file cannot be opened; throws on bad JSON or a member that is not a text.
std::optional<ManifestFields> lf_manifestPublisherFields(const std::filesystem::path& manifest);

}  // namespace airports
