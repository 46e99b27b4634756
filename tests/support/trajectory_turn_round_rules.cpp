// The trajectory checker's turn round (28): on the ground an aircraft turns no further one way
// than its records turn there. And the aircraft removed and created again (30).
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "support/trajectory_checker.h"
#include "support/trajectory_geometry.h"

namespace testsupport {

using namespace trajectory;

// On the ground the aircraft turns no more than its records turn near its way: an airliner turning
// round on a taxiway loops some 60° away, 300° round and 60° back (420-450° of heading with the
// turns into it) where its records turn 180°; a real arrival that stopped and turned round at 4.3 kt or less was flown in
// loops at 10 kt, turning about 690° of heading within 40 s where its records turned round once.
// The heading turned (either way) within the window, against the records on the ground near the
// window's way (the box around it, widened by the reach) turning between each other.
void TrajectoryChecker::checkTurnRound(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->track.empty()) return;
    constexpr double kRecordsMoving_kt = 1.0;  // a standing record's track says nothing
    const std::vector<ReportedPoint>& track = history.feed->track;
    const auto& points = history.points;
    // The heading turned on the ground up to each point, either way summed.
    std::vector<double> turned(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const bool bothDown = history.ground[i] != 0 && history.ground[i - 1] != 0;
        turned[i] = turned[i - 1] + (bothDown ? std::fabs(signedTurn_rad(points[i - 1].heading_rad, points[i].heading_rad)) : 0.0);
    }
    const std::vector<std::size_t> windowStart = pointsBefore(points, microseconds(limits_.turnRoundWindow_s));
    std::size_t stretchStart = 0;  // the first point of the ground stretch
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (history.ground[i] == 0) {
            stretchStart = i + 1;
            continue;
        }
        const std::size_t from = std::max(stretchStart, windowStart[i] == i ? std::size_t{0} : windowStart[i]);
        const double turned_rad = turned[i] - turned[from];
        if (turned_rad <= limits_.turnRoundMargin_rad) continue;
        // The records near the window's way, and how far they turn between each other.
        double south = 90.0, north = -90.0, west = 180.0, east = -180.0;
        for (std::size_t k = from; k <= i; ++k) {
            south = std::min(south, points[k].lat_deg);
            north = std::max(north, points[k].lat_deg);
            west = std::min(west, points[k].lon_deg);
            east = std::max(east, points[k].lon_deg);
        }
        const double reachLat_deg = limits_.turnRoundNear_m / kMetresPerDegreeLat;
        const double reachLon_deg = reachLat_deg / std::cos(points[i].lat_deg * core::kRadiansPerDegree);
        double records_rad = 0.0;
        const ReportedPoint* previous = nullptr;
        for (const ReportedPoint& r : track) {
            if (r.airborne || r.groundSpeed_kt < kRecordsMoving_kt || r.lat_deg < south - reachLat_deg ||
                r.lat_deg > north + reachLat_deg || r.lon_deg < west - reachLon_deg || r.lon_deg > east + reachLon_deg)
                continue;
            if (previous != nullptr) records_rad += angleBetween(previous->track_deg * core::kRadiansPerDegree, r.track_deg * core::kRadiansPerDegree);
            previous = &r;
        }
        if (turned_rad > records_rad + limits_.turnRoundMargin_rad)
            add(out, history, points[i], "turn round",
                fmt::format("heading turned {:.0f}° within {:.1f} s on the ground where the records near its way turn "
                            "{:.0f}° (limit {:.0f}°)",
                            turned_rad * kDeg, seconds(points[i].time_us - points[from].time_us), records_rad * kDeg,
                            (records_rad + limits_.turnRoundMargin_rad) * kDeg));
    }
}

std::vector<Recreation> gf_recreations(const std::vector<ObjectHistory>& histories, double within_s) {
    std::map<std::string, std::vector<const ObjectHistory*>> byTail;
    for (const ObjectHistory& h : histories)
        if (!h.points.empty() && !h.atcId.empty()) byTail[h.atcId].push_back(&h);
    std::vector<Recreation> found;
    const auto within_us = static_cast<std::int64_t>(within_s * 1e6);
    for (auto& [tail, objects] : byTail) {
        std::sort(objects.begin(), objects.end(), [](const ObjectHistory* a, const ObjectHistory* b) {
            return a->points.front().time_us < b->points.front().time_us;
        });
        for (std::size_t i = 1; i < objects.size(); ++i) {
            const TrajectoryPoint& last = objects[i - 1]->points.back();
            const TrajectoryPoint& created = objects[i]->points.front();
            if (created.time_us < last.time_us || created.time_us - last.time_us > within_us) continue;
            found.push_back({tail, objects[i - 1]->objectId, objects[i]->objectId, last.time_us, created.time_us,
                             horizontal_m(last, created)});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Recreation& a, const Recreation& b) { return a.created_us < b.created_us; });
    return found;
}

}  // namespace testsupport
