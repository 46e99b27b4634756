#pragma once
// Who holds each stand of the park airport at the end of a demo run, from the simulated
// simulator's object report: an aircraft belongs to the stand nearest to where it was last,
// within the stand's radius; it holds that stand when it was still in the simulator at the end
// of the run (the exit removes them all at once) and stood still there. A live arrival still
// creeping onto the stand when the run ended, or stopped on it before the program parked it there,
// holds it too (the stand is its own: "arriving"), though the window counts it among the parked
// live aircraft only once the program has parked it (Log.txt: "arrived at stand"). A live
// departure that happened to pass a static parked aircraft's stand when the run ended holds
// nothing: the parked aircraft holds the stand. A static parked aircraft (tail number ending in
// "*") made place for an arrival when Log.txt says so ("E11 : EZY1155* makes place for
// KLM1366 ...") or when it left a stand that a live aircraft holds at the end; one that left
// before the end for no arrival was removed for another reason (the stand limit, say: Log.txt
// names the rule), and the map tells when.
//
// The counts are those of the window's parking band: the stands, the stands held by static
// parked aircraft ("parked static") and those held by live aircraft ("parked live").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace parkmap {

inline constexpr double kMetresPerDegree = 111120.0;

// A static parked aircraft that left its stand for a live arrival: its tail number, the
// arrival's callsign and when it left (seconds into the run).
struct MadePlace {
    std::string tail;
    std::string arrival;
    double at_s = 0.0;
    bool operator==(const MadePlace&) const = default;
};

// Log.txt's "E11     : EZY1155*  makes place for KLM1366 KLM E190 14:07:14": the stand, the
// parked aircraft and the arrival.
struct MadePlaceLine {
    std::string stand;
    std::string tail;
    std::string arrival;
};

struct Stand {
    std::string id;
    double lat = 0.0;
    double lon = 0.0;
    double radius_m = 0.0;
    // Arriving: a live arrival creeps onto it as the run ends (it holds it, not yet parked).
    enum Use { Free, Live, Parked, Arriving } use = Free;
    bool madePlace = false;  // a static parked aircraft left it for a live arrival
    std::string holder;                   // the tail number of the aircraft that holds it
    std::vector<MadePlace> madePlaceBy;   // the static parked aircraft that left it for an arrival
    // The static parked aircraft that left it before the end for no arrival here: tail, time (s).
    std::vector<std::pair<std::string, double>> removedTails;
};

struct Aircraft {
    std::string tail;
    double lat = 0.0;
    double lon = 0.0;
    double removedAt_s = std::numeric_limits<double>::infinity();  // still there: never
    bool standing = true;  // stood still at the end of its track (static parked aircraft always)
    bool creeping = false;  // moved at a creep over the end of its track (an arrival onto its stand)
    bool madePlace = false;
    bool removedEarly = false;  // a static parked aircraft that left before the end, for no arrival at its stand
    unsigned long objectId = 0;
    bool parked() const { return !tail.empty() && tail.back() == '*'; }
};

struct StandCounts {
    int parked = 0;
    int live = 0;
    int madePlace = 0;
    int arriving = 0;  // held by a live arrival still creeping onto it: not yet "parked live"
};

// "  12 KLM1234* created at 52.3081,4.7624 ... last at 52.3081,4.7624 ... removed at 95.2 s: title"
inline std::optional<Aircraft> gf_parseObjectLine(const std::string& line) {
    unsigned long id = 0;
    char tail[64] = {};
    double lat0, lon0, alt0, lat, lon;
    if (std::sscanf(line.c_str(), "%lu %63s created at %lf,%lf %lf ft, last at %lf,%lf", &id, tail, &lat0, &lon0,
                    &alt0, &lat, &lon) != 7)
        return std::nullopt;
    Aircraft a{tail, lat, lon};
    a.objectId = id;
    const std::string removed = " nm, removed at ";
    if (const auto at = line.find(removed); at != std::string::npos)
        a.removedAt_s = std::atof(line.c_str() + at + removed.size());
    return a;
}

// Log.txt's "E10     : TRA5312  arrived at stand 16:04:55": the program put the arrival on its
// stand, and the window counts it among the parked live aircraft from then on.
struct ArrivedLine {
    std::string stand;
    std::string callsign;
};

