#pragma once
// When the park airport changes and when its static parking is calculated: every 16
// simulator seconds the parking tick looks at the user aircraft. On the ground near an
// airport with a parking file, or in the air with the nearest park airport in range, that
// airport becomes the park airport, its stands are loaded and a calculation runs; out of
// range the park airport is flushed and ended. With g_trafficMutex held (lf_) or taking it (gf_).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/geo.h"

namespace traffic {

// One park airport of the user's list, with its distance to the user.
struct ParkAirportEntry {
    std::string code;
    std::string reservedStand;
    core::Position position;
    double distance_nm = 0.0;
};
// The user's park airports, nearest first.
extern std::vector<ParkAirportEntry> g_parkAirportList;

// Where the parking tick gets its files: the parking file lookup, the loading of the park
// airport's stands into g_stands ("" when loaded, else the text to show), and the user's
// park-airport list (read again from its file, or as it is; one entry written back).
// Replaceable for tests.
struct ParkingSources {
    std::function<bool(const std::string& code)> parkingFileExists;
    std::function<std::string(const std::string& code)> loadStands;
    std::function<std::optional<std::vector<ParkAirportEntry>>()> readParkAirports;  // nullopt: failed
    std::function<void(const ParkAirportEntry&)> writeParkAirport;
    std::function<std::vector<ParkAirportEntry>()> parkAirports;
};
// An empty member keeps the default (no parking file anywhere).
void gf_setParkingSources(ParkingSources sources);
ParkingSources& gf_parkingSources();

void lf_parkingTick(bool starting);
// At every traffic tick: once the static parking has handed its last aircraft to the simulator,
// the window's "Airport static parking active:" ends and the parking controls come back at once,
// not at the next parking tick up to 16 s later (after an outage's redo the line stayed red 13 s
// past the last placement). Nothing while a calculation or an adjustment is still to come.
void lf_endStaticParkingOnceHandedOver();
// Each entry's distance to the user; nearest first.
void lf_sortParkAirports(const core::Position& user);
void lf_checkUserOnGround(const core::Position& user, bool starting);
void lf_checkParkAirportInSight(const core::Position& user);
// Loads the park airport's stands; "" when done, else the text to show.
std::string lf_refreshParkAirportList();
// Sets the re-read flag, disables the controls and asks the feed to collect the live ids.
void lf_requestCalculation(bool withStatus);
// The park airport's parked aircraft go, its live aircraft at stands too, then it ends.
void lf_flushParkAirport();
void lf_endParkAirport();
// The airport becomes the park airport.
void lf_makeParkAirport(const std::string& code);

// The parked counter (and, with show, the average time parked); the count.
std::size_t lf_updateParkedCounter(bool show);
std::size_t gf_updateParkedCounter(bool show);

}  // namespace traffic
