/*
 * Keeps the shared list of park airports and its text file in step. A read clears the list, adds
 * the valid lines of the file, then the airports found in the third-party folder, and sorts by
 * distance to the user aircraft. The front entry is thus the nearest one, and the functions about
 * the first airport rest on that order. In the other direction, a stand the user parks at goes
 * into the front entry and from there into the file. The list, the last sort position and the
 * loaded airport's code share one recursive lock.
 */
#include "airports/park_airports.h"

#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport_services.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_folders.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/paths.h"
#include "core/text_split.h"

namespace airports {

std::atomic<std::int32_t> g_savedLateralRange{0};
std::list<ParkAirportEntry> g_parkAirports;

namespace {

constexpr std::string_view kFileName = "my_park_airports.txt";
constexpr std::size_t kManyAirports = 3000;

// Empty until the first sort and after forgetSortPosition. An empty optional equals no position,
// so the next gf_sortParkAirports sorts even without force.
std::optional<core::Position> g_lastSortPosition;  // guarded like the list
std::string g_loadedParkAirport;                    // guarded like the list

std::string lf_plural(std::size_t count) { return count >= 2 ? "s" : ""; }

void lf_sortByDistance(const core::Position& user) {
    for (ParkAirportEntry& entry : g_parkAirports)
        entry.distance_nm = core::gf_distanceNm({entry.latitude, entry.longitude}, user);
    // std::list::sort is stable, so airports at equal distance keep their previous relative order.
    g_parkAirports.sort([](const ParkAirportEntry& a, const ParkAirportEntry& b) { return a.distance_nm < b.distance_nm; });
}

void lf_readFile(bool& allValid) {
    const std::filesystem::path& path = core::g_myParkAirportsPath;
    std::ifstream in(path, std::ios::binary);
    // A missing file is no error: allValid stays as it was and the folder scan still supplies
    // airports.
    if (!in) {
        core::g_logger.log(path.string() + " not found");
        return;
    }
    std::list<std::string> lines;
    core::gf_readLines(in, lines);
    for (const std::string& line : lines) detail::parseParkAirportLine(line, allValid);
    const std::size_t count = g_parkAirports.size();
    if (count == 0) return;
    core::g_logger.logf("{} park airport{} read from \"{}\"", count, lf_plural(count), kFileName);
    // The limit itself passes: 3000 airports give no warning, 3001 do.
    if (count > kManyAirports) {
        core::g_mainWindow.setStatusLine(
            fmt::format("Warning: There are a lot of airports ({}) in {}, that will cost Vurn much cpu time, and may give stutters",
                        count, kFileName),
            true);
    }
}

// Every airport with a file in airports/my_thirdparty is a park airport.
void lf_scanParkAirportFolder() {
    if (!std::filesystem::exists(g_myThirdpartyFolder)) return;
    std::size_t added = 0;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(g_myThirdpartyFolder)) {
        if (!file.is_regular_file()) continue;
        const std::string code = file.path().stem().string();
        // Runs after the file is read, so an airport listed there keeps its reserved stand instead
        // of getting a second entry without one. It also drops a second file with the same stem.
        if (lf_isParkAirport(code)) continue;
        const auto airport = gf_findAirport(code);
        // A file not named after a known airport is passed over and, unlike an unknown code in the
        // text file, does not make the read invalid.
        if (!airport) continue;
        g_parkAirports.push_back({code, "", airport->lat, airport->lon, 0.0});
        ++added;
    }
    if (added > 0) {
        core::g_logger.logf("{} park airport{} added from \"{}\"", added, lf_plural(added), g_myThirdpartyFolder.string());
    }
}

std::string lf_lineOf(const ParkAirportEntry& entry) {
    return entry.stand.empty() ? entry.code : fmt::format("{}{}", entry.code, fmt::format(",{}", entry.stand));
}

// Matches on the airport code alone, so "EHAM,D7" becomes "EHAM,D8" for an entry EHAM with stand
// D8. Returns false and leaves the line untouched when it belongs to another airport.
bool lf_updateParkAirportStand(std::string& line, const ParkAirportEntry& entry) {
    const std::vector<std::string> pieces = core::gf_splitCommaList(line);
    if (pieces.empty() || pieces.front() != entry.code) return false;
    line = fmt::format("{},{}", entry.code, entry.stand);
    core::g_logger.logf("{}:{},{} updated stand", kFileName, entry.code, entry.stand);
    return true;
}

// The file as written: written aside and renamed over the old one, so a failed write keeps it.
bool lf_writeFileWhole(const std::list<std::string>& lines, const std::filesystem::path& path) {
    // The temporary name lies in the same folder as the target, so the rename does not have to
    // cross file systems.
    std::filesystem::path temp = path;
    temp += ".tmp";
    std::error_code ec;
    if (core::gf_writeListToFile(lines, temp)) {
        std::filesystem::rename(temp, path, ec);
        if (!ec) return true;
    }
    // Reached when either the write or the rename failed. The error_code overload keeps a failed
    // removal from throwing.
    std::filesystem::remove(temp, ec);
    core::g_logger.logErrorf("{} could not be written", path.string());
    return false;
}

}  // namespace

