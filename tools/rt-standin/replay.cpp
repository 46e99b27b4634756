/*
 * Turns the CSV text of a recorded day into one time-sorted track per aircraft, then picks the
 * record to show at a given moment. Each line is cut into trimmed views, checked field by field
 * and either added to its track or counted as rejected with a reason. The lookup relies on the
 * sorting that parsing does last, and the record it finds can then be converted into the
 * scenario's state and aircraft types. Nothing here keeps state between calls.
 */
#include "replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace standin {

namespace {

constexpr std::size_t kFields = 11;
constexpr std::size_t kMaxCallsign = 8;
constexpr std::size_t kMaxType = 4;

// The result is a view into the caller's text, so that text must outlive it. Dropping '\r' at the
// end lets files with CRLF line ends read like the others.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    // Stops at kFields + 1 entries: a line of 40 fields yields 12, enough for readRecord to say
    // "more" without splitting the rest.
    while (fields.size() <= kFields) {
        const auto comma = line.find(',');
        fields.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return fields;
}

// A finite number within the range, read without the locale.
bool number(std::string_view text, double low, double high, double& out) {
    // from_chars takes no leading '+', so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses trailing text such as "12kt"; isfinite is there because from_chars
    // also reads "inf" and "nan".
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out) && out >= low && out <= high;
}

// Brings each spelling of an address to one key, so an aircraft's records meet in one track:
// "0x4CA7B3" becomes "4ca7b3", "a1" becomes "0000a1". Zero is refused.
bool hexAddress(std::string_view text, std::string& out) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 6) return false;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return false;
    out = fmt::format("{:06x}", value);
    return true;
}

// Letters, digits and '-'; a callsign may hold spaces between them too, as a ground vehicle's
// "TOW 12" does (the field comes trimmed, so never at its ends).
bool identifier(std::string_view text, std::size_t maxLength, bool spaces, std::string& out) {
    // An empty text passes this and the loop, which is how callsign and type may be left empty.
    if (text.size() > maxLength) return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              (spaces && c == ' ')))
            return false;
    out.assign(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return true;
}

bool flag(std::string_view text, bool& out) {
    // The comma operator stores the value and then returns true, meaning "readable", whatever the
    // flag's value is.
    if (text == "1" || text == "true" || text == "TRUE" || text == "True") return out = true, true;
    if (text == "0" || text == "false" || text == "FALSE" || text == "False") return out = false, true;
    return false;
}

// The record of a line, or the reason it does not read.
std::string readRecord(std::string_view line, ReplayRecord& r) {
    const std::vector<std::string_view> f = fieldsOf(line);
    if (f.size() != kFields) return fmt::format("{} fields where {} are needed", f.size() > kFields ? "more" : std::to_string(f.size()), kFields);
    if (!number(f[0], 0.0, 1e11, r.time_s)) return "time is no number of seconds since 1970";
    if (!hexAddress(f[1], r.hexId)) return "hex is no transponder address";
    if (!identifier(f[2], kMaxCallsign, true, r.callsign)) return "callsign is not up to 8 letters, digits and spaces";
    if (!identifier(f[3], kMaxType, false, r.type)) return "type is not up to 4 letters and digits";
    if (!number(f[4], -90.0, 90.0, r.lat_deg)) return "latitude is not within ±90°";
    if (!number(f[5], -180.0, 180.0, r.lon_deg)) return "longitude is not within ±180°";
    if (!number(f[6], -2000.0, 100000.0, r.alt_ft)) return "altitude is not within -2,000 and 100,000 ft";
    if (!number(f[7], 0.0, 2000.0, r.groundSpeed_kt)) return "ground speed is not within 0 and 2,000 kt";
    if (!number(f[8], 0.0, 360.0, r.track_deg)) return "track is not within 0° and 360°";
    if (!number(f[9], -30000.0, 30000.0, r.verticalRate_fpm)) return "vertical rate is not within ±30,000 ft/min";
    if (!flag(f[10], r.onGround)) return "on ground is not 1, 0, true or false";
    return {};
}

