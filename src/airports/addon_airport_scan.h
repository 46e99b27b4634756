#pragma once
// The add-on airport scan: walks the simulator's package folders (or the afolder roots),
// reads every scenery file with an airport section on the scan's worker threads, and so
// rebuilds the generated and link parking files of airports/my_simaddon and my_thirdparty.
// Files of the previous scan are removed only when the scan completes; the report goes to
// output/info/AirportsScanLog.txt.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace airports {

struct AirportScanResult {
    bool found = false;     // at least one airport was linked or generated
    bool complete = true;   // no exit or stop cut the walk short and no root was aborted
};

// The non-empty afolder0..9 values, in order; user error 42 for one that points to the stock airports.
void lf_checkAirportFolderParam(std::vector<std::string>& roots);

// Removes every entry of the folder (not recursive) that the running scan did not write;
// user error 5 on a file-system error.
void lf_clearFolder(const std::filesystem::path& folder);

// The scan over the roots (automatic: the official folder for MSFS 2020, then Community).
AirportScanResult gf_generateAirportFiles(bool automatic, const std::vector<std::string>& roots);

// One root: checked, then walked. False when its walk was cut short.
bool lf_scanAirportRootFolders(const std::string& root);
bool lf_scanAirportFolder(const std::filesystem::path& root);

bool lf_isSkippedPackage(std::string_view pathText);
bool lf_isBglFile(std::string_view extension);

// The names without extension of the ".xml" files (any case) in airports/my_thirdparty.
std::vector<std::string> gf_listXmlFiles();

}  // namespace airports