// Recursive because locked functions call each other: gf_readParkAirports reaches lf_isParkAirport
// through the line parser, and gf_storeUserStand calls gf_writeParkAirports. A plain mutex would
// deadlock there.
std::recursive_mutex& gf_parkAirportsMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void gf_clearParkAirports() {
    std::lock_guard lock(gf_parkAirportsMutex());
    g_parkAirports.clear();
}

bool lf_isParkAirport(std::string_view code) {
    std::lock_guard lock(gf_parkAirportsMutex());
    for (const ParkAirportEntry& entry : g_parkAirports)
        if (entry.code == code) return true;
    return false;
}

namespace detail {

// Blank lines, lines with three or more pieces and repeated airports are skipped without touching
// allValid. An unknown airport clears it and is skipped. An unknown stand clears it too, but the
// entry is still added with that stand.
void parseParkAirportLine(const std::string& line, bool& allValid) {
    const std::vector<std::string> pieces = core::gf_splitCommaList(line);
    if (pieces.empty() || (pieces.size() == 1 && pieces.front().empty())) return;
    if (pieces.size() >= 3) {
        core::g_logger.logErrorf("{}:{} wrong syntax, skipped", kFileName, line);
        return;
    }
    const std::string& code = pieces.front();
    const auto airport = gf_findAirport(code);
    if (!airport) {
        core::g_mainWindow.setStatusLine(fmt::format("airport {} is unknown", code), true);
        allValid = false;
        return;
    }
    // The first line for an airport wins: after "EHAM,D7", a later "EHAM,D8" is dropped.
    if (lf_isParkAirport(code)) {
        core::g_logger.logErrorf("{}:{} double, skipped", kFileName, code);
        return;
    }
    const std::string stand = pieces.size() == 2 ? pieces[1] : "";
    // Opens the airport's parking file, so each line with a stand costs a file load while the
    // caller holds the list lock.
    if (!stand.empty() && !gf_readApfForGateCheck(code, stand)) {
        core::g_mainWindow.setStatusLine(fmt::format("{} stand {} is unknown", code, stand), true);
        allValid = false;
    }
    std::lock_guard lock(gf_parkAirportsMutex());
    g_parkAirports.push_back({code, stand, airport->lat, airport->lon, 0.0});
}

void forgetSortPosition() {
    std::lock_guard lock(gf_parkAirportsMutex());
    g_lastSortPosition.reset();
}

}  // namespace detail

