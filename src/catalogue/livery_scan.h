#pragma once
// The livery scan: walks the livery folders, reads every aircraft.cfg in a worker task of its
// own (bounded by the worker-slot throttle of core/worker_slots.h), and collects the records
// in g_liveries; or reads the stored LiveriesScanned.xml when no scan is asked for.
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "catalogue/livery_data.h"

namespace catalogue {

// The start-up step: banner, folder list from lfolder0..9 (manual mode), the scan, and
// SCAN_LIVERIES switched off after a scan. Throws nwk::UserErrorException 48 when manual
// mode names no folder, and what gf_scanLiveries throws.
void lf_scanLiveriesDriver(bool scan);

// Reads LiveriesScanned.xml (scan off) or scans the folders (scan on; in automatic mode the
// found folders are appended to folders). Throws nwk::UserErrorException 53 when a scan finds
// no livery, and the errors of the stored file when reading it.
bool gf_scanLiveries(bool scan, bool automatic, bool prioritize, std::vector<std::string>& folders);

// Counters of one scan, carried from folder to folder.
struct LiveryScanCounters {
    std::int32_t folderNumber = 0;     // 1..10 of the last walked folder
    std::size_t totalAdded = 0;
    std::size_t sizeAfterPrevious = 0;  // of g_liveries
};

// One listed folder: checked, numbered, walked, its count logged.
void lf_scanLiveryFolders(LiveryScanCounters& counters, const std::string& folder);

// The recursive walk of one folder: starts a task per aircraft.cfg and moves each task's
// records into liveries. Returns only after every task it started has ended.
void lf_scanLiveryFolder(std::int32_t folderNumber, const std::filesystem::path& folder,
                         std::list<LiveryData>& liveries);

// The task bodies: the records of one aircraft.cfg, in the order of its sections.
std::list<LiveryData> lf_searchLiveriesinFile(std::int32_t folderNumber, const std::filesystem::path& file);
std::list<LiveryData> lf_searchLiveriesInIvaoFile(std::int32_t folderNumber, const std::filesystem::path& file);

}  // namespace catalogue
