#pragma once
// The livery scan's steps around the walk: removing the previous reports, finding the AI
// traffic packages of the Community folder, correcting liveries from the aircraft database,
// and writing the report files under "output".
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/livery_data.h"

namespace catalogue {

// Report files (relative to the working folder).
extern const std::filesystem::path g_airlineDataPath;              // output/info; only removed
extern const std::filesystem::path g_emptyCfgFilesPath;            // output/info
extern const std::filesystem::path g_dbaseConversionsPath;         // output/info
extern const std::filesystem::path g_skippedOnPriorityPath;        // output/info
extern const std::filesystem::path g_inlineRegcodesPath;           // output/errors
extern const std::filesystem::path g_invalidAirlineCodesPath;      // output/errors
extern const std::filesystem::path g_invalidModelCodesPath;        // output/errors
extern const std::filesystem::path g_fixMessagesPath;              // output/errors
extern const std::filesystem::path g_invalidCfgFilesPath;          // output/errors
extern const std::filesystem::path g_incompleteSectionsPath;       // output/errors

// Removes the previous scan's reports, LiveriesScanned.xml and the errors folder
// (AirlineModelConversions.txt stays). The first failure stops the removals and is logged.
void lf_removeReportFiles();

// Appends the direct sub-folders of the Community folder that belong to known AI traffic
// packages. Throws std::filesystem::filesystem_error when the folder cannot be listed.
void lf_autoDetectTrafficPackages(const std::filesystem::path& communityFolder, std::vector<std::string>& found);

// Takes cargo flag, airline (operator first) and type from the database's record of the
// livery's registration; each change is listed in g_dbaseConversions.
void lf_updateLiveriesFromDbase(LiveryData& livery);

// Writes the non-empty message lists to their files and logs their counts.
void lf_writeLiveryReport();

}  // namespace catalogue