inline std::optional<ArrivedLine> gf_parseArrivedLine(const std::string& line) {
    const std::string says = " arrived at stand";
    const auto at = line.find(says);
    const auto colon = line.find(':');
    if (at == std::string::npos || colon == std::string::npos || colon > at) return std::nullopt;
    ArrivedLine arrived;
    std::istringstream stand(line.substr(0, colon));
    std::istringstream callsign(line.substr(colon + 1, at - colon - 1));
    std::string more;
    if (!(stand >> arrived.stand) || !(callsign >> arrived.callsign) || (callsign >> more)) return std::nullopt;
    return arrived;
}

// A "makes place for" line of Log.txt; a queued parked aircraft (never created) made no place
// in the simulator, and any other line is none.
inline std::optional<MadePlaceLine> gf_parseMadePlaceLine(const std::string& line) {
    const std::string says = " makes place for ";
    const auto at = line.find(says);
    const auto colon = line.find(':');
    if (at == std::string::npos || colon == std::string::npos || colon > at) return std::nullopt;
    MadePlaceLine made;
    std::istringstream stand(line.substr(0, colon));
    std::istringstream parked(line.substr(colon + 1, at - colon - 1));
    std::string queued;
    if (!(stand >> made.stand) || !(parked >> made.tail) || (parked >> queued)) return std::nullopt;
    std::istringstream rest(line.substr(at + says.size()));
    const std::string sameAircraft = "the same live version ";
    if (line.compare(at + says.size(), sameAircraft.size(), sameAircraft) == 0)
        rest.str(line.substr(at + says.size() + sameAircraft.size()));
    if (!(rest >> made.arrival)) return std::nullopt;
    return made;
}

inline double gf_metresBetween(double lat1, double lon1, double lat2, double lon2) {
    const double x = (lon2 - lon1) * std::cos(lat1 * 3.141592653589793 / 180.0) * kMetresPerDegree;
    const double y = (lat2 - lat1) * kMetresPerDegree;
    return std::hypot(x, y);
}

// Whether an aircraft stood at the end of its track (times in seconds, positions lat, lon): it
// moved less than a metre over its last second. An arrival that has just stopped on its stand
// when the run ends holds it, as the window counts it; one still creeping toward it, or a taxi
// passing a stand, does not. A track of one sample or none stood still.
inline bool gf_stoodStillAtTheEnd(const std::vector<double>& times_s,
                                  const std::vector<std::pair<double, double>>& points) {
    constexpr double kStill_m = 1.0, kLastSeconds_s = 1.0;
    if (points.empty()) return true;
    const auto [lat, lon] = points.back();
    for (std::size_t i = points.size(); i-- > 0 && times_s[i] >= times_s.back() - kLastSeconds_s;)
        if (gf_metresBetween(lat, lon, points[i].first, points[i].second) > kStill_m) return false;
    return true;
}

// Whether an aircraft crept at the end of its track: it moved, but less than 3 m over its last
// second (under 6 kt). An arrival creeping onto its stand when the run ends, as the program
// brings it the last metres at a walking pace, holds the stand; a taxi passing a stand goes
// at 10 kt or more. A track of one sample or none did not creep.
inline bool gf_creptAtTheEnd(const std::vector<double>& times_s, const std::vector<std::pair<double, double>>& points) {
    constexpr double kCreep_m = 3.0, kLastSeconds_s = 1.0;
    if (points.size() < 2 || gf_stoodStillAtTheEnd(times_s, points)) return false;
    const auto [lat, lon] = points.back();
    for (std::size_t i = points.size(); i-- > 0 && times_s[i] >= times_s.back() - kLastSeconds_s;)
        if (gf_metresBetween(lat, lon, points[i].first, points[i].second) > kCreep_m) return false;
    return true;
}

// The run's end: the last removal (the exit's), or never when something is still there.
inline double gf_runEnd_s(const std::vector<Aircraft>& aircraft) {
    double end_s = 0.0;
    for (const Aircraft& a : aircraft) end_s = std::max(end_s, a.removedAt_s);
    return end_s;
}

// Removed by the exit (within a second of the last removal) or never: there at the end.
inline bool gf_thereAtTheEnd(const Aircraft& a, double end_s) {
    constexpr double kExitRemovals_s = 1.0;
    return std::isinf(a.removedAt_s) || a.removedAt_s >= end_s - kExitRemovals_s;
}

