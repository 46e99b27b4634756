#pragma once
// A recorded day of traffic, replayed as live traffic: plain CSV, one record a line, oldest
// first or not, any number of aircraft:
//
//   time,hex,callsign,type,lat,lon,altitude,ground_speed,track,vertical_rate,on_ground
//   1700000000,4ca7b3,RYR12AB,B738,52.30860,4.76390,-11,0,240,0,1
//   1700000002.0,4ca7b3,RYR12AB,B738,52.30790,4.76150,-11,12,240,0,1
//
// time: seconds since 1970 UTC; hex: the 24-bit transponder address (up to 6 hex digits);
// callsign (up to 8 letters, digits, '-' and spaces within, as "TOW 12") and type (ICAO type
// designator) may be empty; lat, lon: degrees; altitude: feet as
// the transponder reports it (pressure altitude); ground speed: knots; track: degrees true;
// vertical rate: feet per minute; on ground: 1 or 0 (true or false). A first line naming the
// columns, empty lines and lines starting with '#' are skipped; a line that does not read is
// rejected and counted, the others are kept.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

namespace standin {

struct ReplayRecord {
    double time_s = 0.0;
    std::string hexId;  // six lower-case hex digits
    std::string callsign;
    std::string type;
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double alt_ft = 0.0;
    double groundSpeed_kt = 0.0;
    double track_deg = 0.0;
    double verticalRate_fpm = 0.0;
    bool onGround = false;
};

struct ReplayDay {
    std::map<std::string, std::vector<ReplayRecord>> tracks;  // by hex id, oldest first
    double firstTime_s = 0.0;
    double lastTime_s = 0.0;
    std::size_t records = 0;
    std::size_t rejected = 0;
    std::string firstRejection;  // "line 7: ..." of the first rejected line
};

// The first line of a replay file, naming its columns.
inline constexpr std::string_view kReplayHeader =
    "time,hex,callsign,type,lat,lon,altitude,ground_speed,track,vertical_rate,on_ground";

// The record as a line of a replay file (no line end), as gf_parseReplay reads it back: time to
// the millisecond, position to the centimetre, speeds and track to a hundredth, altitude and
// vertical rate to the foot.
std::string gf_replayLine(const ReplayRecord& record);

// Reads the text of a replay file. Never throws for its content.
ReplayDay gf_parseReplay(std::string_view text);
// Reads a replay file; throws std::runtime_error when it cannot be read.
ReplayDay gf_loadReplay(const std::string& path);

// The service gives one record every 2 s: the snapshot's time is taken to this grid.
inline constexpr double kReplayCadence_s = 2.0;
// An aircraft whose last record is older than this is no longer listed (out of coverage).
inline constexpr double kReplayGone_s = 20.0;

// The record of an aircraft the service shows at a time of the recorded day: its latest at
// the last step of the cadence; nullptr when it has none yet or it is gone.
const ReplayRecord* gf_replayRecordAt(const std::vector<ReplayRecord>& track, double dayTime_s);

// The record as the service's live-traffic state (on the ground: no altitude, as the service
// gives it).
AircraftState gf_replayState(const ReplayRecord& record);
ScenarioAircraft gf_replayAircraft(const ReplayRecord& record);

}  // namespace standin
