// The trajectory checker's rates of an airliner (23-27): how quickly its pitch, its bank and its
// speed change, from the creation pose on, and the speed it lifts off at.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "support/trajectory_checker.h"
#include "support/trajectory_geometry.h"

namespace testsupport {

using namespace trajectory;

namespace {



// The speed over a sample of time up to each point, where the whole sample lies on the ground
// (or, for `air`, in the air); kNoSpeed elsewhere. Over the program's ticks, as the ground
// speed change rule measures it: a frame that carried a tick more than its time is no surge.
// The one stand snap (index `snap`) is left out, as the ground speed change rule leaves it.
std::vector<double> sampleSpeeds_kt(const std::vector<TrajectoryPoint>& points, const std::vector<char>& ground,
                                    bool air, std::size_t snap, double sample_s, double tick_s) {
    const std::vector<std::size_t> start = pointsBefore(points, microseconds(sample_s));
    std::vector<double> speed(points.size(), kNoSpeed);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t s = start[i];
        if (s == i || s == 0 || (ground[s] != 0) == air || (ground[i] != 0) == air || (snap > s && snap <= i)) continue;
        const double dt_s = motionSeconds(points[s], points[i], tick_s);
        if (dt_s > 0.0) speed[i] = horizontal_m(points[s], points[i]) / dt_s / kMetresPerKt_s;
    }
    return speed;
}

// The records' own lift-offs: an airborne record after one on the ground.
std::optional<double> recordsLiftOffNear_kt(const std::vector<ReportedPoint>& track, const TrajectoryPoint& at,
                                            double near_m) {
    std::optional<double> speed;
    double best_m = near_m;
    for (std::size_t k = 1; k < track.size(); ++k) {
        if (!track[k].airborne || track[k - 1].airborne) continue;
        const double d_m =
            core::gf_distanceNm({at.lat_deg, at.lon_deg}, {track[k].lat_deg, track[k].lon_deg}) * core::kMetresPerNm;
        if (d_m >= best_m) continue;
        best_m = d_m;
        speed = track[k].groundSpeed_kt;
    }
    return speed;
}

}  // namespace

// Within any second the pitch and the bank change no faster than an airliner's: it rotates at
// 2-3°/s and rolls into a turn at 3-5°/s. Climb-outs pitched at 5.5-9.1°/s, a departure's turn
// rolled to 21.9° of bank within a second, a creation's nose-up pose was put level in a frame.
void TrajectoryChecker::checkAttitudeRates(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i) continue;
        const double dt_s = seconds(points[i].time_us - points[a].time_us);
        const auto check = [&](double from_rad, double to_rad, double rate_rad, const char* rule, const char* angle) {
            if (std::fabs(to_rad - from_rad) <= rate_rad * dt_s) return;
            add(out, history, points[i], rule,
                fmt::format("{} {:.1f}° to {:.1f}° within {:.2f} s (limit {:.0f}°/s)", angle, from_rad * kDeg,
                            to_rad * kDeg, dt_s, rate_rad * kDeg));
        };
        // Negative pitch is nose up: shown as the pitch angle a pilot reads.
        check(-points[a].pitch_rad, -points[i].pitch_rad, limits_.pitchRate_rad, "pitch rate", "pitch");
        check(points[a].bank_rad, points[i].bank_rad, limits_.rollRate_rad, "roll rate", "bank");
    }
}

// In the air the speed changes within any second by a few knots: after a lift-off one surged
// 13 kt within a second, a descent whose records glitched once went 214 to 196 to 229 kt, and a
// climb-out stepped from 199 to 183 kt within a quarter of a second where two legs met. Over a
// second against the second before: a frame that stood still (a hitch of 2 m) is no surge.
void TrajectoryChecker::checkAirSpeedChange(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    const std::vector<double> speed_kt =
        sampleSpeeds_kt(points, history.ground, true, history.snap, limits_.airSpeedSample_s, limits_.tick_s);
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || speed_kt[i] == kNoSpeed || speed_kt[a] == kNoSpeed) continue;
        if (std::fabs(speed_kt[i] - speed_kt[a]) > limits_.airSpeedChange_kt)
            add(out, history, points[i], "air speed change",
                fmt::format("{:.1f} kt to {:.1f} kt within {:.2f} s in the air (limit {:.0f} kt)", speed_kt[a],
                            speed_kt[i], seconds(points[i].time_us - points[a].time_us), limits_.airSpeedChange_kt));
    }
}

// On a take-off roll (the ground run a lift-off ends) the speed changes within any second by at
// most what an airliner's engines give: rolls catching up on their records gained 7-7.7 kt/s.
// The speeds are read from positions a frame apart: a roll gaining 5 kt/s evenly reads 5.0-5.05 kt
// per second, which is no fault.
constexpr double kRollSpeedReadingSlack_kt = 0.1;

