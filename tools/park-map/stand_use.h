#pragma once
// Who holds each stand of the park airport at the end of a demo run, from the simulated
// simulator's object report: an aircraft belongs to the stand nearest to where it was last,
// within the stand's radius; it holds that stand when it was still in the simulator at the end
// of the run (the exit removes them all at once; what comes after is not of the run, see
// gf_runEnd) and stood still there. A live arrival that the program parked on its stand
// (Log.txt: "arrived at stand") and that stands still outside every stand's circle holds that
// stand, and the map tells how far from its centre it stands. A live arrival still creeping onto
// the stand when the run ended, or stopped on it before the program parked it there, holds it
// too (the stand is its own: "arriving"), though the window counts it among the parked live
// aircraft only once the program has parked it (Log.txt: "arrived at stand"). A live departure
// that happened to pass a static parked aircraft's stand when the run ended holds nothing: the
// parked aircraft holds the stand. A static parked aircraft (tail number ending in "*") made
// place for an arrival when Log.txt says so ("E11 : EZY1155* makes place for KLM1366 ...") or
// when it left a stand that a live aircraft holds at the end; one that left before the end for
// no arrival was removed for another reason (the stand limit, say: Log.txt names the rule), and
// the map tells when.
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
    double holderFromCentre_m = 0.0;      // where the holder stands at the end
    std::vector<MadePlace> madePlaceBy;   // the static parked aircraft that left it for an arrival
    // The static parked aircraft that left it before the end for no arrival here: tail, time (s).
    std::vector<std::pair<std::string, double>> removedTails;
};

struct Aircraft {
    std::string tail;
    double lat = 0.0;
    double lon = 0.0;
    double removedAt_s = std::numeric_limits<double>::infinity();  // still there: never
    // Where the simulator created it (the object report's "created at"); unknown: NaN.
    double createdLat = std::numeric_limits<double>::quiet_NaN();
    double createdLon = std::numeric_limits<double>::quiet_NaN();
    bool standing = true;  // stood still at the end of its track (static parked aircraft always)
    bool creeping = false;  // moved at a creep over the end of its track (an arrival onto its stand)
    bool madePlace = false;
    bool removedEarly = false;  // a static parked aircraft that left before the end, for no arrival at its stand
    bool cameAfterTheEnd = false;  // created during the exit, after its removals: not of the run's airport
    unsigned long objectId = 0;
    bool parked() const { return !tail.empty() && tail.back() == '*'; }
};

