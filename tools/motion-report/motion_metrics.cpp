#include "motion_metrics.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/geo.h"

namespace motionreport {

namespace {

constexpr double kTouchdownGoal_s = 10.0;
constexpr double kMedianGoal_m = 25.0;
constexpr double kP95Goal_m = 150.0;
constexpr double kAirHeadingGoal_deg = 15.0;
constexpr double kGroundHeadingSpeed_kt = 10.0;
constexpr std::size_t kSampleEvery = 10;  // positions: one every 0.1 s

double angleDiff_deg(double a_deg, double b_deg) { return std::fabs(std::remainder(a_deg - b_deg, 360.0)); }

// Records due further apart than this left a gap: where the aircraft went meanwhile is in none of
// them (a departure that turned onto the runway and began its roll in 35 s without a record).
constexpr std::int64_t kRecordGap_us = 5'000'000;

// Whether the records due around the time lie further apart than a gap.
bool inAGap(const std::vector<testsupport::ReportedPoint>& dueTrack, std::int64_t time_us) {
    const auto next = std::upper_bound(dueTrack.begin(), dueTrack.end(), time_us,
                                       [](std::int64_t t, const testsupport::ReportedPoint& r) { return t < r.due_us; });
    return next != dueTrack.begin() && next != dueTrack.end() && next->due_us - std::prev(next)->due_us > kRecordGap_us;
}

// The course the heading is held to: the one the profile's aircraft truly flew; on the ground in a
// gap of its records, where no record says where it went, the way the aircraft itself moves (a taxiing
// airliner's nose is within a few degrees of it). Measured against the true courses of the records
// either side of a 35 s gap, a taxi that turned onto the runway read 80-92° off.
double heldToCourse_deg(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                        const testsupport::TrajectoryPoint& before, const testsupport::TrajectoryPoint& at, bool ground,
                        double feedTrack_deg) {
    if (ground && inAGap(run.dueTrack, at.time_us) && (before.lat_deg != at.lat_deg || before.lon_deg != at.lon_deg))
        return core::gf_initialBearing({before.lat_deg, before.lon_deg}, {at.lat_deg, at.lon_deg}) * core::kDegreesPerRadian;
    return traffictest::gf_trueCourseAt(profile, run.dueTrack, at.time_us).value_or(feedTrack_deg);
}

// The simulator time the feed's aircraft was at a record time: the records are due at their
// own spacing after the first.
std::int64_t dueOf(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run, double time_s) {
    return run.dueTrack.front().due_us +
           static_cast<std::int64_t>(std::llround((time_s - profile.records.front().recordTime_s) * 1e6));
}

// The nearest transition of the aircraft to the feed's, in seconds after it.
std::optional<double> nearestLate_s(const std::vector<std::int64_t>& own_us, std::int64_t feed_us) {
    std::optional<double> best;
    for (const std::int64_t t : own_us) {
        const double late_s = static_cast<double>(t - feed_us) * 1e-6;
        if (!best || std::fabs(late_s) < std::fabs(*best)) best = late_s;
    }
    return best;
}

std::string lateText(const std::vector<std::optional<double>>& lates) {
    if (lates.empty()) return "-";
    std::string text;
    for (const auto& late : lates) {
        if (!text.empty()) text += ",";
        text += late ? fmt::format("{:+.1f}", *late) : std::string("never");
    }
    return text;
}

bool within(const std::vector<std::optional<double>>& lates, double limit_s) {
    return std::all_of(lates.begin(), lates.end(), [&](const auto& late) { return late && std::fabs(*late) <= limit_s; });
}

}  // namespace

double gf_percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

ProfileMetrics gf_measure(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                          const testsupport::TrajectoryChecker& checker) {
    ProfileMetrics m;
    m.name = profile.name;
    const auto stretches = testsupport::gf_brokenStretches(run.report.broken);
    m.stretches = stretches.size();
    for (const testsupport::BrokenStretch& s : stretches) ++m.stretchesByRule[s.rule];
    m.firstStretches = testsupport::gf_stretchText(
        std::vector<testsupport::BrokenStretch>(stretches.begin(), stretches.begin() + std::min<std::size_t>(stretches.size(), 5)));
    std::vector<std::int64_t> touchdowns_us;
    std::vector<std::int64_t> liftOffs_us;
    for (const testsupport::ObjectHistory& history : run.histories) {
        if (history.atcId != profile.callsign || run.dueTrack.empty()) continue;
        const auto& points = history.points;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const bool ground = checker.onGround(history, points[i]);
            if (i >= 2 && ground != checker.onGround(history, points[i - 1]))
                (ground ? touchdowns_us : liftOffs_us).push_back(points[i].time_us);
            if (i % kSampleEvery != 0) continue;
            const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, points[i].time_us);
            if (!feed) continue;
            m.distances_m.push_back(core::gf_distanceNm({points[i].lat_deg, points[i].lon_deg}, {feed->lat_deg, feed->lon_deg}) *
                                    core::kMetresPerNm);
            const double course = heldToCourse_deg(profile, run, points[i - 1], points[i], ground, feed->track_deg);
            const double error = angleDiff_deg(points[i].heading_rad * core::kDegreesPerRadian, course);
            if (!ground && feed->airborne) m.airHeadingError_deg = std::max(m.airHeadingError_deg, error);
            if (ground && !feed->airborne && feed->groundSpeed_kt > kGroundHeadingSpeed_kt)
                m.groundHeadingError_deg = std::max(m.groundHeadingError_deg, error);
        }
    }
    for (const double t : profile.touchdowns_s) m.touchdownLate_s.push_back(nearestLate_s(touchdowns_us, dueOf(profile, run, t)));
    for (const double t : profile.liftOffs_s) m.liftOffLate_s.push_back(nearestLate_s(liftOffs_us, dueOf(profile, run, t)));
    return m;
}

