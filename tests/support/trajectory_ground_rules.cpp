// The trajectory checker's ground rules of an airliner: how quickly the speed changes within a
// second, which way the nose points while it moves, and how tightly it turns for the way it
// moves; and, with the records, how fast it descends on an approach.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "support/trajectory_checker.h"
#include "support/trajectory_geometry.h"

namespace testsupport {

using namespace trajectory;

namespace {


// Whether the one allowed stand snap lies within the steps from point a to point b.
bool spansSnap(std::size_t snap, std::size_t a, std::size_t b) { return snap > a && snap <= b; }


}  // namespace

std::size_t TrajectoryChecker::standSnap(const Shown& history) const {
    const PhaseSpeeds speeds = history.speeds;
    const auto& points = history.points;
    for (std::size_t i = 2; i < points.size(); ++i) {
        const TrajectoryPoint& a = points[i - 1];
        const TrajectoryPoint& b = points[i];
        if (i == history.firstUpdate || !onGround(history, a) || !onGround(history, b)) continue;
        const double dt_s = std::max(seconds(b.time_us - a.time_us), limits_.tick_s);
        const double moved_m = history.step_m[i];
        const double allowed_m = speeds.ground_kt * kMetresPerKt_s * dt_s * limits_.speedFactor + limits_.speedMargin_m;
        if (moved_m > allowed_m && moved_m <= limits_.snap_m) return i;
    }
    return points.size();
}

// Measured once for the ground speed change and the take-off speed change rules.
std::vector<double> TrajectoryChecker::groundSampleSpeeds(const Shown& history) const {
    const auto& points = history.points;
    const std::vector<std::size_t> sampleStart = pointsBefore(points, microseconds(limits_.speedSample_s));
    std::vector<double> speed_kt(points.size(), kNoSpeed);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t s = sampleStart[i];
        if (s == i || s == 0 || spansSnap(history.snap, s, i)) continue;
        if (!onGround(history, points[s]) || !onGround(history, points[i])) continue;
        const double dt_s = motionSeconds(points[s], points[i], limits_.tick_s);
        if (dt_s > 0.0) speed_kt[i] = horizontal_m(points[s], points[i]) / dt_s / kMetresPerKt_s;
    }
    return speed_kt;
}

// The ground speed over a quarter of a second against the same a second before: an airliner
// taxis up to speed over seconds and brakes as gently; a take-off roll and a landing roll's
// braking are quicker, but not instant. A taxi after an outage went from 0 to 25 kt within one
// frame, an arrival stopped dead from 10.6 kt in 0.8 s.
void TrajectoryChecker::checkGroundSpeedChange(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    if (points.size() < 3) return;
    const std::vector<double>& speed_kt = history.groundSample_kt;
    // A runway roll: faster than any taxi within rollWithin_s before or after.
    const std::int64_t rollWithin_us = microseconds(limits_.rollWithin_s);
    std::vector<bool> nearRoll(points.size(), false);
    std::int64_t lastRoll_us = std::numeric_limits<std::int64_t>::min() / 2;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (speed_kt[i] > limits_.rollHeadingSpeed_kt) lastRoll_us = points[i].time_us;
        nearRoll[i] = points[i].time_us - lastRoll_us <= rollWithin_us;
    }
    std::int64_t nextRoll_us = std::numeric_limits<std::int64_t>::max() / 2;
    for (std::size_t i = points.size(); i-- > 0;) {
        if (speed_kt[i] > limits_.rollHeadingSpeed_kt) nextRoll_us = points[i].time_us;
        nearRoll[i] = nearRoll[i] || nextRoll_us - points[i].time_us <= rollWithin_us;
    }
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || speed_kt[i] == kNoSpeed || speed_kt[a] == kNoSpeed) continue;
        const double limit_kt = nearRoll[i] || nearRoll[a] ? limits_.rollSpeedChange_kt : limits_.taxiSpeedChange_kt;
        const double change_kt = speed_kt[i] - speed_kt[a];
        if (std::fabs(change_kt) > limit_kt)
            add(out, history, points[i], "ground speed change",
                fmt::format("{:.1f} kt to {:.1f} kt within {:.2f} s (limit {:.0f} kt)", speed_kt[a], speed_kt[i],
                            seconds(points[i].time_us - points[a].time_us), limit_kt));
    }
}

// Over a second on the ground the aircraft moves along its nose (or, pushed back, its tail):
// after a stop, a taxi swung its nose 70° while it slid on in a straight line.
void TrajectoryChecker::checkNose(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::size_t snap = history.snap;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || a == 0 || spansSnap(snap, a, i)) continue;
        if (!onGround(history, points[a]) || !onGround(history, points[i])) continue;
        const double dt_s = motionSeconds(points[a], points[i], limits_.tick_s);
        if (dt_s <= 0.0) continue;
        const double moving_kt = history.secondChord_m[i] / dt_s / kMetresPerKt_s;
        if (moving_kt <= limits_.noseSpeed_kt) continue;
        const double midHeading =
            points[a].heading_rad + signedTurn_rad(points[a].heading_rad, points[i].heading_rad) / 2.0;
        const double course = course_rad(points[a], points[i]);
        const double off = angleBetween(midHeading, course);
        if (off <= limits_.nose_rad) continue;
        if (core::kPi - off <= limits_.nose_rad && moving_kt <= limits_.pushBackSpeed_kt) continue;
        add(out, history, points[i], "nose",
            fmt::format("moving {:.0f}° at {:.1f} kt with the nose on {:.0f}° ({:.0f}° off over the last second)",
                        course * kDeg, moving_kt, midHeading * kDeg, off * kDeg));
    }
}

