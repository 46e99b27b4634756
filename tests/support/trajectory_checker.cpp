#include "support/trajectory_checker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/geo.h"
#include "support/trajectory_geometry.h"
#include "support/trajectory_open_faults.h"

namespace testsupport {

using namespace trajectory;

namespace {

// Two records on the ground further apart than 5 s of their speed: the service lost the
// aircraft between them (an outage), and where it went meanwhile is not the straight line.
bool cutOnTheGround(const ReportedPoint& a, const ReportedPoint& b, double length_m) {
    constexpr double kCutRecords_s = 5.0;
    return !a.airborne && !b.airborne && length_m > std::max(a.groundSpeed_kt, b.groundSpeed_kt) * kMetresPerKt_s * kCutRecords_s;
}

// Across records cut on the ground the aircraft may also have gone on along the first record's
// course and turned off toward the second where the second's way back along its track meets
// that course, or abeam the second where that comes first (a landing roll that went on down the
// runway and turned off it): the distance to that way, when the turn lies ahead of the first.
std::optional<double> distanceToCornerWay_m(double px, double py, double ax, double ay, double aCourse_rad, double bx,
                                            double by, double bCourse_rad) {
    const double dE = std::sin(aCourse_rad), dN = std::cos(aCourse_rad);
    const double wE = std::sin(bCourse_rad), wN = std::cos(bCourse_rad);
    double along = (bx - ax) * dE + (by - ay) * dN;  // abeam the second
    const double det = dE * wN - dN * wE;           // a + meet * d = b - back * w
    if (std::fabs(det) >= 0.1) {
        const double meet = ((bx - ax) * wN - (by - ay) * wE) / det;
        const double back = (dE * (by - ay) - dN * (bx - ax)) / det;
        if (back > 0.0) along = std::min(along, meet);
    }
    if (along <= 0.0) return std::nullopt;
    const double cx = ax + along * dE, cy = ay + along * dN;
    return std::min(distanceToSegment_m(px, py, ax, ay, cx, cy), distanceToSegment_m(px, py, cx, cy, bx, by));
}

// A landing roll cut on the ground (its record 40 kt or more, the next one slower) rolls out
// along the runway before it turns off toward the next record: as far as the gentlest braking
// takes it down to an exit's pace, and it may turn off anywhere on the way. The aircraft is
// then within the triangle of the record, that roll-out's end and the next record. Off its roll
// at 78 kt and back 54 s later on a taxiway 350 m beside the runway and 164 m on, an arrival
// that rolled out 400 m at its records' braking and turned back lay 170 m off the corner abeam
// the record; kept near the straight line, it left the runway at 84 kt.
constexpr double kRollOutFrom_kt = 40.0;
constexpr double kRollOutExit_kt = 20.0;
constexpr double kRollOutGentlest_ktps = 1.5;

std::optional<double> distanceToRollOut_m(double px, double py, double ax, double ay, double aCourse_rad, double bx,
                                          double by, const ReportedPoint& a, const ReportedPoint& b) {
    if (a.groundSpeed_kt < kRollOutFrom_kt || b.groundSpeed_kt >= a.groundSpeed_kt) return std::nullopt;
    const double from_mps = a.groundSpeed_kt * kMetresPerKt_s;
    const double exit_mps = kRollOutExit_kt * kMetresPerKt_s;
    const double rollOut_m = (from_mps * from_mps - exit_mps * exit_mps) / (2.0 * kRollOutGentlest_ktps * kMetresPerKt_s);
    const double cx = ax + rollOut_m * std::sin(aCourse_rad), cy = ay + rollOut_m * std::cos(aCourse_rad);
    // Inside the triangle: on one side of all three edges.
    const auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
    const double s1 = side(ax, ay, cx, cy), s2 = side(cx, cy, bx, by), s3 = side(bx, by, ax, ay);
    if ((s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) || (s1 <= 0.0 && s2 <= 0.0 && s3 <= 0.0)) return 0.0;
    return std::min({distanceToSegment_m(px, py, ax, ay, cx, cy), distanceToSegment_m(px, py, cx, cy, bx, by),
                     distanceToSegment_m(px, py, bx, by, ax, ay)});
}

// The distance from the point (px, py in the flat metres of its latitude) to the records' leg
// from record i to the next (the last record alone for the last), with the corner way across a
// cut on the ground.
double distanceToLeg_m(double px, double py, const Flat& flat, const std::vector<ReportedPoint>& track, std::size_t i) {
    const ReportedPoint& a = track[i];
    const ReportedPoint& b = track[i + 1 < track.size() ? i + 1 : i];
    const double ax = flat.east(a.lon_deg), ay = flat.north(a.lat_deg);
    const double bx = flat.east(b.lon_deg), by = flat.north(b.lat_deg);
    double best = distanceToSegment_m(px, py, ax, ay, bx, by);
    if (!cutOnTheGround(a, b, std::hypot(bx - ax, by - ay))) return best;
    // The ways the positions went into the cut and out of it, where there are records to tell.
    const auto course_rad = [&](std::size_t from, std::size_t to, double track_deg) {
        if (from == to || to >= track.size()) return track_deg * core::kRadiansPerDegree;
        return std::atan2(flat.east(track[to].lon_deg) - flat.east(track[from].lon_deg),
                          flat.north(track[to].lat_deg) - flat.north(track[from].lat_deg));
    };
    const double into = course_rad(i > 0 ? i - 1 : i, i, a.track_deg);
    const double outOf = course_rad(i + 1, i + 2, b.track_deg);
    if (const auto corner_m = distanceToCornerWay_m(px, py, ax, ay, into, bx, by, outOf)) best = std::min(best, *corner_m);
    if (const auto rollOut_m = distanceToRollOut_m(px, py, ax, ay, into, bx, by, a, b)) best = std::min(best, *rollOut_m);
    return best;
}

// The distance to the records' path, and the leg it is nearest to.
struct TrackDistance {
    double distance_m;
    std::size_t leg;
};

// Within `limit_m` of the leg `hint` (the one the position before was nearest to: an aircraft
// following its track stays near one leg for many positions) the point is near enough, and the
// other legs need no look; else every leg is measured.
TrackDistance distanceToPolyline_m(const TrajectoryPoint& point, const std::vector<ReportedPoint>& track,
                                   std::size_t hint, double limit_m) {
    const Flat flat{std::cos(point.lat_deg * core::kRadiansPerDegree)};
    const double px = flat.east(point.lon_deg);
    const double py = flat.north(point.lat_deg);
    if (hint < track.size())
        if (const double near_m = distanceToLeg_m(px, py, flat, track, hint); near_m <= limit_m) return {near_m, hint};
    TrackDistance best{std::numeric_limits<double>::infinity(), 0};
    for (std::size_t i = 0; i < track.size(); ++i)
        if (const double d_m = distanceToLeg_m(px, py, flat, track, i); d_m < best.distance_m) best = {d_m, i};
    return best;
}

// The straight on from the last record along its course, as far as its speed goes in the time a
// silent track is flown on: the program keeps an aircraft the feed has lost for a moment moving.
double distanceToSilentEnd_m(const TrajectoryPoint& point, const ReportedPoint& last, double silentTrack_s) {
    const Flat flat{std::cos(point.lat_deg * core::kRadiansPerDegree)};
    const double length_m = std::max(last.groundSpeed_kt, 1.0) * kMetresPerKt_s * silentTrack_s;
    const double course_rad = last.track_deg * core::kRadiansPerDegree;
    const double ax = flat.east(last.lon_deg);
    const double ay = flat.north(last.lat_deg);
    return distanceToSegment_m(flat.east(point.lon_deg), flat.north(point.lat_deg), ax, ay,
                               ax + length_m * std::sin(course_rad), ay + length_m * std::cos(course_rad));
}

// Across a gap in the records on the ground (more than 10 s between two), the aircraft did not
// cut straight from one to the next: it taxied on along the first's track and turned onto the
// second's where that one's way back meets it. That corner goes into the feed's path, due in
// proportion to the way. A real departure taxiing on 017 was rolling down the runway on 121 35 s
// later: its way was 55 m off the straight line between the records.
constexpr double kGroundGap_s = 10.0;
constexpr double kCornerTurn_rad = 45.0 * 0.017453292519943295;
constexpr double kCornerFarthest_m = 1000.0;
// A corner whose way (on from the one record, back from the other) is longer than this much more
// than the records' pace covers in the gap is not where the taxi turned: it turned at other
// corners in between. Off its landing roll on 238 and back 22 s later at 30 kt on 039, the two
// ways met 780 m on and 780 m back where the records went 340 m (the taxi had turned off onto
// 283, 328, 001 and 039); just turned onto 283, 490 m round where the taxi went 340 m through
// two more corners. A taxi holds about its records' speed: a fifth more is the most it went.
constexpr double kCornerReachFactor = 1.2;

// The time between two records: by their due times, else by their own; none when not known.
std::optional<double> secondsBetween(const ReportedPoint& a, const ReportedPoint& b) {
    if (a.due_us >= 0 && b.due_us >= 0) return static_cast<double>(b.due_us - a.due_us) * 1e-6;
    if (a.due_us < 0 && b.due_us < 0 && a.recordTime_s && b.recordTime_s) return *b.recordTime_s - *a.recordTime_s;
    return std::nullopt;
}

std::optional<ReportedPoint> cornerAcrossGroundGap(const ReportedPoint& a, const ReportedPoint& b) {
    const std::optional<double> gap_s = secondsBetween(a, b);
    if (a.airborne || b.airborne || !gap_s || *gap_s <= kGroundGap_s) return std::nullopt;
    const double ta = a.track_deg * core::kRadiansPerDegree;
    const double tb = b.track_deg * core::kRadiansPerDegree;
    if (angleBetween(ta, tb) <= kCornerTurn_rad) return std::nullopt;
    const Flat flat{std::cos(a.lat_deg * core::kRadiansPerDegree)};
    const double toE = flat.east(b.lon_deg) - flat.east(a.lon_deg);
    const double toN = flat.north(b.lat_deg) - flat.north(a.lat_deg);
    // a + s·track(a) = b − u·track(b), s, u > 0
    const double det = std::cos(ta) * std::sin(tb) - std::sin(ta) * std::cos(tb);
    if (std::fabs(det) < 0.2) return std::nullopt;
    const double along = (toN * std::sin(tb) - toE * std::cos(tb)) / det;
    const double back = (std::cos(ta) * toE - std::sin(ta) * toN) / det;
    if (along <= 0.0 || back <= 0.0 || along > kCornerFarthest_m || back > kCornerFarthest_m) return std::nullopt;
    const double pace_kt = std::max({a.groundSpeed_kt, b.groundSpeed_kt, 1.0});
    if (along + back > kCornerReachFactor * pace_kt * kMetresPerKt_s * *gap_s) return std::nullopt;
    ReportedPoint corner = a;
    corner.lat_deg = a.lat_deg + along * std::cos(ta) / kMetresPerDegreeLat;
    corner.lon_deg = a.lon_deg + along * std::sin(ta) / (kMetresPerDegreeLat * flat.cosLat);
    const double share = along / (along + back);
    if (a.due_us >= 0) corner.due_us = a.due_us + static_cast<std::int64_t>(share * static_cast<double>(b.due_us - a.due_us));
    if (a.recordTime_s) corner.recordTime_s = *a.recordTime_s + share * *gap_s;
    corner.groundSpeed_kt = a.groundSpeed_kt + share * (b.groundSpeed_kt - a.groundSpeed_kt);
    return corner;
}

// Where the ground records reverse on the spot (the way on from a record turns more than 120°
// from the way into it), an airliner drives round on a loop of its 15-20 m turning radius,
// which reaches some 2.7 radii beyond where it began to turn: the distance beyond that reach
// from the point of the reversal counts as off its track. No real taxi pivots where it stands.
// The records where the ground records reverse so, found once for a track.
std::vector<TurnRoundAt> reversalsOnTheSpot(const std::vector<ReportedPoint>& track) {
    constexpr double kDistinct_m = 2.0;
    constexpr double kReversal_rad = 120.0 * core::kRadiansPerDegree;
    // Across a cut on the ground (an outage) whose next record lies more than 90° off the way into
    // it, the aircraft stopped where its records stopped and the records came back behind its
    // wing: it turns toward them on its loop too, from where it could stop, a landing roll's
    // braking (7 kt/s) past the record. An arrival whose records stopped at 27 kt on the runway
    // and came back 290 m off, 97° from the runway, stopped 6 m past the last one and looped
    // round on a 20 m radius, 29 m off the straight line between them.
    constexpr double kTurnAcrossCut_rad = 90.0 * core::kRadiansPerDegree;
    constexpr double kStopBrake_mps2 = 7.0 * kMetresPerKt_s;
    std::vector<TurnRoundAt> found;
    if (track.empty()) return found;
    const Flat flat{std::cos(track.front().lat_deg * core::kRadiansPerDegree)};
    const auto x = [&](std::size_t i) { return flat.east(track[i].lon_deg); };
    const auto y = [&](std::size_t i) { return flat.north(track[i].lat_deg); };
    // The way from record `from` to the first record a few metres off it, stepping by `step`.
    const auto way_rad = [&](std::size_t from, int step) -> std::optional<double> {
        for (auto j = static_cast<std::ptrdiff_t>(from) + step; j >= 0 && j < static_cast<std::ptrdiff_t>(track.size());
             j += step) {
            const auto k = static_cast<std::size_t>(j);
            if (track[k].airborne) return std::nullopt;
            if (std::hypot(x(k) - x(from), y(k) - y(from)) >= kDistinct_m)
                return std::atan2(x(k) - x(from), y(k) - y(from));
        }
        return std::nullopt;
    };
    for (std::size_t i = 1; i + 1 < track.size(); ++i) {
        if (track[i].airborne) continue;
        const auto back = way_rad(i, -1);
        const auto on = way_rad(i, +1);
        if (!back || !on) continue;
        const double into = *back + core::kPi;
        const double turn = std::fabs(std::remainder(*on - into, 2.0 * core::kPi));
        const bool cut = cutOnTheGround(track[i], track[i + 1], std::hypot(x(i + 1) - x(i), y(i + 1) - y(i)));
        if (cut && turn > kTurnAcrossCut_rad) {
            const double speed_mps = track[i].groundSpeed_kt * kMetresPerKt_s;
            found.push_back({i, speed_mps * speed_mps / (2.0 * kStopBrake_mps2)});
        } else if (turn > kReversal_rad) {
            found.push_back({i, 0.0});
        }
    }
    return found;
}

double distanceBeyondTurnRound_m(const TrajectoryPoint& point, const std::vector<ReportedPoint>& track,
                                 const std::vector<TurnRoundAt>& reversals, double reach_m) {
    const Flat flat{std::cos(point.lat_deg * core::kRadiansPerDegree)};
    double best = std::numeric_limits<double>::infinity();
    for (const TurnRoundAt& at : reversals) {
        const ReportedPoint& r = track[at.record];
        const double from_m = std::hypot(flat.east(point.lon_deg) - flat.east(r.lon_deg),
                                         flat.north(point.lat_deg) - flat.north(r.lat_deg));
        best = std::min(best, std::max(0.0, from_m - reach_m - at.runOn_m));
    }
    return best;
}

// The frames of the simulator between a creation and its first update: at the pace of the
// updates after it, a 30th of a second without them.
std::int64_t framePace_us(const ObjectHistory& recorded) {
    constexpr std::int64_t kDefault_us = 33'333;
    constexpr std::int64_t kShortest_us = 5'000;
    constexpr std::int64_t kLongest_us = 100'000;
    const auto& points = recorded.points;
    if (points.size() < 3) return kDefault_us;
    return std::clamp<std::int64_t>(points[2].time_us - points[1].time_us, kShortest_us, kLongest_us);
}

}  // namespace

TrajectoryChecker::TrajectoryChecker(TerrainFt terrain, TrajectoryLimits limits)
    : terrain_(std::move(terrain)), limits_(limits) {}

ObjectHistory gf_shownHistory(const ObjectHistory& recorded) {
    ObjectHistory shown = recorded;
    shown.firstUpdate = std::min<std::size_t>(1, recorded.points.size());
    if (recorded.points.size() < 2) return shown;
    const std::int64_t frame_us = framePace_us(recorded);
    const TrajectoryPoint& creation = recorded.points[0];
    const std::int64_t firstUpdate_us = recorded.points[1].time_us;
    std::vector<TrajectoryPoint> held;
    for (std::int64_t t = creation.time_us + frame_us; t < firstUpdate_us - frame_us / 2; t += frame_us) {
        TrajectoryPoint frame = creation;
        frame.time_us = t;
        held.push_back(frame);
    }
    shown.points.insert(shown.points.begin() + 1, held.begin(), held.end());
    shown.firstUpdate = 1 + held.size();
    return shown;
}

void TrajectoryChecker::setReportedTrack(const std::string& atcId, std::vector<ReportedPoint> track) {
    Feed feed;
    for (std::size_t i = 0; i < track.size(); ++i) {
        if (i > 0)
            if (const auto corner = cornerAcrossGroundGap(track[i - 1], track[i])) feed.track.push_back(*corner);
        feed.track.push_back(track[i]);
    }
    for (const ReportedPoint& r : feed.track)
        if (r.due_us >= 0) feed.due.push_back(r);
    std::stable_sort(feed.due.begin(), feed.due.end(),
                     [](const ReportedPoint& a, const ReportedPoint& b) { return a.due_us < b.due_us; });
    feed.reversals = reversalsOnTheSpot(feed.track);
    reported_[atcId] = std::move(feed);
}

const TrajectoryChecker::Feed* TrajectoryChecker::feedOf(const std::string& atcId) const {
    const auto it = reported_.find(atcId);
    return it == reported_.end() ? nullptr : &it->second;
}

TrajectoryChecker::PhaseSpeeds TrajectoryChecker::speedsFor(const std::string& atcId) const {
    const Feed* feed = feedOf(atcId);
    if (feed == nullptr) return {limits_.rollSpeed_kt, limits_.airSpeed_kt};
    double ground_kt = 0.0;
    double air_kt = 0.0;
    for (const ReportedPoint& point : feed->track)
        (point.airborne ? air_kt : ground_kt) = std::max(point.airborne ? air_kt : ground_kt, point.groundSpeed_kt);
    // A departure reported only on the ground still rolls up to its lift-off speed.
    if (air_kt > 0.0) ground_kt = std::max(ground_kt, std::min(air_kt, limits_.rollSpeed_kt));
    const double ground = ground_kt * limits_.reportedSpeedFactor;
    return {std::clamp(ground, limits_.taxiSpeed_kt, limits_.rollSpeed_kt),
            air_kt > 0.0 ? air_kt * limits_.reportedSpeedFactor : limits_.airSpeed_kt};
}

TrajectoryChecker::Shown TrajectoryChecker::shown(const ObjectHistory& recorded) const {
    Shown history;
    static_cast<ObjectHistory&>(history) = gf_shownHistory(recorded);
    // A simulator shows no aircraft below its ground: a live aircraft is created with the altitude
    // its records give, 0 ft on the ground, and stands on the ground until its first update.
    for (std::size_t i = 0; i < history.firstUpdate && i < history.points.size(); ++i) {
        TrajectoryPoint& p = history.points[i];
        p.alt_ft = std::max(p.alt_ft, terrain_(p.lat_deg, p.lon_deg) + history.staticCg_ft);
    }
    history.ground.reserve(history.points.size());
    for (const TrajectoryPoint& p : history.points)
        history.ground.push_back(onGround(static_cast<const ObjectHistory&>(history), p) ? 1 : 0);
    history.secondBefore = pointsBefore(history.points, microseconds(limits_.window_s));
    const auto& points = history.points;
    history.step_m.assign(points.size(), 0.0);
    history.secondChord_m.assign(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        history.step_m[i] = horizontal_m(points[i - 1], points[i]);
        history.secondChord_m[i] = horizontal_m(points[history.secondBefore[i]], points[i]);
    }
    history.speeds = speedsFor(history.atcId);
    history.feed = feedOf(history.atcId);
    history.snap = standSnap(history);
    history.groundSample_kt = groundSampleSpeeds(history);
    return history;
}

bool TrajectoryChecker::onGround(const ObjectHistory& history, const TrajectoryPoint& point) const {
    return point.alt_ft - terrain_(point.lat_deg, point.lon_deg) - history.staticCg_ft <= limits_.groundTolerance_ft;
}

void TrajectoryChecker::checkCreation(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::size_t first = history.firstUpdate;
    if (first >= points.size()) return;
    // The first update carries the aircraft's motion since the simulator showed it: at cruise
    // speed about 2 m a tick, no teleport. A simulator whose frames come slower than the
    // program's ticks (30 frames to 100 ticks a second) receives the first update three ticks
    // in, as it receives every later one: the ticks between the first two updates tell how many.
    // The program learns of its creation a few frames late, and the aircraft has moved on from
    // it meanwhile: the time since the creation counts as well.
    const bool ground = onGround(history, points[0]) && onGround(history, points[first]);
    const double oneTick_m = (ground ? history.speeds.ground_kt : history.speeds.air_kt) * kMetresPerKt_s *
                             limits_.tick_s * limits_.speedFactor;
    const std::int64_t frameTicks = first + 1 < points.size() && points[first].tick >= 0 &&
                                            points[first + 1].tick > points[first].tick
                                        ? points[first + 1].tick - points[first].tick
                                        : 1;
    // The creation stamped with the tick it stands for: the ticks of motion since it.
    const double sinceCreation_ticks =
        std::max(seconds(points[first].time_us - points[0].time_us) / limits_.tick_s,
                 points[0].tick >= 0 && points[first].tick > points[0].tick
                     ? static_cast<double>(points[first].tick - points[0].tick)
                     : 0.0);
    const double jump_m = horizontal_m(points[0], points[first]);
    if (jump_m > 1.0 + std::max(static_cast<double>(frameTicks), sinceCreation_ticks) * oneTick_m)
        add(out, history, points[first], "creation", fmt::format("first update {:.1f} m from the creation", jump_m));
}

void TrajectoryChecker::checkSteps(const Shown& history, CheckReport& out) const {
    const PhaseSpeeds speeds = history.speeds;
    int snaps = 0;
    // The step onto the first update is the creation rule's (1) as far as its way goes; its turn
    // is this one's.
    for (std::size_t i = 1; i < history.points.size(); ++i) {
        const TrajectoryPoint& a = history.points[i - 1];
        const TrajectoryPoint& b = history.points[i];
        const double dt_s = std::max(seconds(b.time_us - a.time_us), limits_.tick_s);
        const bool ground = onGround(history, a) && onGround(history, b);
        const double limit_kt = ground ? speeds.ground_kt : speeds.air_kt;
        const double moved_m = history.step_m[i];
        const double turn_rad = angleBetween(a.heading_rad, b.heading_rad);
        const auto allowedMove_m = [&](double s) {
            return limit_kt * kMetresPerKt_s * s * limits_.speedFactor + limits_.speedMargin_m;
        };
        const auto allowedTurn_rad = [&](double s) {
            return limits_.turnStep_rad * (s / limits_.tick_s) + limits_.turnEpsilon_rad;
        };
        bool tooFar = moved_m > allowedMove_m(dt_s) && i != history.firstUpdate;
        if (tooFar && ground && moved_m <= limits_.snap_m && snaps == 0) {
            ++snaps;
            continue;  // the stand snap may also set the stand's heading
        }
        const bool tooQuick = turn_rad > allowedTurn_rad(dt_s);
        if (!tooFar && !tooQuick) continue;
        // More ticks of the program than simulator time between the two: ticks that ran back
        // to back after a late one. When the step fits those ticks the motion is sound.
        if (a.tick >= 0 && b.tick > a.tick) {
            const double ticks_s = static_cast<double>(b.tick - a.tick) * limits_.tick_s;
            if (ticks_s > dt_s + 1e-9 && moved_m <= allowedMove_m(ticks_s) && turn_rad <= allowedTurn_rad(ticks_s)) {
                add(out.catchUps, history, b, "catch-up",
                    fmt::format("{:.2f} m in {:.3f} s: {} ticks computed for it", moved_m, dt_s, b.tick - a.tick));
                out.catchUps.back().step_us = b.time_us - a.time_us;
                out.catchUps.back().ticks = b.tick - a.tick;
                continue;
            }
        }
        if (tooFar)
            add(out.broken, history, b, "speed",
                fmt::format("{:.2f} m in {:.3f} s, allowed {:.2f} m ({:.0f} kt)", moved_m, dt_s, allowedMove_m(dt_s),
                            limit_kt));
        if (tooQuick)
            add(out.broken, history, b, "turn",
                fmt::format("{:.2f}° in {:.3f} s, allowed {:.2f}°", turn_rad * kDeg, dt_s, allowedTurn_rad(dt_s) * kDeg));
    }
}

void TrajectoryChecker::checkAttitudeAndHeight(const Shown& history, std::vector<Violation>& out) const {
    // From the creation on: the simulator shows an aircraft created in the air where it was
    // created until its first update (one was created 165 ft over a runway it was then put on).
    for (std::size_t i = 0; i < history.points.size(); ++i) {
        const TrajectoryPoint& p = history.points[i];
        const double floor_ft = terrain_(p.lat_deg, p.lon_deg) + history.staticCg_ft - limits_.groundTolerance_ft;
        if (p.alt_ft < floor_ft)
            add(out, history, p, "vertical", fmt::format("altitude {:.1f} ft below {:.1f} ft", p.alt_ft, floor_ft));
        if (p.pitch_rad < limits_.pitchNoseUp_rad || p.pitch_rad > limits_.pitchNoseDown_rad)
            add(out, history, p, "attitude", fmt::format("pitch {:.1f}°", p.pitch_rad * kDeg));
        const double bankLimit_rad = onGround(history, p) ? limits_.groundBank_rad : limits_.airBank_rad;
        if (std::fabs(p.bank_rad) > bankLimit_rad)
            add(out, history, p, "attitude",
                fmt::format("bank {:.1f}° {}", p.bank_rad * kDeg, onGround(history, p) ? "on the ground" : "in the air"));
    }
}

// Rates over windows of about a second: vertical speed, touchdown, lift-off, ground heading.
void TrajectoryChecker::checkWindows(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::int64_t window_us = static_cast<std::int64_t>(limits_.window_s * 1e6);
    std::size_t start = 1;
    for (std::size_t i = 2; i < points.size(); ++i) {
        while (start + 1 < i && points[i].time_us - points[start + 1].time_us >= window_us) ++start;
        const TrajectoryPoint& a = points[start];
        const TrajectoryPoint& b = points[i];
        const double dt_s = seconds(b.time_us - a.time_us);
        if (dt_s <= 0.0) continue;
        // The climb over the program's ticks: ticks run back to back after a late one climb in
        // less simulator time, at the same rate.
        const double vs_fpm = (b.alt_ft - a.alt_ft) / motionSeconds(a, b, limits_.tick_s) * 60.0;
        const double speed_kt = horizontal_m(a, b) / dt_s / kMetresPerKt_s;
        const bool groundA = onGround(history, a);
        const bool groundB = onGround(history, b);
        const bool wasGround = onGround(history, points[i - 1]);
        // Touchdown and lift-off are judged over the time there is, up to a window.
        if (!wasGround && groundB && vs_fpm < -limits_.touchdownSink_fpm)
            add(out, history, b, "vertical", fmt::format("touchdown sinking {:.0f} ft/min", -vs_fpm));
        if (wasGround && !groundB && speed_kt < limits_.liftOff_kt)
            add(out, history, b, "vertical", fmt::format("lift-off at {:.1f} kt", speed_kt));
        if (dt_s < limits_.window_s) continue;
        if (!groundA && !groundB && (vs_fpm > limits_.climb_fpm || vs_fpm < -limits_.descent_fpm))
            add(out, history, b, "vertical", fmt::format("vertical speed {:.0f} ft/min", vs_fpm));
        if (groundA && groundB && speed_kt > limits_.movingSpeed_kt) {
            const double course = course_rad(a, b);
            const double offCourse = angleBetween(b.heading_rad, course);
            if (offCourse > limits_.headingToCourse_rad) {
                const bool reverse = core::kPi - offCourse <= limits_.headingToCourse_rad;
                if (!reverse)
                    add(out, history, b, "heading",
                        fmt::format("heading {:.0f}° while moving {:.0f}°", b.heading_rad * kDeg, course * kDeg));
                else if (speed_kt > limits_.pushBackSpeed_kt)
                    add(out, history, b, "heading", fmt::format("moving backwards at {:.1f} kt", speed_kt));
            }
        }
    }
}

void TrajectoryChecker::checkTrack(const Shown& history, std::vector<Violation>& out) const {
    if (history.feed == nullptr || history.feed->track.empty()) return;
    const std::vector<ReportedPoint>& track = history.feed->track;
    std::size_t nearLeg = track.size();
    for (std::size_t i = 0; i < history.points.size(); ++i) {
        const TrajectoryPoint& p = history.points[i];
        const bool ground = onGround(history, p);
        const double limit_m = ground ? limits_.groundCrossTrack_m : limits_.airCrossTrack_nm * core::kMetresPerNm;
        const TrackDistance toTrack = distanceToPolyline_m(p, track, nearLeg, limit_m);
        nearLeg = toTrack.leg;
        if (toTrack.distance_m <= limit_m) continue;
        double off_m = std::min(toTrack.distance_m, distanceToSilentEnd_m(p, track.back(), limits_.silentTrack_s));
        if (ground && off_m > limit_m)
            off_m = std::min(off_m, limit_m + distanceBeyondTurnRound_m(p, track, history.feed->reversals,
                                                                        limits_.turnRoundReach_m));
        if (off_m > limit_m)
            add(out, history, p, "track", fmt::format("{:.1f} m off the reported track (limit {:.1f} m)", off_m, limit_m));
    }
}

void TrajectoryChecker::checkBankSide(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    bool reported = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrajectoryPoint& p = points[i];
        bool wrong = false;
        const std::size_t a = secondBefore[i];
        const std::size_t b = a == i ? i : secondBefore[a];
        if (b != a && b >= 1 && !onGround(history, p) && !onGround(history, points[b])) {
            const double recent = signedTurn_rad(points[a].heading_rad, p.heading_rad) / seconds(p.time_us - points[a].time_us);
            const double before =
                signedTurn_rad(points[b].heading_rad, points[a].heading_rad) / seconds(points[a].time_us - points[b].time_us);
            const bool right = recent >= limits_.turning_radps && before >= limits_.turning_radps;
            const bool left = recent <= -limits_.turning_radps && before <= -limits_.turning_radps;
            // Wrong now and a window ago: a roll into a reversed turn takes its time.
            const auto against = [&](double bank_rad) {
                return (right && bank_rad > limits_.bankSlack_rad) || (left && bank_rad < -limits_.bankSlack_rad);
            };
            wrong = against(p.bank_rad) && against(points[a].bank_rad);
            if (wrong && !reported)
                add(out, history, p, "bank",
                    fmt::format("bank {:.1f}° while turning {} at {:.1f}°/s", p.bank_rad * kDeg, right ? "right" : "left",
                                recent * kDeg));
        }
        reported = wrong;
    }
}

