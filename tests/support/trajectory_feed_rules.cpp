// The trajectory checker's rules of the speed along the way and of following the feed: how
// quickly the speed changes, which way the nose points on a runway, and, with the records and
// the times they were due, how near the aircraft keeps to the feed's speed, path and ground.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "support/trajectory_checker.h"
#include "support/trajectory_geometry.h"

namespace testsupport {

using namespace trajectory;

namespace {

double speed_kt(const TrajectoryPoint& a, const TrajectoryPoint& b) {
    const double dt_s = seconds(b.time_us - a.time_us);
    return dt_s > 0.0 ? horizontal_m(a, b) / dt_s / kMetresPerKt_s : 0.0;
}

constexpr double kGroundGapSlackAbove_s = 10.0;
constexpr double kGroundGapSlackShare = 0.25;


// The first record due after the time.
std::vector<ReportedPoint>::const_iterator dueAfter(const std::vector<ReportedPoint>& track, std::int64_t time_us) {
    return std::upper_bound(track.begin(), track.end(), time_us,
                            [](std::int64_t t, const ReportedPoint& r) { return t < r.due_us; });
}

// Between records on the ground cut by a gap (more than 10 s apart) the feed tells where the
// aircraft went, not at what pace: a real departure taxied on, turned onto the runway, stood to
// line up and rolled within 35 s. Its position is measured against a window of a quarter of the
// gap around its time, not of the usual slack.
double feedTimeSlackAt_s(const std::vector<ReportedPoint>& dueTrack, std::int64_t time_us, double slack_s) {
    const auto next = dueAfter(dueTrack, time_us);
    if (next == dueTrack.begin() || next == dueTrack.end() || next->airborne || (next - 1)->airborne) return slack_s;
    const double gap_s = seconds(next->due_us - (next - 1)->due_us);
    return gap_s > kGroundGapSlackAbove_s ? std::max(slack_s, kGroundGapSlackShare * gap_s) : slack_s;
}

ReportedPoint between(const ReportedPoint& a, const ReportedPoint& b, std::int64_t time_us) {
    const double span = static_cast<double>(b.due_us - a.due_us);
    const double f = span > 0.0 ? std::clamp(static_cast<double>(time_us - a.due_us) / span, 0.0, 1.0) : 1.0;
    ReportedPoint p;
    p.lat_deg = a.lat_deg + f * (b.lat_deg - a.lat_deg);
    p.lon_deg = a.lon_deg + f * (b.lon_deg - a.lon_deg);
    p.groundSpeed_kt = a.groundSpeed_kt + f * (b.groundSpeed_kt - a.groundSpeed_kt);
    p.airborne = a.airborne && b.airborne;
    p.due_us = time_us;
    const double turn_deg = std::remainder(b.track_deg - a.track_deg, 360.0);
    p.track_deg = std::fmod(a.track_deg + f * turn_deg + 360.0, 360.0);
    return p;
}

}  // namespace

std::optional<FeedPosition> gf_feedPositionAt(const std::vector<ReportedPoint>& dueTrack, std::int64_t time_us) {
    if (dueTrack.empty() || time_us < dueTrack.front().due_us || time_us > dueTrack.back().due_us) return std::nullopt;
    const auto next = dueAfter(dueTrack, time_us);
    if (next == dueTrack.end()) {
        const ReportedPoint& last = dueTrack.back();
        return FeedPosition{last.lat_deg, last.lon_deg, last.groundSpeed_kt, last.airborne, last.track_deg};
    }
    const ReportedPoint p = between(*(next - 1), *next, time_us);
    return FeedPosition{p.lat_deg, p.lon_deg, p.groundSpeed_kt, p.airborne, p.track_deg};
}

std::optional<double> gf_distanceToFeedPath_m(const std::vector<ReportedPoint>& dueTrack, const TrajectoryPoint& point,
                                              double slack_s) {
    if (dueTrack.empty() || point.time_us < dueTrack.front().due_us || point.time_us > dueTrack.back().due_us)
        return std::nullopt;
    const std::int64_t from_us = std::max(point.time_us - microseconds(slack_s), dueTrack.front().due_us);
    const std::int64_t to_us = std::min(point.time_us + microseconds(slack_s), dueTrack.back().due_us);
    // The feed's path over the window: where it was at its start, its records, where it was at its
    // end; walked leg by leg.
    const auto at = [&](std::int64_t t) {
        const auto next = dueAfter(dueTrack, t);
        return next == dueTrack.end() ? dueTrack.back() : between(*(next - 1), *next, t);
    };
    const Flat flat{std::cos(point.lat_deg * core::kRadiansPerDegree)};
    const double px = flat.east(point.lon_deg);
    const double py = flat.north(point.lat_deg);
    double best = std::numeric_limits<double>::infinity();
    ReportedPoint from = at(from_us);
    const auto legTo = [&](const ReportedPoint& to) {
        best = std::min(best, distanceToSegment_m(px, py, flat.east(from.lon_deg), flat.north(from.lat_deg),
                                                  flat.east(to.lon_deg), flat.north(to.lat_deg)));
        from = to;
    };
    for (auto it = dueAfter(dueTrack, from_us); it != dueTrack.end() && it->due_us < to_us; ++it) legTo(*it);
    legTo(at(to_us));
    return best;
}

std::vector<ReportedPoint> TrajectoryChecker::dueTrack(const std::string& atcId) const {
    const Feed* feed = feedOf(atcId);
    return feed == nullptr ? std::vector<ReportedPoint>{} : feed->due;
}

// The speed over a second against the second before: a jump from a standstill to take-off
// speed, or a stop from 150 kt within moments, is no airliner's.
void TrajectoryChecker::checkAcceleration(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<std::size_t> before = pointsBefore(points, microseconds(limits_.accelerationWindow_s));
    // The way over each window, measured once: a window's way is the next one's way before.
    std::vector<double> chord_m(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) chord_m[i] = horizontal_m(points[before[i]], points[i]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = before[i];
        if (a == i) continue;
        const std::size_t b = before[a];
        if (b == a || b == 0) continue;
        const double before_s = motionSeconds(points[b], points[a], limits_.tick_s);
        const double now_s = motionSeconds(points[a], points[i], limits_.tick_s);
        if (before_s <= 0.0 || now_s <= 0.0) continue;
        const double before_kt = chord_m[a] / before_s / kMetresPerKt_s;
        const double now_kt = chord_m[i] / now_s / kMetresPerKt_s;
        const double span_s = (before_s + now_s) / 2.0;
        const double rate_ktps = (now_kt - before_kt) / span_s;
        if (std::fabs(rate_ktps) > limits_.acceleration_ktps)
            add(out, history, points[i], "acceleration",
                fmt::format("{:.1f} kt to {:.1f} kt in {:.2f} s ({:+.1f} kt/s)", before_kt, now_kt, span_s, rate_ktps));
    }
}

// A take-off or landing roll points its nose down the runway: no sliding sideways at speed.
void TrajectoryChecker::checkRollHeading(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || a == 0) continue;
        if (!onGround(history, points[a]) || !onGround(history, points[i])) continue;
        const double dt_s = seconds(points[i].time_us - points[a].time_us);
        const double moving_kt = dt_s > 0.0 ? history.secondChord_m[i] / dt_s / kMetresPerKt_s : 0.0;
        if (moving_kt <= limits_.rollHeadingSpeed_kt) continue;
        const double midHeading =
            points[a].heading_rad + signedTurn_rad(points[a].heading_rad, points[i].heading_rad) / 2.0;
        const double course = course_rad(points[a], points[i]);
        const double off = angleBetween(midHeading, course);
        if (off > limits_.rollHeading_rad)
            add(out, history, points[i], "roll heading",
                fmt::format("heading {:.0f}° while rolling {:.0f}° at {:.0f} kt ({:.1f}° off over the last second)",
                            points[i].heading_rad * kDeg, course * kDeg, moving_kt, off * kDeg));
    }
}