namespace {

// Changed from the simulator time between the windows' ends: the time between the middles of the
// two ground speed samples compared (each over the samples' span up to its point), on the
// program's ticks where the points carry them, as the samples' speeds are read. A sample's
// frames carry 3 or 4 ticks each (31-37 ms), so two samples a simulator second apart may stand
// for speeds 1.05 s of ticks apart: the demo's SAS706, its roll gaining 5.00 kt per second of
// ticks, read 5.28 kt within 1.03 s (5.11 kt/s).
double sampleSpan_s(const std::vector<TrajectoryPoint>& points, const std::vector<std::size_t>& sampleStart,
                    std::size_t a, std::size_t i, double tick_s) {
    const TrajectoryPoint& aStart = points[sampleStart[a]];
    const TrajectoryPoint& iStart = points[sampleStart[i]];
    const bool ticked = aStart.tick >= 0 && points[a].tick >= aStart.tick && iStart.tick >= aStart.tick &&
                        points[i].tick >= iStart.tick;
    if (ticked)
        return static_cast<double>((points[i].tick + iStart.tick) - (points[a].tick + aStart.tick)) / 2.0 * tick_s;
    return seconds((points[i].time_us + iStart.time_us) - (points[a].time_us + aStart.time_us)) / 2.0;
}

}  // namespace

void TrajectoryChecker::checkTakeOffSpeedChange(const Shown& history, std::vector<Violation>& out) const {
    const auto& points = history.points;
    std::vector<char> takeOffRun(points.size(), 0);
    bool liftOffAhead = false;
    for (std::size_t i = points.size(); i-- > 0;) {
        if (history.ground[i] == 0) liftOffAhead = true;
        else takeOffRun[i] = liftOffAhead ? 1 : 0;
    }
    const std::vector<double>& speed_kt = history.groundSample_kt;
    const std::vector<std::size_t> sampleStart = pointsBefore(points, microseconds(limits_.speedSample_s));
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t a = secondBefore[i];
        if (a == i || takeOffRun[i] == 0 || takeOffRun[a] == 0) continue;
        if (speed_kt[i] == kNoSpeed || speed_kt[a] == kNoSpeed) continue;
        const double span_s = sampleSpan_s(points, sampleStart, a, i, limits_.tick_s);
        if (span_s <= 0.0) continue;
        if (std::fabs(speed_kt[i] - speed_kt[a]) / span_s > limits_.takeOffSpeedChange_kt + kRollSpeedReadingSlack_kt)
            add(out, history, points[i], "take-off speed change",
                fmt::format("{:.1f} kt to {:.1f} kt within {:.2f} s on a take-off roll (limit {:.0f} kt)", speed_kt[a],
                            speed_kt[i], span_s, limits_.takeOffSpeedChange_kt));
    }
}

// An airliner lifts off at its rotation speed, 120 kt and more for the demo's types, and near the
// speed its records lift off at: a roll cut by an outage lifted off at 69-107 kt where its
// records were airborne from 160 kt. Records lifting off slower than an airliner's 100 kt tell a
// helicopter or a glider, which lift off as they do.
void TrajectoryChecker::checkLiftOffSpeed(const Shown& history, std::vector<Violation>& out) const {
    constexpr double kAirlinerRecords_kt = 100.0;
    constexpr double kRecordsNear_m = 5000.0;
    const auto& points = history.points;
    const std::vector<std::size_t>& secondBefore = history.secondBefore;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (history.ground[i] != 0 || history.ground[i - 1] == 0) continue;
        double limit_kt = limits_.airlinerLiftOff_kt;
        std::string why = "an airliner's";
        if (history.feed != nullptr) {
            const auto records_kt = recordsLiftOffNear_kt(history.feed->track, points[i], kRecordsNear_m);
            if (records_kt && *records_kt < kAirlinerRecords_kt) continue;
            if (records_kt && *records_kt * limits_.recordsLiftOffShare > limit_kt) {
                limit_kt = *records_kt * limits_.recordsLiftOffShare;
                why = fmt::format("its records' {:.0f} kt", *records_kt);
            }
        }
        const std::size_t a = secondBefore[i] == i ? 0 : secondBefore[i];
        const double dt_s = motionSeconds(points[a], points[i], limits_.tick_s);
        if (dt_s <= 0.0) continue;
        const double speed_kt = horizontal_m(points[a], points[i]) / dt_s / kMetresPerKt_s;
        if (speed_kt < limit_kt)
            add(out, history, points[i], "lift-off speed",
                fmt::format("lift-off at {:.1f} kt (limit {:.0f} kt: {})", speed_kt, limit_kt, why));
    }
}

}  // namespace testsupport