bool isHeader(std::string_view line) {
    line = trimmed(line);
    return line.size() >= 4 && (line.substr(0, 4) == "time" || line.substr(0, 4) == "Time" || line.substr(0, 4) == "TIME");
}

}  // namespace

std::string gf_replayLine(const ReplayRecord& r) {
    // The field order must match the indexes in readRecord. Rounding can reach a limit but still
    // reads back: a track of 359.996 is written as 360.00, which the inclusive range accepts.
    return fmt::format("{:.3f},{},{},{},{:.7f},{:.7f},{:.0f},{:.2f},{:.2f},{:.0f},{}", r.time_s, r.hexId, r.callsign, r.type,
                       r.lat_deg, r.lon_deg, r.alt_ft, r.groundSpeed_kt, r.track_deg, r.verticalRate_fpm,
                       r.onGround ? 1 : 0);
}

ReplayDay gf_parseReplay(std::string_view text) {
    ReplayDay day;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without '\n' empties the text here, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before any skipping, so reported numbers match the lines of the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#' || (lineNumber == 1 && isHeader(line))) continue;
        ReplayRecord record;
        const std::string reason = readRecord(line, record);
        if (!reason.empty()) {
            if (day.rejected++ == 0) day.firstRejection = fmt::format("line {}: {}", lineNumber, reason);
            continue;
        }
        // The first kept record sets both bounds, since the initial 0.0 would otherwise win every
        // min; records must therefore be incremented after them.
        day.firstTime_s = day.records == 0 ? record.time_s : std::min(day.firstTime_s, record.time_s);
        day.lastTime_s = day.records == 0 ? record.time_s : std::max(day.lastTime_s, record.time_s);
        ++day.records;
        day.tracks[record.hexId].push_back(std::move(record));
    }
    // The stable sort keeps file order among equal times, so of two records with the same time the
    // lookup returns the later line.
    for (auto& [hex, track] : day.tracks)
        std::stable_sort(track.begin(), track.end(),
                         [](const ReplayRecord& a, const ReplayRecord& b) { return a.time_s < b.time_s; });
    return day;
}

ReplayDay gf_loadReplay(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the replay " + path);
    std::ostringstream text;
    text << file.rdbuf();
    // The temporary string lives until the parse returns, and the records hold their own copies.
    return gf_parseReplay(text.str());
}

// The track must be sorted by time. The pointer refers into it, so it holds only while the vector
// is unchanged.
const ReplayRecord* gf_replayRecordAt(const std::vector<ReplayRecord>& track, double dayTime_s) {
    // Rounds down to the grid: 1003.7 becomes 1002, so a record of 1003 stays hidden until 1004.
    const double step_s = std::floor(dayTime_s / kReplayCadence_s) * kReplayCadence_s;
    const auto after = std::upper_bound(track.begin(), track.end(), step_s,
                                        [](double t, const ReplayRecord& r) { return t < r.time_s; });
    if (after == track.begin()) return nullptr;
    const ReplayRecord& latest = *(after - 1);
    // Age is measured from the step, and exactly 20 s still counts as present: a last record of
    // 1000 is shown until just before 1022.
    return step_s - latest.time_s > kReplayGone_s ? nullptr : &latest;
}

AircraftState gf_replayState(const ReplayRecord& record) {
    AircraftState state;
    state.lat_deg = record.lat_deg;
    state.lon_deg = record.lon_deg;
    state.alt_ft = record.onGround ? 0.0 : record.alt_ft;
    // Copied after the ground rule is applied, so it is zero on the ground too.
    state.pressureAlt_ft = state.alt_ft;
    state.groundSpeed_kt = record.groundSpeed_kt;
    state.track_deg = record.track_deg;
    state.verticalRate_fpm = record.onGround ? 0.0 : record.verticalRate_fpm;
    state.onGround = record.onGround;
    return state;
}

ScenarioAircraft gf_replayAircraft(const ReplayRecord& record) {
    ScenarioAircraft aircraft;
    aircraft.hexId = record.hexId;
    aircraft.callsign = record.callsign;
    aircraft.type = record.type;
    return aircraft;
}

}  // namespace standin
