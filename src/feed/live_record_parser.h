#pragma once
// processLine: one aircraft of a live-traffic answer, a JSON array read by index,
// turned into a LiveTrafficRecord or dropped by the feed's filters. A pure function:
// everything it reads from the program comes in a LiveFilter, everything it causes
// besides the record comes back in LineEffects.
//
//   ["4ca7b4",52.3312,4.6021,271.0,3250,182.0,0,"","B738","EI-DYA",1717171717.25,"EIDW","EHAM",
//    "RYR4TX",0,-750.0,0,"adsb_icao",3300,0,165.0,0,0,-2.5,0,270.9,0,0,"A3"]
//   0 address (hex)  1,2 lat,lon  3 track  4 altitude ft  5 ground speed kt  7 "F" flag
//   8 type  9 registration  10 time s  11,12 origin,destination  13 callsign
//   15 vertical rate ft/min  17 position source ("adsb_icao", or with the provider's prefix
//   "X_adsb_icao", "T_flarm")  18 altitude fallback  20 airspeed kt
//   23 bank deg  25 true heading deg  28 emitter category
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/geo.h"
#include "feed/live_traffic_record.h"

namespace feed {

struct LiveFilter {
    core::Position rangeCentre;
    double range_nm = 0.0;
    std::int32_t qnh_hPa = 1013;
    std::optional<double> parkElevation_ft;   // the park airport's elevation, when one is read
    std::optional<core::Position> parkAirport;  // set while there is a park airport
    std::string blockCallsign;                 // BLOCK_CALLSIGN; empty blocks nothing
};

// The blocked-callsign announcement: kept between records for the whole process.
struct BlockState {
    bool announcementPending = true;
    std::string lastBlocked;
};

struct LineEffects {
    std::optional<double> recordTime_s;   // read before any filter: the feed's data time
    bool reachedCollection = false;       // the record passed the filters before collection
    std::string collectCallsign;          // with reachedCollection; empty: none
    std::uint32_t collectHexId = 0;
    std::optional<std::uint32_t> blockedHexId;  // announce this aircraft as blocked
    std::string statusLine;               // a line for the status line (and the log)
};

// Returns the record when it passes every filter. Throws nwk::SysErrorException 744 for a
// bad position and 746 for a bad true heading (the caller drops those silently) and a
// standard exception for a value that is not an array.
std::optional<LiveTrafficRecord> processLine(const nlohmann::json& value, const LiveFilter& filter,
                                             BlockState& block, LineEffects& effects);

// The address of element 0: hexadecimal text into an unsigned 32-bit value; 0 for text
// that is not hexadecimal or too long.
std::uint32_t lf_parseHexId(const std::string& text);

// Airspeed assumed by altitude band when the service gives none.
double lf_defaultAirspeed_kt(double alt_ft);

}  // namespace feed