namespace detail {

// Whether a live aircraft standing on a stand is parked there, as the window counts it: it stands
// on the stand's centre (where the program creates one seen there first), or Log.txt says it
// arrived at that stand (an arrival that stops along the stand's line short of or beside the
// centre). An arrival that pauses on the stand on its way in holds it but is not yet parked.
inline bool lf_parkedLive(const Stand& s, const Aircraft& a, const std::vector<ArrivedLine>& arrivedLines) {
    constexpr double kOnCentre_m = 1.0;
    return gf_metresBetween(s.lat, s.lon, a.lat, a.lon) <= kOnCentre_m ||
           std::any_of(arrivedLines.begin(), arrivedLines.end(),
                       [&](const ArrivedLine& line) { return line.stand == s.id && line.callsign == a.tail; });
}

// The aircraft that holds the stand at the end: of those there at the end, the nearest that
// stood still; else the nearest live one creeping onto it (an arrival not yet parked).
inline const Aircraft* lf_holderOf(const Stand& s, const std::vector<Aircraft*>& atStand, double end_s) {
    const Aircraft* holder = nullptr;
    double holder_m = std::numeric_limits<double>::infinity();
    for (const bool standing : {true, false}) {
        for (const Aircraft* a : atStand) {
            if (!gf_thereAtTheEnd(*a, end_s) || (standing ? !a->standing : a->parked() || !a->creeping)) continue;
            const double d = gf_metresBetween(s.lat, s.lon, a->lat, a->lon);
            if (d < holder_m) holder = a, holder_m = d;
        }
        if (holder != nullptr) return holder;
    }
    return nullptr;
}

// The arrival a static parked aircraft made place for, by Log.txt's line for its stand; empty
// when it names none.
inline std::string lf_arrivalLogged(const std::vector<MadePlaceLine>& lines, const Stand& s, const Aircraft& a) {
    for (const MadePlaceLine& line : lines)
        if (line.stand == s.id && line.tail == a.tail) return line.arrival;
    return {};
}

}  // namespace detail

// Sets each stand's use and the made-place marks of stands and aircraft; madePlaceLines and
// arrivedLines: the "makes place for" and "arrived at stand" lines of the run's Log.txt.
inline StandCounts gf_assignStandUse(std::vector<Stand>& stands, std::vector<Aircraft>& aircraft,
                                     const std::vector<MadePlaceLine>& madePlaceLines = {},
                                     const std::vector<ArrivedLine>& arrivedLines = {}) {
    StandCounts counts;
    const double end_s = gf_runEnd_s(aircraft);
    // Each aircraft belongs to the nearest stand whose circle holds its last position.
    std::vector<std::vector<Aircraft*>> at(stands.size());
    for (Aircraft& a : aircraft) {
        std::size_t nearest = stands.size();
        double nearest_m = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < stands.size(); ++i) {
            const double d = gf_metresBetween(stands[i].lat, stands[i].lon, a.lat, a.lon);
            if (d <= std::max(stands[i].radius_m, 5.0) && d < nearest_m) nearest = i, nearest_m = d;
        }
        if (nearest < stands.size()) at[nearest].push_back(&a);
    }
    for (std::size_t i = 0; i < stands.size(); ++i) {
        Stand& s = stands[i];
        if (const Aircraft* holder = detail::lf_holderOf(s, at[i], end_s)) {
            s.use = holder->parked()                                                  ? Stand::Parked
                    : holder->standing && detail::lf_parkedLive(s, *holder, arrivedLines) ? Stand::Live
                                                                                   : Stand::Arriving;
            s.holder = holder->tail;
        }
        for (Aircraft* a : at[i]) {
            if (!a->parked() || gf_thereAtTheEnd(*a, end_s)) continue;
            std::string arrival = detail::lf_arrivalLogged(madePlaceLines, s, *a);
            if (arrival.empty() && (s.use == Stand::Live || s.use == Stand::Arriving)) arrival = s.holder;
            if (!arrival.empty()) {
                a->madePlace = s.madePlace = true;
                s.madePlaceBy.push_back({a->tail, arrival, a->removedAt_s});
            } else {
                a->removedEarly = true;
                s.removedTails.emplace_back(a->tail, a->removedAt_s);
            }
        }
        counts.parked += s.use == Stand::Parked;
        counts.live += s.use == Stand::Live;
        counts.arriving += s.use == Stand::Arriving;
        counts.madePlace += s.madePlace;
    }
    return counts;
}

// The label's line of a static parked aircraft that made place: "EZY1155* made place for
// KLM1366 at 168 s".
inline std::string gf_madePlaceText(const MadePlace& m) {
    char at[32];
    std::snprintf(at, sizeof at, "%.0f", m.at_s);
    return m.tail + " made place for " + m.arrival + " at " + at + " s";
}

}  // namespace parkmap