void TrajectoryChecker::checkRocking(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const auto window_us = static_cast<std::int64_t>(limits_.rockWindow_s * 1e6);
    for (const bool pitch : {true, false}) {
        // Swings of the angle, turned into the times at which it reversed.
        SwingReversals reversals(limits_.rockSwing_rad, window_us);
        bool reported = false;
        bool airborne = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TrajectoryPoint& p = points[i];
            const double v = pitch ? p.pitch_rad : p.bank_rad;
            if (onGround(history, p)) {
                airborne = false;
                continue;
            }
            if (!airborne) {  // a new stretch in the air
                airborne = true;
                reversals.start(v);
            }
            if (!reversals.add(p.time_us, v)) continue;
            const bool rocking = static_cast<int>(reversals.within()) >= limits_.rockReversals;
            if (rocking && !reported)
                add(out, history, p, "rocking",
                    fmt::format("{} swings {} times in {:.0f} s", pitch ? "pitch" : "bank", reversals.within(),
                                limits_.rockWindow_s));
            reported = rocking;
        }
    }
}

void TrajectoryChecker::checkSentSpeeds(const Shown& history, std::vector<Violation>& out) const {
    if (!history.speedsRecorded) return;
    const auto& points = history.points;
    const auto settle_us = static_cast<std::int64_t>(limits_.groundVerticalSpeed_s * 1e6);
    bool slowReported = false;
    bool sinkReported = false;
    std::int64_t sinkingSince_us = -1;
    // The creation carries no speeds (airspeed 0 by design), nor the frames it is held in: the
    // updates do.
    for (std::size_t i = history.firstUpdate; i < points.size(); ++i) {
        const TrajectoryPoint& p = points[i];
        const bool ground = onGround(history, p);
        const bool slow = !ground && p.airspeed_kt <= 0.0;
        if (slow && !slowReported)
            add(out, history, p, "airspeed", fmt::format("{:.1f} kt in the air", p.airspeed_kt));
        slowReported = slow;
        const bool sinking = ground && std::fabs(p.verticalSpeed_fps) > 0.01;
        if (!sinking) {
            sinkingSince_us = -1;
            sinkReported = false;
            continue;
        }
        if (sinkingSince_us < 0) sinkingSince_us = p.time_us;
        if (p.time_us - sinkingSince_us > settle_us && !sinkReported) {
            add(out, history, p, "vertical", fmt::format("vertical speed {:.2f} ft/s on the ground", p.verticalSpeed_fps));
            sinkReported = true;
        }
    }
}

