#pragma once
// One installed livery, the livery list the scan fills, and the scan's message lists.
//
// A record comes from one [fltsim.N] section of an aircraft.cfg, e.g.
//   title = "FSLTL A320 Lufthansa D-AIZA"   icao_airline = "DLH"   atc_id = "D-AIZA"
// gives airline DLH, model A320 (the file's type), that title and registration D-AIZA.
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

struct LiveryData {
    std::string airline;     // ICAO airline, "ZZZ" for none, "PVT" for private/government
    std::string model;       // ICAO type designator, at most 4 characters
    std::string title;       // the simulator creates the aircraft by this title
    std::string atcId;       // registration carried by the livery, or empty
    std::int32_t folderNumber = 0;  // 1..10 during a scan (lower = preferred); 0 when read back
    bool cargo = false;

    LiveryData() = default;
    LiveryData(std::string airline, std::string model, std::string title, std::string atcId,
               std::int32_t folderNumber, bool cargo);
    LiveryData(LiveryData&& other) noexcept;
    LiveryData& operator=(LiveryData&& other) noexcept;
    LiveryData(const LiveryData&) = default;
    LiveryData& operator=(const LiveryData&) = default;
    ~LiveryData() = default;

    // Lexicographic by airline, model, atcId, title (a strict weak order).
    bool operator<(const LiveryData& other) const;
    // Equal in everything but the folder number: what the duplicate removal compares.
    bool sameLivery(const LiveryData& other) const;
};

// The catalogue's liveries while it is built. Only the scan driver's thread touches it.
extern std::list<LiveryData> g_liveries;

// Every title the current scan made a record for.
extern std::set<std::string, std::less<>> g_liveryTitles;
extern std::mutex g_liveryTitlesMutex;

// Message lists the report writes out; each guarded by its own mutex, never two held at once.
extern std::vector<std::string> g_fixMessages;
extern std::mutex g_fixMessagesMutex;
extern std::list<std::string> g_invalidCfgFiles;
extern std::mutex g_invalidCfgFilesMutex;
extern std::list<std::string> g_incompleteSections;
extern std::mutex g_incompleteSectionsMutex;
extern std::list<std::string> g_invalidAirlineCodes;
extern std::mutex g_invalidAirlineCodesMutex;
extern std::list<std::string> g_invalidModelCodes;
extern std::mutex g_invalidModelCodesMutex;
extern std::list<std::string> g_emptyCfgFiles;
extern std::mutex g_emptyCfgFilesMutex;

// Touched only by the scan driver's thread while no scan task runs.
extern std::list<std::string> g_skippedOnPriority;
extern std::vector<std::string> g_dbaseConversions;
extern std::vector<std::string> g_dontUseTitles;

// Enters title in g_liveryTitles (under its mutex); false when it was there already.
bool lf_registerLiveryTitle(std::string_view title);

// The record for a section's values. With registerTitle set the title is entered in
// g_liveryTitles; when it was there already the result is an empty record (empty airline).
LiveryData lf_makeLiveryRecord(std::int32_t folderNumber, std::string airline, std::string model,
                               bool cargo, std::string title, std::string atcId, bool registerTitle);

// Drops every record for which a record of the same airline and model exists in a
// lower-numbered folder; lists each in g_skippedOnPriority. Returns the number dropped.
std::size_t lf_skipLiveriesOnPriority();

// Empties the title set, the message lists, g_skippedOnPriority, g_dbaseConversions and
// g_dontUseTitles (not g_liveries).
void lf_clearLiveryTables();

void lf_addFixMessage(std::string text);
void lf_addSectionError(std::string text);       // onto g_invalidCfgFiles
void lf_addIncompleteSection(std::string text);
void lf_addEmptyCfgFile(std::string path);
// "{:12} in {} " + header line
void lf_addInvalidAirline(std::string_view code, std::string_view path, std::string_view headerLine);
// "{:16} in {}"
void lf_addInvalidModel(std::string_view code, std::string_view path);

// The pieces between commas, each trimmed of blanks, tabs, CR and LF; empty pieces stay,
// a trailing comma adds none: "DLH, CLH,,EWG," gives DLH, CLH, "", EWG.
std::vector<std::string> lf_splitFields(std::string_view text);

}  // namespace catalogue
