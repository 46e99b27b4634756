#pragma once
// The park airports: the airports at which stands may be filled with static parked aircraft.
// The user names them in airports/my_park_airports.txt, one a line, each with an optional
// reserved stand (the stand the user parks at):
//   EHAM,D7
//   EGLL
// and every airport with a parking file in airports/my_thirdparty is one too. The list is
// kept nearest to the user aircraft first. Several threads use it (start-up, traffic tick,
// simulator link, exit): every access goes through the functions here, under one lock that
// also covers the writing of the file.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/geo.h"

namespace airports {

struct ParkAirportEntry {
    std::string code;
    std::string stand;  // reserved stand, "" for none
    double latitude = 0.0;   // degrees, from the airport list
    double longitude = 0.0;
    double distance_nm = 0.0;  // from the user aircraft at the last sort
    bool operator==(const ParkAirportEntry&) const = default;
};

// Guarded by gf_parkAirportsMutex(); use the functions below.
extern std::list<ParkAirportEntry> g_parkAirports;
std::recursive_mutex& gf_parkAirportsMutex();

void gf_clearParkAirports();

// Rebuilds the list from my_park_airports.txt and the my_thirdparty folder, sorted nearest
// first from the user aircraft; sets the window's park-airport mark. True when every line
// named a known airport and stand. Folder walk errors are thrown (filesystem_error).
bool gf_readParkAirports(bool force);

// Re-sorts the list nearest first when the user aircraft moved since the last sort (or
// force); true when it sorted.
bool gf_sortParkAirports(const core::Position& user, bool force);

// A copy of the list, nearest first.
std::list<ParkAirportEntry> gf_parkAirportsSnapshot();
// The first (nearest) entry, nullopt for an empty list.
std::optional<ParkAirportEntry> gf_firstParkAirportEntry();
// Position of the first park airport, nullopt without one.
std::optional<core::Position> gf_firstParkAirport();

// Whether the list holds the code (exact comparison).
bool lf_isParkAirport(std::string_view code);

// Writes the entry into my_park_airports.txt: replaces the stand of its airport's line or
// adds a line; the file comes out sorted without repeated lines. False when it could not be
// written (logged).
bool gf_writeParkAirports(const ParkAirportEntry& entry);
// The same for the first entry of the list; false for an empty list.
bool gf_writeParkAirports();

// The user parked at a stand: when the first park airport is the airport whose stands are
// loaded and its reserved stand differs, it becomes the stand and the file is written.
// Any thread.
void gf_storeUserStand(const std::string& stand);

// The airport whose stands are loaded ("" for none), for the threads that may not read the
// park-airport state itself.
void gf_setLoadedParkAirport(const std::string& code);
std::string gf_loadedParkAirport();

// LATERAL_RANGE as the start-up left it (nm): the learned parking data and the window's
// automatic-range switch come back to it.
extern std::atomic<std::int32_t> g_savedLateralRange;

namespace detail {
// "EHAM,D7" -> {"EHAM", "D7"}; one line of my_park_airports.txt into the list.
void parseParkAirportLine(const std::string& line, bool& allValid);
// The last sort position, forgotten (the next read sorts again).
void forgetSortPosition();
}  // namespace detail

}  // namespace airports
