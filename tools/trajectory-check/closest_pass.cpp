#include "closest_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "stand_use.h"
#include "support/trajectory_geometry.h"

namespace trajectorycheck {

using testsupport::ObjectHistory;
using testsupport::TrajectoryPoint;
using testsupport::trajectory::horizontal_m;
using testsupport::trajectory::seconds;

namespace {

// Below this height over the ground a pass counts: a landing or a take-off over a parked
// aircraft's tail (a 777's stands 60 ft high), not an approach passing over the airport.
constexpr double kLowPass_ft = 200.0;
// How far from the spot where it stands still an aircraft is still entering or leaving its own
// stand: the lead-in behind a stand and the turn onto it.
constexpr double kOwnStandReach_m = 50.0;
constexpr double kStill_m = 1.0;
// A parked aircraft this near to where a moving one stands still stood on that same stand.
constexpr double kSameStand_m = 5.0;
constexpr double kStandingStill_s = 5.0;

bool lf_neverMoved(const ObjectHistory& history) {
    return std::all_of(history.points.begin(), history.points.end(),
                       [&](const TrajectoryPoint& p) { return horizontal_m(history.points.front(), p) <= kStill_m; });
}

// The spots where a moving aircraft stood still at its start or at its end for a few seconds:
// its own stands, which it leaves or enters.
std::vector<TrajectoryPoint> lf_ownStands(const ObjectHistory& history) {
    std::vector<TrajectoryPoint> stands;
    const auto& points = history.points;
    const auto stoodStill = [&](auto first, auto last) {
        for (auto p = first; p != last; ++p) {
            if (horizontal_m(*first, *p) > kStill_m) return false;
            if (std::abs(seconds(p->time_us - first->time_us)) >= kStandingStill_s) return true;
        }
        return false;
    };
    if (stoodStill(points.begin(), points.end())) stands.push_back(points.front());
    if (stoodStill(points.rbegin(), points.rend())) stands.push_back(points.back());
    return stands;
}

struct Parked {
    const ObjectHistory* history;
    double span_m;
    std::int64_t from_us;
    std::int64_t until_us;
    bool madePlace;  // removed before the run's end (the exit removes them all at once)
};

// The moving aircraft's pass of one parked aircraft and the position it was at: its least room
// over its positions on the ground or low over it while the parked one was there, not counting
// its way in and out of its own stand when that stand is clear of the parked one.
struct PairPass {
    ClosestPass pass;
    const TrajectoryPoint* at;
};

std::optional<PairPass> lf_passOf(const ObjectHistory& moving, double span_m, const std::vector<TrajectoryPoint>& ownStands,
                                  const Parked& parked, double ground_ft) {
    const TrajectoryPoint& spot = parked.history->points.front();
    const double limit_m = (span_m + parked.span_m) / 2.0;
    // A static parked aircraft that stood on its own stand made place for it: no pass. So did
    // one removed before the run's end that the arrival was entering when the run ended.
    if (std::any_of(ownStands.begin(), ownStands.end(),
                    [&](const TrajectoryPoint& s) { return horizontal_m(s, spot) <= kSameStand_m; }))
        return std::nullopt;
    if (parked.madePlace && horizontal_m(moving.points.back(), spot) <= kOwnStandReach_m) return std::nullopt;
    // Its own stand gives leave when it is clear of the parked aircraft.
    std::vector<const TrajectoryPoint*> clearStands;
    for (const TrajectoryPoint& s : ownStands)
        if (horizontal_m(s, spot) >= limit_m) clearStands.push_back(&s);
    std::optional<PairPass> pass;
    for (const TrajectoryPoint& p : moving.points) {
        if (p.time_us < parked.from_us || p.time_us > parked.until_us) continue;
        if (p.alt_ft - moving.staticCg_ft - ground_ft > kLowPass_ft) continue;
        if (std::any_of(clearStands.begin(), clearStands.end(),
                        [&](const TrajectoryPoint* s) { return horizontal_m(*s, p) <= kOwnStandReach_m; }))
            continue;
        const double d_m = horizontal_m(p, spot);
        if (!pass || d_m < pass->pass.distance_m)
            pass = PairPass{ClosestPass{moving.atcId, parked.history->atcId, d_m, limit_m, seconds(p.time_us), 0}, &p};
    }
    return pass;
}

// Every moving-parked pair's pass, with the moving aircraft's history.
std::vector<std::pair<const ObjectHistory*, PairPass>> lf_pairPasses(const std::vector<ObjectHistory>& histories,
                                                                     const std::map<std::uint32_t, ReportedObject>& objects,
                                                                     const Wingspans& spans, double ground_ft) {
    const auto spanOf = [&](const ObjectHistory& h) {
        const auto found = objects.find(h.objectId);
        return gf_wingspanOfTitle(spans, found == objects.end() ? std::string() : found->second.title);
    };
    constexpr double kExitRemovals_s = 1.0;
    double runEnd_s = 0.0;
    for (const auto& [id, object] : objects) runEnd_s = std::max(runEnd_s, object.removedAt_s.value_or(0.0));
    std::vector<Parked> parked;
    std::vector<const ObjectHistory*> moving;
    for (const ObjectHistory& h : histories) {
        if (h.points.empty()) continue;
        if (!lf_neverMoved(h)) {
            moving.push_back(&h);
            continue;
        }
        std::int64_t until_us = std::numeric_limits<std::int64_t>::max();
        bool madePlace = false;
        if (const auto found = objects.find(h.objectId); found != objects.end() && found->second.removedAt_s) {
            until_us = static_cast<std::int64_t>(*found->second.removedAt_s * 1e6);
            madePlace = *found->second.removedAt_s < runEnd_s - kExitRemovals_s;
        }
        parked.push_back({&h, spanOf(h), h.points.front().time_us, until_us, madePlace});
    }
    std::vector<std::pair<const ObjectHistory*, PairPass>> passes;
    for (const ObjectHistory* m : moving) {
        const double span_m = spanOf(*m);
        const std::vector<TrajectoryPoint> ownStands = lf_ownStands(*m);
        for (const Parked& p : parked)
            if (auto pass = lf_passOf(*m, span_m, ownStands, p, ground_ft)) passes.emplace_back(m, *pass);
    }
    return passes;
}

}  // namespace

Wingspans gf_readWingspans(const std::filesystem::path& databaseSource) {
    pugi::xml_document document;
    if (!document.load_file(databaseSource.c_str()))
        throw std::runtime_error("cannot read the wingspans of " + databaseSource.string());
    Wingspans spans;
    for (const pugi::xpath_node& node : document.select_nodes("//wingspans/wingspan"))
        spans[node.node().attribute("type").as_string()] = node.node().attribute("meters").as_double();
    if (spans.empty()) throw std::runtime_error("no wingspans in " + databaseSource.string());
    return spans;
}

double gf_wingspanOfTitle(const Wingspans& spans, const std::string& title) {
    std::size_t start = 0;
    while (start < title.size()) {
        const std::size_t end = std::min(title.find(' ', start), title.size());
        const std::string word = title.substr(start, end - start);
        // The longest type the word begins with: "B744F" is a B744.
        std::optional<std::pair<std::string, double>> found;
        for (const auto& [type, span_m] : spans)
            if (word.rfind(type, 0) == 0 && (!found || type.size() > found->first.size())) found = {{type, span_m}};
        if (found) return found->second;
        start = end + 1;
    }
    double largest_m = 0.0;
    for (const auto& [type, span_m] : spans) largest_m = std::max(largest_m, span_m);
    return largest_m;
}

std::map<std::uint32_t, ReportedObject> gf_readObjectReport(std::istream& report) {
    std::map<std::uint32_t, ReportedObject> objects;
    std::string line;
    while (std::getline(report, line)) {
        const auto parsed = parkmap::gf_parseObjectLine(line);
        const std::size_t titleAt = line.find(": ", line.find(" moved "));
        if (!parsed || titleAt == std::string::npos) continue;
        ReportedObject object;
        object.title = line.substr(titleAt + 2);
        if (!std::isinf(parsed->removedAt_s)) object.removedAt_s = parsed->removedAt_s;
        objects[static_cast<std::uint32_t>(parsed->objectId)] = object;
    }
    return objects;
}

std::optional<ClosestPass> gf_closestPass(const std::vector<ObjectHistory>& histories,
                                          const std::map<std::uint32_t, ReportedObject>& objects,
                                          const Wingspans& spans, double ground_ft) {
    std::optional<ClosestPass> best;
    std::size_t below = 0;
    for (const auto& [moving, pair] : lf_pairPasses(histories, objects, spans, ground_ft)) {
        const ClosestPass& pass = pair.pass;
        below += pass.distance_m < pass.limit_m ? 1 : 0;
        if (!best || pass.distance_m - pass.limit_m < best->distance_m - best->limit_m) best = pass;
    }
    if (best) best->belowLimit = below;
    return best;
}

std::vector<testsupport::Violation> gf_closePassViolations(const std::vector<ObjectHistory>& histories,
                                                           const std::map<std::uint32_t, ReportedObject>& objects,
                                                           const Wingspans& spans, double ground_ft) {
    std::vector<testsupport::Violation> found;
    for (const auto& [moving, pair] : lf_pairPasses(histories, objects, spans, ground_ft)) {
        const ClosestPass& pass = pair.pass;
        if (pass.distance_m >= pass.limit_m) continue;
        testsupport::trajectory::add(found, *moving, *pair.at, "closest pass",
                                     fmt::format("{:.1f} m from the parked {} (limit {:.1f} m, half the two wingspans)",
                                                 pass.distance_m, pass.parked, pass.limit_m));
    }
    return found;
}

namespace {

constexpr double kOnGround_ft = 1.0;  // the checker's ground tolerance

// A live aircraft's positions on the ground, and the box around them.
struct GroundWay {
    const ObjectHistory* history;
    double span_m;
    double south, north, west, east;
    std::vector<char> ground;
};

std::optional<GroundWay> lf_groundWay(const ObjectHistory& h, double span_m, double ground_ft) {
    GroundWay way{&h, span_m, 90.0, -90.0, 180.0, -180.0, {}};
    bool any = false;
    for (const TrajectoryPoint& p : h.points) {
        const bool ground = p.alt_ft - h.staticCg_ft - ground_ft <= kOnGround_ft;
        way.ground.push_back(ground ? 1 : 0);
        if (!ground) continue;
        any = true;
        way.south = std::min(way.south, p.lat_deg);
        way.north = std::max(way.north, p.lat_deg);
        way.west = std::min(way.west, p.lon_deg);
        way.east = std::max(way.east, p.lon_deg);
    }
    if (!any) return std::nullopt;
    return way;
}

// Whether the two boxes lie within `limit_m` of each other (a pair that never meets is not walked).
bool lf_boxesMeet(const GroundWay& a, const GroundWay& b, double limit_m) {
    constexpr double kMetresPerDegree = 60.0 * 1852.0;
    const double lat_deg = limit_m / kMetresPerDegree;
    const double lon_deg = lat_deg / std::max(0.01, std::cos(a.north * 3.141592653589793 / 180.0));
    return a.south - lat_deg <= b.north && b.south - lat_deg <= a.north && a.west - lon_deg <= b.east &&
           b.west - lon_deg <= a.east;
}

}  // namespace

std::vector<testsupport::Violation> gf_liveGroundPassViolations(const std::vector<ObjectHistory>& histories,
                                                                const std::map<std::uint32_t, ReportedObject>& objects,
                                                                const Wingspans& spans, double ground_ft) {
    // As the simulator showed them: a creation's pose until its first update.
    std::vector<ObjectHistory> shown;
    for (const ObjectHistory& h : histories)
        if (!h.points.empty() && !lf_neverMoved(h)) shown.push_back(testsupport::gf_shownHistory(h));
    std::vector<GroundWay> ways;
    for (const ObjectHistory& h : shown) {
        const auto found = objects.find(h.objectId);
        const double span_m = gf_wingspanOfTitle(spans, found == objects.end() ? std::string() : found->second.title);
        if (auto way = lf_groundWay(h, span_m, ground_ft)) ways.push_back(std::move(*way));
    }
    std::vector<testsupport::Violation> found;
    for (std::size_t i = 0; i < ways.size(); ++i)
        for (std::size_t k = i + 1; k < ways.size(); ++k) {
            const GroundWay& a = ways[i];
            const GroundWay& b = ways[k];
            const double limit_m = (a.span_m + b.span_m) / 2.0;
            if (a.history->atcId == b.history->atcId || !lf_boxesMeet(a, b, limit_m)) continue;
            const auto& bPoints = b.history->points;
            std::size_t j = 0;
            const TrajectoryPoint* nearest = nullptr;
            double nearest_m = limit_m;
            for (std::size_t n = 0; n < a.history->points.size(); ++n) {
                const TrajectoryPoint& p = a.history->points[n];
                if (a.ground[n] == 0 || p.time_us < bPoints.front().time_us || p.time_us > bPoints.back().time_us)
                    continue;
                while (j + 1 < bPoints.size() && bPoints[j + 1].time_us <= p.time_us) ++j;
                if (b.ground[j] == 0) continue;
                const double d_m = horizontal_m(p, bPoints[j]);
                if (d_m < nearest_m) {
                    nearest_m = d_m;
                    nearest = &p;
                }
            }
            if (nearest != nullptr)
                testsupport::trajectory::add(found, *a.history, *nearest, "ground pass",
                                             fmt::format("{:.1f} m from the live {} (limit {:.1f} m, half the two "
                                                         "wingspans)",
                                                         nearest_m, b.history->atcId, limit_m));
        }
    return found;
}

std::string gf_closestPassText(const std::optional<ClosestPass>& pass) {
    if (!pass) return "closest pass: no moving aircraft passed a parked one on the ground or low over it";
    return fmt::format("closest pass: {} passed {} at {:.1f} m at {:.1f} s ({} its limit of {:.1f} m, half the two "
                       "wingspans); {} pass(es) below their limit",
                       pass->moving, pass->parked, pass->distance_m, pass->time_s,
                       pass->distance_m >= pass->limit_m ? "above" : "BELOW", pass->limit_m, pass->belowLimit);
}

}  // namespace trajectorycheck