// The heading turns only as far as the way moved allows on the tightest turn an airliner
// taxis: a stopped departure pivoted on the spot from 16° to 93° at 7°/s.
void TrajectoryChecker::checkTurnRadius(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    if (points.size() < 3) return;
    const std::size_t snap = history.snap;
    // The way moved from the creation on, step by step (a stop and a move back count).
    std::vector<double> way_m(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i)
        way_m[i] = way_m[i - 1] + history.step_m[i];
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || a == 0 || spansSnap(snap, a, i)) continue;
        if (!onGround(history, points[a]) || !onGround(history, points[i])) continue;
        const double turned_rad = std::fabs(signedTurn_rad(points[a].heading_rad, points[i].heading_rad));
        const double moved_m = way_m[i] - way_m[a];
        const double allowed_rad = moved_m / limits_.turnRadius_m + limits_.turnRadiusSlack_rad;
        if (turned_rad <= allowed_rad) continue;
        // Pushed back tail first, a tug may swing the aircraft round tighter.
        const double chord_m = history.secondChord_m[i];
        const double dt_s = motionSeconds(points[a], points[i], limits_.tick_s);
        if (chord_m > 0.1 && dt_s > 0.0) {
            const double midHeading =
                points[a].heading_rad + signedTurn_rad(points[a].heading_rad, points[i].heading_rad) / 2.0;
            const bool tailFirst = angleBetween(midHeading, course_rad(points[a], points[i])) > core::kPi / 2.0;
            if (tailFirst && chord_m / dt_s / kMetresPerKt_s <= limits_.pushBackSpeed_kt) continue;
        }
        add(out, history, points[i], "turn radius",
            fmt::format("heading turned {:.1f}° in {:.2f} s over {:.1f} m (limit {:.1f}°: a {:.0f} m radius)",
                        turned_rad * kDeg, seconds(points[i].time_us - points[a].time_us), moved_m,
                        allowed_rad * kDeg, limits_.turnRadius_m));
    }
}

namespace {

// The vertical rate the records give where the point lies on their way, between the two
// airborne records whose leg passes nearest to it (within near_m); nullopt elsewhere, and where
// either record of that leg gives no rate or does not descend (then no approach).
std::optional<double> approachRateNear(const std::vector<ReportedPoint>& track, const TrajectoryPoint& point,
                                       double near_m, double descent_fpm) {
    const Flat flat{std::cos(point.lat_deg * core::kRadiansPerDegree)};
    const double px = flat.east(point.lon_deg), py = flat.north(point.lat_deg);
    double best_m = near_m;
    std::optional<double> rate;
    for (std::size_t k = 1; k < track.size(); ++k) {
        const ReportedPoint& a = track[k - 1];
        const ReportedPoint& b = track[k];
        if (!a.airborne || !b.airborne) continue;
        const double ax = flat.east(a.lon_deg), ay = flat.north(a.lat_deg);
        const double bx = flat.east(b.lon_deg), by = flat.north(b.lat_deg);
        const double d_m = distanceToSegment_m(px, py, ax, ay, bx, by);
        if (d_m >= best_m) continue;
        best_m = d_m;
        rate.reset();
        if (!a.verticalRate_fpm || !b.verticalRate_fpm) continue;
        if (*a.verticalRate_fpm > -descent_fpm || *b.verticalRate_fpm > -descent_fpm) continue;
        const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        const double f = length2 > 0.0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / length2, 0.0, 1.0)
                                        : 0.0;
        rate = *a.verticalRate_fpm + f * (*b.verticalRate_fpm - *a.verticalRate_fpm);
    }
    return rate;
}

}  // namespace

// Low on an approach the aircraft descends as the records say: handed over on short final at
// 700-800 ft, one dived at -2,600 ft/min to 90 ft and climbed back where the feed said a steady
// -800 ft/min. Compared where the aircraft is, not when: the rule needs no due times.
void TrajectoryChecker::checkApproachDescent(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->track.size() < 2) return;
    const std::vector<ReportedPoint>& track = history.feed->track;
    const auto& points = history.points;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || a == 0) continue;
        const TrajectoryPoint& p = points[i];
        if (onGround(history, p) || onGround(history, points[a])) continue;
        const double height_ft = p.alt_ft - terrain_(p.lat_deg, p.lon_deg) - history.staticCg_ft;
        if (height_ft >= limits_.approachHeight_ft) continue;
        const auto feed_fpm = approachRateNear(track, p, limits_.approachNear_m, limits_.approachDescent_fpm);
        if (!feed_fpm) continue;
        const double vs_fpm = (p.alt_ft - points[a].alt_ft) / motionSeconds(points[a], p, limits_.tick_s) * 60.0;
        if (std::fabs(vs_fpm - *feed_fpm) > limits_.approachRate_fpm)
            add(out, history, p, "approach descent",
                fmt::format("{:.0f} ft/min at {:.0f} ft where the records descend at {:.0f} ft/min", vs_fpm, height_ft,
                            *feed_fpm));
    }
}

}  // namespace testsupport