// In the air the aircraft flies at about the feed's speed: neither held at the lowest speed of
// an approach nor slowing to a taxi after lift-off.
void TrajectoryChecker::checkSpeedBand(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->due.empty()) return;
    const std::vector<ReportedPoint>& track = history.feed->due;
    const auto& points = history.points;
    const std::vector<std::size_t> before = pointsBefore(points, microseconds(limits_.speedBand_s));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = before[i];
        if (a == i || a == 0) continue;
        if (onGround(history, points[a]) || onGround(history, points[i])) continue;
        const auto feed = gf_feedPositionAt(track, (points[a].time_us + points[i].time_us) / 2);
        if (!feed || !feed->airborne) continue;
        const double flown_kt = speed_kt(points[a], points[i]);
        const double low_kt = feed->groundSpeed_kt * (1.0 - limits_.speedBandFactor) - limits_.speedBandMargin_kt;
        const double high_kt = feed->groundSpeed_kt * (1.0 + limits_.speedBandFactor) + limits_.speedBandMargin_kt;
        if (flown_kt < low_kt || flown_kt > high_kt)
            add(out, history, points[i], "speed band",
                fmt::format("{:.0f} kt in the air where the feed says {:.0f} kt", flown_kt, feed->groundSpeed_kt));
    }
}

