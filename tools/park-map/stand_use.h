#pragma once
// Who holds each stand of the park airport at the end of a demo run, from the simulated
// simulator's object report: each aircraft counts where it was last before it left (the exit
// removes them all); of the aircraft last at one stand, the one that left last holds it. A
// static parked aircraft (tail number ending in "*") that left a stand before a live aircraft
// took it made place for that arrival.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace parkmap {

inline constexpr double kMetresPerDegree = 111120.0;

struct Stand {
    std::string id;
    double lat = 0.0;
    double lon = 0.0;
    double radius_m = 0.0;
    enum Use { Free, Live, Parked } use = Free;
    bool madePlace = false;  // a static parked aircraft left it for the live aircraft that holds it
};

struct Aircraft {
    std::string tail;
    double lat = 0.0;
    double lon = 0.0;
    double removedAt_s = std::numeric_limits<double>::infinity();  // still there: never
    bool madePlace = false;
    bool parked() const { return !tail.empty() && tail.back() == '*'; }
};

struct StandCounts {
    int parked = 0;
    int live = 0;
    int madePlace = 0;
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
    const std::string removed = " nm, removed at ";
    if (const auto at = line.find(removed); at != std::string::npos)
        a.removedAt_s = std::atof(line.c_str() + at + removed.size());
    return a;
}

inline double gf_metresBetween(double lat1, double lon1, double lat2, double lon2) {
    const double x = (lon2 - lon1) * std::cos(lat1 * 3.141592653589793 / 180.0) * kMetresPerDegree;
    const double y = (lat2 - lat1) * kMetresPerDegree;
    return std::hypot(x, y);
}

// Sets each stand's use and the made-place marks of stands and aircraft.
inline StandCounts gf_assignStandUse(std::vector<Stand>& stands, std::vector<Aircraft>& aircraft) {
    StandCounts counts;
    for (Stand& s : stands) {
        std::vector<Aircraft*> here;
        for (Aircraft& a : aircraft)
            if (gf_metresBetween(s.lat, s.lon, a.lat, a.lon) <= std::max(s.radius_m, 5.0)) here.push_back(&a);
        if (here.empty()) continue;
        // The one that left last holds the stand; of equal times, the later in the list.
        const Aircraft* holder = here.front();
        for (const Aircraft* a : here)
            if (a->removedAt_s >= holder->removedAt_s) holder = a;
        s.use = holder->parked() ? Stand::Parked : Stand::Live;
        if (s.use == Stand::Live)
            for (Aircraft* a : here)
                if (a->parked() && a->removedAt_s < holder->removedAt_s) a->madePlace = s.madePlace = true;
        counts.parked += s.use == Stand::Parked;
        counts.live += s.use == Stand::Live;
        counts.madePlace += s.madePlace;
    }
    return counts;
}

}  // namespace parkmap
