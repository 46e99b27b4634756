/*
 * Walks the histories that carry the profile's callsign, thins their points to the wanted spacing
 * and sets each kept point against the feed interpolated at the same time. Speed comes from the
 * positions, so it shows the motion really made.
 */
#include "motion_trace.h"

#include <cmath>

#include <fmt/format.h>

#include "core/geo.h"

namespace motionreport {

std::string gf_traceText(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                         const testsupport::TrajectoryChecker& checker, double every_s) {
    std::string text = fmt::format("{}\n{:>8} {:>6} {:>6} {:>7} {:>7} {:>6} {:>6} {:>5} {:>7} {:>3} {:>3}\n", profile.name, "time s",
                                   "kt", "feed", "along m", "side m", "hdg", "track", "bank", "agl ft", "gnd", "fgd");
    const auto every_us = static_cast<std::int64_t>(every_s * 1e6);
    for (const testsupport::ObjectHistory& history : run.histories) {
        if (history.atcId != profile.callsign) continue;
        const auto& points = history.points;
        std::int64_t nextAt_us = 0;
        std::size_t last = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const testsupport::TrajectoryPoint& p = points[i];
            // The next line is due from the point just printed, not from a fixed grid: with points
            // 0.3 s apart and every_s 1, lines come 1.2 s apart.
            if (p.time_us < nextAt_us) continue;
            nextAt_us = p.time_us + every_us;
            const double dt_s = static_cast<double>(p.time_us - points[last].time_us) * 1e-6;
            const core::Position here{p.lat_deg, p.lon_deg};
            // An average since the last printed point (point 0 for the first line): 0.1 nm in 2 s
            // gives 180 kt.
            const double speed_kt =
                dt_s > 0.0 ? core::gf_distanceNm({points[last].lat_deg, points[last].lon_deg}, here) / dt_s * 3600.0 : 0.0;
            last = i;
            const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, p.time_us);
            double along_m = 0.0;
            double side_m = 0.0;
            // Without a feed position both offsets print as 0; the dashes in the feed columns tell
            // that from a true 0.
            if (feed) {
                const core::Position there{feed->lat_deg, feed->lon_deg};
                const double d_m = core::gf_distanceNm(there, here) * core::kMetresPerNm;
                // The angle from the feed's track to the aircraft, in radians, makes ahead and
                // right positive: track 90°, aircraft 100 m due south, gives along 0, side 100.
                const double off = d_m > 0.0 ? core::gf_initialBearing(there, here) - feed->track_deg * core::kRadiansPerDegree : 0.0;
                along_m = d_m * std::cos(off);
                side_m = d_m * std::sin(off);
            }
            // Altitude 512 ft over ground at 500 ft with a staticCg_ft of 12 reads 0.
            const double agl_ft = p.alt_ft - profile.groundElevation_ft(p.lat_deg, p.lon_deg) - history.staticCg_ft;
            text += fmt::format("{:8.1f} {:6.1f} {:>6} {:7.0f} {:7.0f} {:6.1f} {:>6} {:5.1f} {:7.0f} {:>3} {:>3}\n",
                                static_cast<double>(p.time_us) * 1e-6, speed_kt,
                                feed ? fmt::format("{:.0f}", feed->groundSpeed_kt) : "-", along_m, side_m,
                                p.heading_rad * core::kDegreesPerRadian,
                                feed ? fmt::format("{:.1f}", feed->track_deg) : "-", p.bank_rad * core::kDegreesPerRadian, agl_ft,
                                checker.onGround(history, p) ? "G" : "A", feed ? (feed->airborne ? "A" : "G") : "-");
        }
    }
    return text;
}

}  // namespace motionreport