// The vertical speed over two seconds against the two seconds before, in the air. The climb
// is measured over the program's ticks, as the vertical speed rule's is.
void TrajectoryChecker::checkClimbChange(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<std::size_t> before =
        pointsBefore(points, static_cast<std::int64_t>(limits_.climbChangeWindow_s * 1e6));
    const auto rate_fpm = [&](const TrajectoryPoint& a, const TrajectoryPoint& b) {
        return (b.alt_ft - a.alt_ft) / motionSeconds(a, b, limits_.tick_s) * 60.0;
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = before[i];
        if (a == i) continue;
        const std::size_t b = before[a];
        if (b == a || b == 0) continue;
        if (onGround(history, points[b]) || onGround(history, points[a]) || onGround(history, points[i])) continue;
        const double change_fpm = rate_fpm(points[a], points[i]) - rate_fpm(points[b], points[a]);
        const double limit_fpm = limits_.climbChange_fpmps * limits_.climbChangeWindow_s;
        if (std::fabs(change_fpm) > limit_fpm)
            add(out, history, points[i], "climb change",
                fmt::format("vertical speed {:.0f} ft/min after {:.0f} ft/min two seconds before",
                            rate_fpm(points[a], points[i]), rate_fpm(points[b], points[a])));
    }
}

// The broken rules at the creation's seam: where the times a rule compares reach back before the
// first update (the acceleration's two windows of 5 s, the speed band's 2 s, a window of a second).
void TrajectoryChecker::markCreationSeam(const Shown& history, std::vector<Violation>& broken) const {
    if (history.firstUpdate >= history.points.size()) return;
    const auto reach_s = [&](const std::string& rule) {
        if (rule == "acceleration") return 2.0 * limits_.accelerationWindow_s;
        if (rule == "climb change") return 2.0 * limits_.climbChangeWindow_s;
        if (rule == "speed band") return limits_.speedBand_s;
        if (rule == "air speed change") return limits_.airSpeedSample_s + limits_.window_s;
        if (rule == "ground speed change" || rule == "take-off speed change")
            return limits_.speedSample_s + limits_.window_s;
        return limits_.window_s;
    };
    const std::int64_t firstUpdate_us = history.points[history.firstUpdate].time_us;
    for (Violation& v : broken)
        if (v.objectId == history.objectId && v.time_us <= firstUpdate_us + microseconds(reach_s(v.rule)))
            v.atCreation = true;
}

