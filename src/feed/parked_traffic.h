#pragma once
// The aircraft the traffic service reports as parked around the park airport, for the static
// parking. One member of the answer's "data" per aircraft, keyed by its address:
//
//   "484f6d": [52.30812, 4.76247, "D7", "B738", "PH-BXA", 1717160000.0, "KLM1234"]
//   latitude, longitude, stand, type, registration, time seen (s), callsign
//
// The request may take seconds: callers run it off the traffic tick.
#include <cstdint>
#include <ctime>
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
    std::int64_t seen_s = 0;  // when the aircraft was seen, seconds since 1970
    std::int32_t age = 0;     // after the ageing: half hours since it was seen (0 to 47)
    std::string stand;        // the stand's id text as the service gives it: "EGLL_544L"
};

// What the parser reads of the program.
struct ParkedFilter {
    std::string airportCode;    // the park airport, whose code the service puts before its stands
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

// The stand part of the service's stand text: "544L" of "EGLL_544L" at EGLL; the text as it
// is when it does not begin with the airport's code and "_".
std::string_view lf_standOfAirport(std::string_view serviceStand, std::string_view airportCode);

// Ageing (half hours from the time seen to now, counted on the whole time stamp), the MAX_FIT
// filter (unless parked traffic only), youngest first, then one record per stand text and per
// non-empty callsign. Ages end within 0 to 47: a time after now is 0, one more than a day
// before is 47.
void lf_ageParkedRecords(std::vector<ParkedTrafficRecord>& records, std::time_t now_s, std::int32_t maxFit,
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
    bool ok = false;  // false: no parked traffic (the service refused or was not reached; logged)
    std::vector<ParkedTrafficRecord> records;
    // The request did not reach the service (no connection, an answer that broke off or was an
    // error page): not "no aircraft parked", only "not known now".
    bool unreached = false;
};

// The request and the processing of its answer. Any thread: it uses the session of the
// traffic client and nothing else of it. Status 400 throws nwk::SysErrorException 400.
ParkedFetchResult gf_fetchParkedTraffic(const ParkedFetchRequest& request);

}  // namespace feed