struct StandCounts {
    int parked = 0;
    int live = 0;
    int madePlace = 0;
    int arriving = 0;  // held by a live arrival still creeping onto it: not yet "parked live"
    // Held by a live arrival the program parked there (Log.txt) that stands outside its circle.
    int liveBeyondTheCircle = 0;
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
    a.createdLat = lat0;
    a.createdLon = lon0;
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

namespace detail {

// A stand's line of Log.txt, "E11     : EZY1155*  makes place for ...": the stand and the one
// aircraft named before what the line says, and where the rest of the line begins; none when the
// line does not say it, or names no aircraft or more than one word there (a queued one).
struct StandLine {
    std::string stand;
    std::string aircraft;
    std::size_t rest = 0;
};

inline std::optional<StandLine> lf_standLine(const std::string& line, const std::string& says) {
    const auto at = line.find(says);
    const auto colon = line.find(':');
    if (at == std::string::npos || colon == std::string::npos || colon > at) return std::nullopt;
    StandLine read;
    std::istringstream stand(line.substr(0, colon));
    std::istringstream aircraft(line.substr(colon + 1, at - colon - 1));
    std::string more;
    if (!(stand >> read.stand) || !(aircraft >> read.aircraft) || (aircraft >> more)) return std::nullopt;
    read.rest = at + says.size();
    return read;
}

}  // namespace detail

inline std::optional<ArrivedLine> gf_parseArrivedLine(const std::string& line) {
    const auto read = detail::lf_standLine(line, " arrived at stand");
    if (!read) return std::nullopt;
    return ArrivedLine{read->stand, read->aircraft};
}

// A "makes place for" line of Log.txt; a queued parked aircraft (never created) made no place
// in the simulator, and any other line is none.
inline std::optional<MadePlaceLine> gf_parseMadePlaceLine(const std::string& line) {
    const auto read = detail::lf_standLine(line, " makes place for ");
    if (!read) return std::nullopt;
    MadePlaceLine made{read->stand, read->aircraft, {}};
    std::istringstream rest(line.substr(read->rest));
    const std::string sameAircraft = "the same live version ";
    if (line.compare(read->rest, sameAircraft.size(), sameAircraft) == 0)
        rest.str(line.substr(read->rest + sameAircraft.size()));
    if (!(rest >> made.arrival)) return std::nullopt;
    return made;
}

// Log.txt's "E11     : TRA5312  push back 21:59:30" or "... pull out ...": the aircraft left the
// stand; none for any other line.
struct LeftStandLine {
    std::string stand;
    std::string callsign;
};

inline std::optional<LeftStandLine> gf_parseLeftStandLine(const std::string& line) {
    for (const char* says : {" push back", " pull out"})
        if (const auto read = detail::lf_standLine(line, says)) return LeftStandLine{read->stand, read->aircraft};
    return std::nullopt;
}

// Log.txt's "Parking at EHAM: # stands 39, parked live 1, parked static 15": the window's parking
// band, logged as the program takes its traffic out of the simulator at its exit.
inline bool gf_isExitParkingBandLine(const std::string& line) {
    return line.starts_with("Parking at ") && line.find(": # stands ") != std::string::npos;
}

// What the map takes from the run's Log.txt.
struct RunLog {
    std::vector<MadePlaceLine> madePlace;
    std::vector<ArrivedLine> arrived;  // each arrival's last stand, when it has not left it since
    bool trafficTakenOut = false;      // the exit's parking band is logged
};

// One line of Log.txt, in the order of the file: an arrival that pushes back or pulls out of its
// stand has left it, and one towed on arrives again at another.
inline void gf_readLogLine(RunLog& log, const std::string& line) {
    if (auto made = gf_parseMadePlaceLine(line)) log.madePlace.push_back(*made);
    const auto forgetArrival = [&](const std::string& callsign) {
        std::erase_if(log.arrived, [&](const ArrivedLine& a) { return a.callsign == callsign; });
    };
    if (auto arrived = gf_parseArrivedLine(line)) {
        forgetArrival(arrived->callsign);
        log.arrived.push_back(*arrived);
    }
    if (auto left = gf_parseLeftStandLine(line)) forgetArrival(left->callsign);
    if (gf_isExitParkingBandLine(line)) log.trafficTakenOut = true;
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

// The run's end: when the aircraft there at the end were last seen.
struct RunEnd {
    double at_s = std::numeric_limits<double>::infinity();
    bool byTheExit = false;  // at_s is the instant of the exit's removals
};

// The report gives removal times to a tenth of a second.
inline constexpr double kSameInstant_s = 0.05;

// The instant at which the most aircraft were removed together, the latest of equals; none
// (infinity) when none was removed. The exit removes every aircraft the program has in the
// simulator at once; during the run they leave one at a time, and after the exit's removals
// come only those created meanwhile.
inline double gf_exitRemovalsAt_s(const std::vector<Aircraft>& aircraft) {
    double at_s = std::numeric_limits<double>::infinity();
    std::size_t most = 0;
    for (const Aircraft& a : aircraft) {
        if (std::isinf(a.removedAt_s)) continue;
        const auto sameInstant = [&](const Aircraft& b) {
            return std::fabs(b.removedAt_s - a.removedAt_s) <= kSameInstant_s;
        };
        const auto together = static_cast<std::size_t>(std::count_if(aircraft.begin(), aircraft.end(), sameInstant));
        if (together > most || (together == most && a.removedAt_s > at_s)) most = together, at_s = a.removedAt_s;
    }
    return at_s;
}

// The run's end. When Log.txt says the program took its traffic out of the simulator at its exit
// (trafficTakenOut), the instant of the exit's removals (gf_exitRemovalsAt_s); else the last
// removal, or never when something is still there.
inline RunEnd gf_runEnd(const std::vector<Aircraft>& aircraft, bool trafficTakenOut = false) {
    if (trafficTakenOut) return {gf_exitRemovalsAt_s(aircraft), true};
    double end_s = 0.0;
    for (const Aircraft& a : aircraft) end_s = std::max(end_s, a.removedAt_s);
    return {end_s, false};
}

// Whether the aircraft was there at the end. When the exit took the traffic out: those its
// removals took out; one removed later, or still there, came into the simulator during the exit,
// unknown to the program and to its window. After an outage the service's aircraft come back in a burst, and one
// whose creation was on its way when the exit began is removed only once the simulator reports it,
// seconds later, or never: taken for the end, its removal made every aircraft the exit removed
// "removed at 104 s", and the map counted no stand held. Without the exit: removed within a
// second of the end, or never.
inline bool gf_thereAtTheEnd(const Aircraft& a, const RunEnd& end) {
    if (end.byTheExit && !std::isinf(end.at_s)) return std::fabs(a.removedAt_s - end.at_s) <= kSameInstant_s;
    constexpr double kExitRemovals_s = 1.0;
    return std::isinf(a.removedAt_s) || a.removedAt_s >= end.at_s - kExitRemovals_s;
}

namespace detail {

// A circle smaller than 5 m still holds an aircraft standing on it.
inline double lf_reach_m(const Stand& s) { return std::max(s.radius_m, 5.0); }

// Created on the stand (seen there first), or where it was created is not known.
inline bool lf_createdOn(const Stand& s, const Aircraft& a) {
    return std::isnan(a.createdLat) || gf_metresBetween(s.lat, s.lon, a.createdLat, a.createdLon) <= lf_reach_m(s);
}

// Whether a live aircraft standing on a stand is parked there, as the window counts it: created
// there, it stands on the stand's centre (where the program creates one seen there first), or
// Log.txt says it arrived at that stand (an arrival that stops along the stand's line short of or
// beside the centre). An arrival that pauses on the stand on its way in holds it but is not yet
// parked, even on the centre: one that crept onto it as the run ended (at 0.2 kt, its arrival not
// yet logged) counted as parked on the map, the window counting it not yet.
inline bool lf_parkedLive(const Stand& s, const Aircraft& a, const std::vector<ArrivedLine>& arrivedLines) {
    constexpr double kOnCentre_m = 1.0;
    return (lf_createdOn(s, a) && gf_metresBetween(s.lat, s.lon, a.lat, a.lon) <= kOnCentre_m) ||
           std::any_of(arrivedLines.begin(), arrivedLines.end(),
                       [&](const ArrivedLine& line) { return line.stand == s.id && line.callsign == a.tail; });
}

// The aircraft that holds the stand at the end: of those there at the end, the nearest that
// stood still; else the nearest live one creeping onto it (an arrival not yet parked).
inline const Aircraft* lf_holderOf(const Stand& s, const std::vector<Aircraft*>& atStand, const RunEnd& end) {
    const Aircraft* holder = nullptr;
    double holder_m = std::numeric_limits<double>::infinity();
    for (const bool standing : {true, false}) {
        for (const Aircraft* a : atStand) {
            if (!gf_thereAtTheEnd(*a, end) || (standing ? !a->standing : a->parked() || !a->creeping)) continue;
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

// The stand a live aircraft standing still outside every stand's circle at the end belongs to
// because Log.txt says the program parked it there (its last "arrived at stand", not left since):
// the program holds it parked there and the window counts it, wherever its ground vehicle
// stopped. After an outage an arrival the program parked on E11 stood still 52 m beyond the
// stand's centre: the map counted no live aircraft parked, the window one. None for any other.
inline std::optional<std::size_t> lf_loggedStand(const std::vector<Stand>& stands, const Aircraft& a,
                                                 const std::vector<ArrivedLine>& arrivedLines) {
    if (a.parked() || !a.standing) return std::nullopt;
    for (auto line = arrivedLines.rbegin(); line != arrivedLines.rend(); ++line) {
        if (line->callsign != a.tail) continue;
        for (std::size_t i = 0; i < stands.size(); ++i)
            if (stands[i].id == line->stand) return i;
    }
    return std::nullopt;
}

// The stand whose circle holds the aircraft's last position, the nearest of those; none.
inline std::optional<std::size_t> lf_standUnder(const std::vector<Stand>& stands, const Aircraft& a) {
    std::optional<std::size_t> nearest;
    double nearest_m = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < stands.size(); ++i) {
        const double d = gf_metresBetween(stands[i].lat, stands[i].lon, a.lat, a.lon);
        if (d <= lf_reach_m(stands[i]) && d < nearest_m) nearest = i, nearest_m = d;
    }
    return nearest;
}

}  // namespace detail

// The stand's holder stands outside its circle: a live arrival the program parked there (Log.txt)
// whose ground vehicle stopped elsewhere.
inline bool gf_heldFromOutside(const Stand& s) {
    return s.use != Stand::Free && s.holderFromCentre_m > detail::lf_reach_m(s);
}

// Removed during the run, before its end (not by the exit, nor after it).
inline bool gf_removedBeforeTheEnd(const Aircraft& a, const RunEnd& end) {
    return !gf_thereAtTheEnd(a, end) && a.removedAt_s < end.at_s;
}

// Sets each stand's use and the made-place marks of stands and aircraft, with what the run's
// Log.txt tells (its "makes place for" and "arrived at stand" lines, and whether the exit took
// the traffic out).
inline StandCounts gf_assignStandUse(std::vector<Stand>& stands, std::vector<Aircraft>& aircraft,
                                     const RunLog& log = {}) {
    StandCounts counts;
    const RunEnd end = gf_runEnd(aircraft, log.trafficTakenOut);
    // Each aircraft belongs to the stand under it, or else to the stand the program parked it on.
    std::vector<std::vector<Aircraft*>> at(stands.size());
    for (Aircraft& a : aircraft) {
        auto stand = detail::lf_standUnder(stands, a);
        if (!stand) stand = detail::lf_loggedStand(stands, a, log.arrived);
        if (stand) at[*stand].push_back(&a);
        a.cameAfterTheEnd = !gf_thereAtTheEnd(a, end) && !gf_removedBeforeTheEnd(a, end);
    }
    for (std::size_t i = 0; i < stands.size(); ++i) {
        Stand& s = stands[i];
        if (const Aircraft* holder = detail::lf_holderOf(s, at[i], end)) {
            s.use = holder->parked()                                                        ? Stand::Parked
                    : holder->standing && detail::lf_parkedLive(s, *holder, log.arrived) ? Stand::Live
                                                                                         : Stand::Arriving;
            s.holder = holder->tail;
            s.holderFromCentre_m = gf_metresBetween(s.lat, s.lon, holder->lat, holder->lon);
        }
        for (Aircraft* a : at[i]) {
            if (!a->parked() || !gf_removedBeforeTheEnd(*a, end)) continue;
            std::string arrival = detail::lf_arrivalLogged(log.madePlace, s, *a);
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
        counts.liveBeyondTheCircle += s.use == Stand::Live && gf_heldFromOutside(s);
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