// Near the feed's path at the time it was due there: no kilometres off in the air, no lagging
// a taxi by a dozen seconds on the ground.
void TrajectoryChecker::checkFeedPosition(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->due.empty()) return;
    const std::vector<ReportedPoint>& track = history.feed->due;
    for (std::size_t i = 0; i < history.points.size(); ++i) {
        const TrajectoryPoint& p = history.points[i];
        const auto off_m = gf_distanceToFeedPath_m(track, p, feedTimeSlackAt_s(track, p.time_us, limits_.feedTimeSlack_s));
        if (!off_m) continue;
        const bool ground = onGround(history, p);
        if (ground) {
            const auto feed = gf_feedPositionAt(track, p.time_us);
            if (!feed || feed->groundSpeed_kt <= limits_.groundFeedSpeed_kt) continue;
        }
        const double limit_m = ground ? limits_.groundFeedDistance_m : limits_.airFeedDistance_m;
        if (*off_m > limit_m)
            add(out, history, p, "position",
                fmt::format("{:.0f} m from the feed's path within {:.0f} s of the time (limit {:.0f} m {})", *off_m,
                            limits_.feedTimeSlack_s, limit_m, ground ? "on the ground" : "in the air"));
    }
}

// Once the records have shown the aircraft on the ground for a few seconds, and as long as
// they still do, it is on the ground: a landing touches down, a taxi does not hover.
void TrajectoryChecker::checkOnGround(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->due.empty()) return;
    const std::vector<ReportedPoint>& track = history.feed->due;
    const std::int64_t grace_us = microseconds(limits_.groundAfter_s);
    for (std::size_t i = 0; i < history.points.size(); ++i) {
        const TrajectoryPoint& p = history.points[i];
        const auto next = dueAfter(track, p.time_us);
        if (next == track.begin()) continue;
        if ((next - 1)->airborne || (next != track.end() && next->airborne)) continue;
        // Since when the records show it on the ground.
        auto since = next - 1;
        while (since != track.begin() && !(since - 1)->airborne) --since;
        if (p.time_us - since->due_us < grace_us) continue;
        if (!onGround(history, p)) {
            const double height_ft = p.alt_ft - terrain_(p.lat_deg, p.lon_deg) - history.staticCg_ft;
            add(out, history, p, "on ground",
                fmt::format("{:.0f} ft above the ground {:.1f} s after the records showed it down", height_ft,
                            seconds(p.time_us - since->due_us)));
        }
    }
}

}  // namespace testsupport
