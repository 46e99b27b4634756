#pragma once
// The aircraft the traffic service reports as parked around the park airport, for the static
// parking. One member of the answer's "data" per aircraft, keyed by its address:
//
//   "484f6d": [52.30812, 4.76247, "D7", "B738", "PH-BXA", 1717160000.0, "KLM1234"]
//   latitude, longitude, stand, type, registration, time seen (s), callsign
//
// The request may take seconds: callers run it off the traffic tick.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/geo.h"
#include "core/traffic_record.h"

namespace feed {

struct ParkedTrafficRecord : core::TrafficRecord {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    std::uint32_t hexId = 0;
    std::int32_t age = 0;  // parsed: the half-hour slot seen; fetched: half hours since then (0 to 47)
    std::string stand;     // the stand's id text as the service gives it
};

// What the parser reads of the program.
struct ParkedFilter {
    std::string reservedStand;  // the user's reserved stand; empty: none
    std::string userStand;      // the stand the user aircraft stands on; empty: none
    bool lightAircraft = false;
    bool highPerfAircraft = false;
    bool helicopters = false;
};

// One member: the record when it passes, else nullopt. Throws nwk::SysErrorException 744 for
// a bad position and a standard exception for a value that is not an array or a time that
// is not a number.
std::optional<ParkedTrafficRecord> processParkedLine(std::string_view key, const nlohmann::json& value,
                                                     const ParkedFilter& filter);

// Element 4 as registration: empty for "null", a non-text or more than 12 characters.
std::string lf_isNullText(const nlohmann::json& value);

// Ageing (slot seen -> half hours ago, over midnight), the MAX_FIT filter (unless parked
// traffic only), youngest first, then one record per stand text and per non-empty callsign.
void lf_ageParkedRecords(std::vector<ParkedTrafficRecord>& records, std::int32_t nowSlot, std::int32_t maxFit,
                         bool parkTrafficOnly);

// The box ±3 nm around the airport: top, bottom, left, right in degrees.
struct ParkedBox {
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
};
ParkedBox lf_parkedBox(const core::Position& airport);

struct ParkedFetchRequest {
    core::Position parkAirport;
    ParkedFilter filter;
    std::int32_t maxFit = 47;
    bool parkTrafficOnly = false;
};

struct ParkedFetchResult {
    bool ok = false;  // false: the service refused (logged); a failed transfer is ok with no records
    std::vector<ParkedTrafficRecord> records;
};

// The request and the processing of its answer. Any thread: it uses the session of the
// traffic client and nothing else of it. Status 400 throws nwk::SysErrorException 400.
ParkedFetchResult gf_fetchParkedTraffic(const ParkedFetchRequest& request);

}  // namespace feed