CheckReport TrajectoryChecker::report(const ObjectHistory& recorded) const {
    CheckReport out;
    const Shown history = shown(recorded);
    checkCreation(history, out.broken);
    checkSteps(history, out);
    checkAttitudeAndHeight(history, out.broken);
    checkWindows(history, out.broken);
    checkTrack(history, out.broken);
    checkBankSide(history, out.broken);
    checkRocking(history, out.broken);
    checkSentSpeeds(history, out.broken);
    if (limits_.airlinerRules) {
        checkAcceleration(history, out.broken);
        checkRollHeading(history, out.broken);
        checkClimbChange(history, out.broken);
    }
    if (limits_.groundRules) {
        checkGroundSpeedChange(history, out.broken);
        checkNose(history, out.broken);
        checkTurnRadius(history, out.broken);
        checkApproachDescent(history, out.broken);
    }
    checkSpeedBand(history, out.broken);
    checkFeedPosition(history, out.broken);
    checkOnGround(history, out.broken);
    if (limits_.envelopeRules) {
        checkAttitudeRates(history, out.broken);
        checkAirSpeedChange(history, out.broken);
        checkTakeOffSpeedChange(history, out.broken);
        checkLiftOffSpeed(history, out.broken);
    }
    checkTurnRound(history, out.broken);
    markCreationSeam(history, out.broken);
    gf_setOpenFaultsApart(out);
    return out;
}

CheckReport TrajectoryChecker::report(const std::vector<ObjectHistory>& histories) const {
    CheckReport out;
    for (const ObjectHistory& history : histories) {
        CheckReport found = report(history);
        out.broken.insert(out.broken.end(), found.broken.begin(), found.broken.end());
        out.catchUps.insert(out.catchUps.end(), found.catchUps.begin(), found.catchUps.end());
        out.openFaults.insert(out.openFaults.end(), found.openFaults.begin(), found.openFaults.end());
    }
    return out;
}

std::vector<Violation> TrajectoryChecker::check(const ObjectHistory& history) const { return report(history).broken; }

std::vector<Violation> TrajectoryChecker::check(const std::vector<ObjectHistory>& histories) const {
    return report(histories).broken;
}

}  // namespace testsupport
