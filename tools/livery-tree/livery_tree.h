#pragma once
// A deterministic synthetic package tree for measuring the livery scan:
//   <root>/Community/traffic-pack-NNN/SimObjects/Airplanes/<TYPE>_NNNNN/aircraft.cfg
// plus a few noise packages of small non-cfg files (one under an "airport" folder the walk
// must prune). Files are UTF-8 with CRLF, UTF-8 with a mark, or UTF-16LE, mixed by seed.
// A few sections repeat the first title of the file before, in another package (a livery
// installed twice) with another airline: the scan keeps the one it walks first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace livery_tree {

struct TreeSpec {
    int packages = 30;
    int cfgFiles = 3000;
    int liveries = 30000;     // sections over all files
    int bomPercent = 15;      // UTF-8 with a mark
    int utf16Percent = 5;     // UTF-16LE
    int faultyPerMille = 10;  // files with a numbering gap, an unknown type or airline
    int repeatedTitlePerMille = 5;  // sections titled as the first section of the file before
    int noiseFiles = 2000;    // small non-cfg files in noise packages
    std::uint32_t seed = 20240606;
};

struct TreeSummary {
    int cfgFiles = 0;
    int sections = 0;
    std::uintmax_t cfgBytes = 0;
};

// The type designators and airline codes the tree uses (valid ones only).
const std::vector<std::string>& knownTypes();
const std::vector<std::string>& knownAirlines();

// Writes the tree under root (its Community folder is root / "Community").
TreeSummary writeTree(const std::filesystem::path& root, const TreeSpec& wanted);

}  // namespace livery_tree