bool gf_readParkAirports(bool force) {
    std::lock_guard lock(gf_parkAirportsMutex());
    g_parkAirports.clear();
    bool allValid = true;
    lf_readFile(allValid);
    lf_scanParkAirportFolder();
    // A rebuilt list is in file order with no distances: it is always sorted, whether or not
    // the user aircraft moved since the last sort.
    const core::Position user = gf_parkAirportServices().userAircraftPosition();
    // Remembered so that the next unforced gf_sortParkAirports does nothing until the aircraft has
    // moved.
    g_lastSortPosition = user;
    lf_sortByDistance(user);
    (void)force;
    core::g_mainWindow.parkAirportOk.store(allValid);
    core::g_mainWindow.invalidateBand(std::nullopt);
    return allValid;
}

bool gf_sortParkAirports(const core::Position& user, bool force) {
    std::lock_guard lock(gf_parkAirportsMutex());
    // Compares for exact equality, so even the smallest movement leads to a new sort.
    if (!force && g_lastSortPosition == user) return false;
    g_lastSortPosition = user;
    lf_sortByDistance(user);
    return true;
}

// Callers iterate over their own copy, without the lock, while other threads rebuild or sort the
// list.
std::list<ParkAirportEntry> gf_parkAirportsSnapshot() {
    std::lock_guard lock(gf_parkAirportsMutex());
    return g_parkAirports;
}

std::optional<ParkAirportEntry> gf_firstParkAirportEntry() {
    std::lock_guard lock(gf_parkAirportsMutex());
    if (g_parkAirports.empty()) return std::nullopt;
    return g_parkAirports.front();
}

std::optional<core::Position> gf_firstParkAirport() {
    const auto first = gf_firstParkAirportEntry();
    if (!first) return std::nullopt;
    return core::Position{first->latitude, first->longitude};
}

// Works on the lines of the file rather than on g_parkAirports, so airports that came only from
// the folder scan are not written. The lock spans reading, changing and replacing the file, so two
// writers cannot lose each other's change.
bool gf_writeParkAirports(const ParkAirportEntry& entry) {
    std::lock_guard lock(gf_parkAirportsMutex());
    const std::filesystem::path& path = core::g_myParkAirportsPath;
    const std::string line = lf_lineOf(entry);
    std::list<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lines.push_back(line);
        core::g_logger.logf("{} created with {}", kFileName, line);
    } else {
        core::gf_readLines(in, lines);
        // Closed before the file is replaced, because Windows can refuse to rename over a file
        // that is still open.
        in.close();
        bool updated = false;
        for (std::string& existing : lines) {
            if (lf_updateParkAirportStand(existing, entry)) {
                updated = true;
                break;
            }
        }
        if (!updated) {
            lines.push_front(line);
            core::g_logger.logf("{}:{} new entry", kFileName, line);
        }
    }
    // Sorting has to come first, since unique removes only adjacent repeats: EGLL, EHAM, EGLL
    // becomes EGLL, EGLL, EHAM and then EGLL, EHAM. It also makes the place where a new line was
    // inserted irrelevant.
    lines.sort();
    lines.unique();
    return lf_writeFileWhole(lines, path);
}

bool gf_writeParkAirports() {
    std::lock_guard lock(gf_parkAirportsMutex());
    if (g_parkAirports.empty()) return false;
    return gf_writeParkAirports(g_parkAirports.front());
}

void gf_setLoadedParkAirport(const std::string& code) {
    std::lock_guard lock(gf_parkAirportsMutex());
    g_loadedParkAirport = code;
}

std::string gf_loadedParkAirport() {
    std::lock_guard lock(gf_parkAirportsMutex());
    return g_loadedParkAirport;
}

void gf_storeUserStand(const std::string& stand) {
    std::lock_guard lock(gf_parkAirportsMutex());
    if (stand.empty() || g_parkAirports.empty()) return;
    ParkAirportEntry& first = g_parkAirports.front();
    // The nearest airport can change while another one's stands are still loaded. With EGLL in
    // front and EHAM loaded, the stand name belongs to EHAM and must not be stored for EGLL. An
    // unchanged stand saves a file write.
    if (first.code != g_loadedParkAirport || first.stand == stand) return;
    first.stand = stand;
    gf_writeParkAirports(first);
}

}  // namespace airports
