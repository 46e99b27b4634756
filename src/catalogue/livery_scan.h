#pragma once
// The livery scan: walks the livery folders on worker threads (bounded by the worker-slot
// throttle of core/worker_slots.h), reads every aircraft.cfg, and collects the records in
// g_liveries in walk order; or reads the stored LiveriesScanned.xml when no scan is asked for.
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

// The recursive walk of one folder: lists each sub-folder and reads its aircraft.cfg files
// in a task of its own, and moves the records into liveries in the order of a recursive
// directory iteration. Returns only after every task it started has ended. The walk takes
// the titles (g_liveryTitles) of the tasks' sections in the order it found the files, so a
// title repeated in another file always stays with the file found first.
void lf_scanLiveryFolder(std::int32_t folderNumber, const std::filesystem::path& folder,
                         std::list<LiveryData>& liveries);

// What the task of one aircraft.cfg hands to the walk: the records in the order of their
// sections, whose titles are not yet taken, and where each section's records begin and end.
struct FileLiveries {
    struct Section {
        std::string headerLine;
        std::size_t records = 0;  // this section's records follow those of the sections before
    };
    std::list<LiveryData> records;
    std::vector<Section> sections;  // only those that gave records
    std::string folder;             // of the file, for the messages
    bool ivao = false;
};

// The task bodies: the records of one aircraft.cfg, in the order of its sections.
FileLiveries lf_searchLiveriesinFile(std::int32_t folderNumber, const std::filesystem::path& file);
FileLiveries lf_searchLiveriesInIvaoFile(std::int32_t folderNumber, const std::filesystem::path& file);

// Takes the title of each of the file's sections in turn and moves the section's records
// into liveries; a section whose title is taken already is dropped and listed in
// g_incompleteSections, once per record it gave.
void lf_takeFileLiveries(FileLiveries& file, std::list<LiveryData>& liveries);

}  // namespace catalogue
