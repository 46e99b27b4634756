#include "motion_trace.h"

#include <cmath>

#include <fmt/format.h>

#include "core/geo.h"

namespace motionreport {

namespace {

constexpr double kTraceEvery_s = 0.5;

double knotsBetween(const testsupport::TrajectoryPoint& a, const testsupport::TrajectoryPoint& b) {
    const double s = static_cast<double>(b.time_us - a.time_us) * 1e-6;
    if (s <= 0.0) return 0.0;
    return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) / s * 3600.0;
}

}  // namespace

std::string gf_traceText(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                         const testsupport::TrajectoryChecker& checker) {
    std::string text = fmt::format("{}: t s | flown kt, heading, course, height ft, ground | feed kt, track, "
                                   "distance m, ahead m\n",
                                   profile.name);
    for (const testsupport::ObjectHistory& history : run.histories) {
        const auto& points = history.points;
        std::size_t last = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (static_cast<double>(points[i].time_us - points[last].time_us) * 1e-6 < kTraceEvery_s) continue;
            const auto& a = points[last];
            const auto& p = points[i];
            last = i;
            const double course = core::gf_initialBearing({a.lat_deg, a.lon_deg}, {p.lat_deg, p.lon_deg}) *
                                  core::kDegreesPerRadian;
            text += fmt::format("{:8.2f} | {:6.1f} {:5.1f} {:5.1f} {:7.1f} {}", static_cast<double>(p.time_us) * 1e-6,
                                knotsBetween(a, p), p.heading_rad * core::kDegreesPerRadian, course,
                                p.alt_ft - history.staticCg_ft, checker.onGround(history, p) ? "G" : "A");
            if (const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, p.time_us)) {
                const core::Position here{p.lat_deg, p.lon_deg};
                const core::Position there{feed->lat_deg, feed->lon_deg};
                const double dist_m = core::gf_distanceNm(here, there) * core::kMetresPerNm;
                const double bearing = core::gf_initialBearing(there, here);
                const double ahead_m = dist_m * std::cos(bearing - feed->track_deg * core::kRadiansPerDegree);
                text += fmt::format(" | {:6.1f} {:5.1f} {:6.1f} {:+7.1f} {}", feed->groundSpeed_kt, feed->track_deg,
                                    dist_m, ahead_m, feed->airborne ? "A" : "G");
            }
            text += "\n";
        }
    }
    return text;
}

}  // namespace motionreport
