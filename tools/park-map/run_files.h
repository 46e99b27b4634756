#pragma once
// The files of a demo run that the park map reads: the simulated simulator's object report and
// track log, and the program's Log.txt (stand_use.h reads their lines). A line may end in CR.
#include <cstdio>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stand_use.h"

namespace parkmap {

// One aircraft's positions as the simulator received them.
struct Track {
    unsigned long objectId = 0;
    std::string tail;
    std::vector<double> times_s;
    std::vector<std::pair<double, double>> points;  // lat, lon
};

namespace detail {

inline bool lf_readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace detail

// The object report: "34 aircraft created, 34 removed", then one line per aircraft.
inline std::vector<Aircraft> gf_readObjectReport(std::istream& in) {
    std::vector<Aircraft> aircraft;
    std::string line;
    detail::lf_readLine(in, line);  // the count
    while (detail::lf_readLine(in, line))
        if (auto a = gf_parseObjectLine(line)) aircraft.push_back(*a);
    return aircraft;
}

// The track log: "object\t12\tKLM1234\t8.000\t1", then "time µs\tlat\tlon\t..." per position.
inline std::vector<Track> gf_readTrackLog(std::istream& in) {
    std::vector<Track> tracks;
    std::string line;
    while (detail::lf_readLine(in, line)) {
        std::istringstream fields(line);
        std::string first;
        std::getline(fields, first, '\t');
        if (first == "object") {
            std::string id, tail;
            std::getline(fields, id, '\t');
            std::getline(fields, tail, '\t');
            unsigned long objectId = 0;
            if (std::sscanf(id.c_str(), "%lu", &objectId) == 1) tracks.push_back({objectId, tail, {}, {}});
            continue;
        }
        if (tracks.empty()) continue;
        double time_us = 0.0, lat = 0.0, lon = 0.0;
        if (std::sscanf(line.c_str(), "%lf\t%lf\t%lf", &time_us, &lat, &lon) == 3) {
            tracks.back().times_s.push_back(time_us / 1e6);
            tracks.back().points.emplace_back(lat, lon);
        }
    }
    return tracks;
}

// An aircraft is where its track ends (finer than the report's four decimals), and stood still
// or crept there as its last second shows.
inline void gf_placeOnTracks(std::vector<Aircraft>& aircraft, const std::vector<Track>& tracks) {
    std::map<unsigned long, const Track*> byId;
    for (const Track& t : tracks) byId[t.objectId] = &t;
    for (Aircraft& a : aircraft) {
        const auto found = byId.find(a.objectId);
        if (found == byId.end() || found->second->points.empty()) continue;
        const Track& t = *found->second;
        a.lat = t.points.back().first, a.lon = t.points.back().second;
        a.standing = gf_stoodStillAtTheEnd(t.times_s, t.points);
        a.creeping = gf_creptAtTheEnd(t.times_s, t.points);
    }
}

inline RunLog gf_readRunLog(std::istream& in) {
    RunLog log;
    for (std::string line; detail::lf_readLine(in, line);) gf_readLogLine(log, line);
    return log;
}

}  // namespace parkmap
