#pragma once
// The small geometry the trajectory checker's rules share: distances, courses and angles of
// the positions the simulator received, and the entry of a broken rule.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geo.h"
#include "support/trajectory_checker.h"

namespace testsupport::trajectory {

inline constexpr double kMetresPerKt_s = 1852.0 / 3600.0;  // metres per second at one knot
inline constexpr double kMetresPerDegreeLat = 60.0 * 1852.0;
inline constexpr double kDeg = core::kDegreesPerRadian;

inline double seconds(std::int64_t us) { return static_cast<double>(us) * 1e-6; }
inline std::int64_t microseconds(double s) { return static_cast<std::int64_t>(std::llround(s * 1e6)); }

// A speed where there is none to measure (a sample that leaves the ground or the air).
inline constexpr double kNoSpeed = -1.0;

inline double horizontal_m(const TrajectoryPoint& a, const TrajectoryPoint& b) {
    return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) * core::kMetresPerNm;
}

inline double course_rad(const TrajectoryPoint& from, const TrajectoryPoint& to) {
    return core::gf_initialBearing({from.lat_deg, from.lon_deg}, {to.lat_deg, to.lon_deg});
}

// The signed turn from heading a to heading b, within ±π; positive to the right.
inline double signedTurn_rad(double a_rad, double b_rad) {
    double d = std::fmod(b_rad - a_rad, core::kTwoPi);
    if (d > core::kPi) d -= core::kTwoPi;
    if (d < -core::kPi) d += core::kTwoPi;
    return d;
}

inline double angleBetween(double a_rad, double b_rad) {
    double d = std::fmod(std::fabs(a_rad - b_rad), core::kTwoPi);
    return d > core::kPi ? core::kTwoPi - d : d;
}

// The time of the program's motion between two positions: its ticks where the positions carry
// them (ticks run back to back after a late one move the aircraft in less simulator time, at
// the same speed), else the simulator's time.
inline double motionSeconds(const TrajectoryPoint& a, const TrajectoryPoint& b, double tick_s) {
    if (a.tick >= 0 && b.tick > a.tick) return static_cast<double>(b.tick - a.tick) * tick_s;
    return seconds(b.time_us - a.time_us);
}

// Flat metres around a reference latitude: good enough over the few miles a scenario covers.
struct Flat {
    double cosLat;
    double north(double lat_deg) const { return lat_deg * kMetresPerDegreeLat; }
    double east(double lon_deg) const { return lon_deg * kMetresPerDegreeLat * cosLat; }
};

inline double distanceToSegment_m(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The index of the last point at least `span_us` before point i, or i when there is none.
inline std::size_t pointBefore(const std::vector<TrajectoryPoint>& points, std::size_t i, std::int64_t span_us) {
    std::size_t j = i;
    while (j > 0 && points[i].time_us - points[j].time_us < span_us) --j;
    return points[i].time_us - points[j].time_us >= span_us ? j : i;
}

// For each point the index of the last point at least span_us before it, or its own index when
// there is none (as pointBefore, in one pass over positions in time order).
inline std::vector<std::size_t> pointsBefore(const std::vector<TrajectoryPoint>& points, std::int64_t span_us) {
    std::vector<std::size_t> before(points.size());
    std::size_t j = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (j + 1 < i && points[i].time_us - points[j + 1].time_us >= span_us) ++j;
        before[i] = j < i && points[i].time_us - points[j].time_us >= span_us ? j : i;
    }
    return before;
}

// The reversals of an attitude angle after swings of at least swing_rad, within the last
// window: an attitude that settles at its target makes none. Started again at each stretch in
// the air.
class SwingReversals {
public:
    SwingReversals(double swing_rad, std::int64_t window_us) : swing_rad_(swing_rad), window_us_(window_us) {}
    void start(double value) {
        direction_ = 0;
        pivot_ = extreme_ = value;
        times_.clear();
    }
    // True when the value turns the swing back; within() then counts the window's reversals.
    bool add(std::int64_t time_us, double value) {
        if (direction_ == 0) {
            if (std::fabs(value - pivot_) >= swing_rad_) {
                direction_ = value > pivot_ ? 1 : -1;
                extreme_ = value;
            }
            return false;
        }
        if ((direction_ > 0 && value > extreme_) || (direction_ < 0 && value < extreme_)) {
            extreme_ = value;
            return false;
        }
        if (std::fabs(extreme_ - value) < swing_rad_) return false;
        times_.push_back(time_us);
        direction_ = -direction_;
        extreme_ = value;
        std::erase_if(times_, [&](std::int64_t t) { return time_us - t > window_us_; });
        return true;
    }
    std::size_t within() const { return times_.size(); }

private:
    double swing_rad_;
    std::int64_t window_us_;
    int direction_ = 0;
    double pivot_ = 0.0;
    double extreme_ = 0.0;
    std::vector<std::int64_t> times_;
};

// A broken rule at a position of the history (a reference into its points).
inline void add(std::vector<Violation>& out, const ObjectHistory& history, const TrajectoryPoint& point,
                std::string rule, std::string detail) {
    const TrajectoryPoint* first = history.points.data();
    const TrajectoryPoint* end = first + history.points.size();
    const bool inHistory = std::greater_equal<const TrajectoryPoint*>()(&point, first) &&
                           std::less<const TrajectoryPoint*>()(&point, end);
    out.push_back({history.objectId, history.atcId, point.time_us, std::move(rule), std::move(detail),
                   inHistory ? static_cast<std::int64_t>(&point - first) : -1});
}

}  // namespace testsupport::trajectory