std::string gf_reportText(const std::vector<ProfileMetrics>& profiles) {
    std::string text = fmt::format("{:<42} {:>9} {:>8} {:>8} {:>13} {:>13} {:>8} {:>8}\n", "profile", "stretches",
                                   "median m", "p95 m", "touchdown s", "lift-off s", "air hdg", "gnd hdg");
    std::vector<double> all_m;
    std::size_t stretches = 0;
    std::map<std::string, std::size_t> byRule;
    bool timesWithin = true;
    double air = 0.0;
    double ground = 0.0;
    for (const ProfileMetrics& m : profiles) {
        text += fmt::format("{:<42} {:>9} {:>8.1f} {:>8.1f} {:>13} {:>13} {:>8.1f} {:>8.1f}\n", m.name, m.stretches,
                            gf_percentile(m.distances_m, 0.5), gf_percentile(m.distances_m, 0.95),
                            lateText(m.touchdownLate_s), lateText(m.liftOffLate_s), m.airHeadingError_deg,
                            m.groundHeadingError_deg);
        all_m.insert(all_m.end(), m.distances_m.begin(), m.distances_m.end());
        stretches += m.stretches;
        for (const auto& [rule, count] : m.stretchesByRule) byRule[rule] += count;
        timesWithin = timesWithin && within(m.touchdownLate_s, kTouchdownGoal_s) && within(m.liftOffLate_s, kTouchdownGoal_s);
        air = std::max(air, m.airHeadingError_deg);
        ground = std::max(ground, m.groundHeadingError_deg);
    }
    const double median = gf_percentile(all_m, 0.5);
    const double p95 = gf_percentile(all_m, 0.95);
    text += fmt::format("{:<42} {:>9} {:>8.1f} {:>8.1f} {:>13} {:>13} {:>8.1f} {:>8.1f}\n", "total", stretches, median, p95,
                        timesWithin ? "all <=10" : "NOT all", "", air, ground);
    const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    text += fmt::format("goals: 0 stretches {}; median <= {:.0f} m {}; p95 <= {:.0f} m {}; touchdown and lift-off within "
                        "{:.0f} s of the feed {}; air heading error <= {:.0f}° {}\n",
                        verdict(stretches == 0), kMedianGoal_m, verdict(median <= kMedianGoal_m), kP95Goal_m,
                        verdict(p95 <= kP95Goal_m), kTouchdownGoal_s, verdict(timesWithin), kAirHeadingGoal_deg,
                        verdict(air <= kAirHeadingGoal_deg));
    // Which rules broke, for whoever mends the motion.
    if (!byRule.empty()) {
        text += "stretches by rule:";
        for (const auto& [rule, count] : byRule) text += fmt::format(" {} {},", rule, count);
        text.back() = '\n';
    }
    return text;
}

}  // namespace motionreport
