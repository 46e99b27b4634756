// Flights in the air whose records a pilot would not take at their word: runs of two to four
// records from another receiver (track angles 10-20° off, altitudes 100-200 ft off the same
// way, as in a real turning climb-out whose positions turned smoothly from 216° to 227°), and a
// steady turn reported in whole degrees of track and whole seconds of time. The aircraft flies
// the flight, not the records: the bank and the pitch settle on the turn and the climb (no
// reversal after a swing of 5°), the heading follows the true course, the vertical speed
// changes by a few hundred ft/min per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/geo.h"
#include "profile_scenario.h"
#include "support/trajectory_geometry.h"

namespace traffictest {
namespace {

constexpr double kWindowTestDeg = core::kRadiansPerDegree;
constexpr double kWindowFirstRecord_s = 1'700'000'000.0;
constexpr double kWindowGround_ft = 356.0;

// A steady flight: one speed, one turn rate, one vertical rate.
struct WindowSteadyAir {
    double speed_kt = 0.0;
    double turn_degps = 0.0;
    double climb_fpm = 0.0;
    double course_deg = 0.0;
    double alt_ft = 0.0;
    double seconds = 0.0;
};

// How the records of a flight come: another receiver's runs (from-to record indices, the way its
// tracks and altitudes lie off), whole degrees of track, whole seconds of time.
struct WindowReception {
    struct Run {
        std::size_t from = 0;
        std::size_t to = 0;  // inclusive
        double trackOff_deg = 0.0;
        double altOff_ft = 0.0;
    };
    std::vector<Run> otherReceiver;
    bool wholeDegrees = false;
    bool wholeSeconds = false;
    double every_s = 2.0;  // the records' cadence, within 15 % with whole seconds of time
    std::uint32_t seed = 43;
};

MotionProfile lf_windowTestProfile(const std::string& name, const WindowSteadyAir& f, const WindowReception& r) {
    MotionProfile p;
    p.name = name;
    p.callsign = "BAW4307";
    p.model = "A320";
    p.defaultGround_ft = kWindowGround_ft;
    std::mt19937 engine(r.seed);
    const auto uniform = [&](double low, double high) {
        return low + (high - low) * (static_cast<double>(engine()) / 4294967296.0);
    };
    core::Position at{50.06, 8.47};
    double course = f.course_deg;
    double alt = f.alt_ft;
    constexpr double kStep_s = 0.05;
    // The records' true times, stamped (whole seconds) to the second below.
    double nextRecord = 0.0;
    for (double t = 0.0; t < f.seconds; t += kStep_s) {
        if (t >= nextRecord - 1e-9) {
            feed::LiveTrafficRecord rec;
            rec.hexId = 0x4C4307;
            rec.callsign = p.callsign;
            rec.model = p.model;
            rec.recordTime_s = kWindowFirstRecord_s + (r.wholeSeconds ? std::floor(t) : t);
            const core::Position noisy = core::gf_destinationPoint(at, uniform(0.0, core::kTwoPi), uniform(0.0, 10.0) / 0.3048);
            rec.lat_deg = noisy.lat_deg;
            rec.lon_deg = noisy.lon_deg;
            rec.groundSpeed_kt = std::round(f.speed_kt);
            rec.airborne = true;
            double track = course;
            double recordAlt = alt;
            const std::size_t index = p.records.size();
            for (const WindowReception::Run& run : r.otherReceiver)
                if (index >= run.from && index <= run.to) {
                    track += run.trackOff_deg;
                    recordAlt += run.altOff_ft;
                }
            rec.track_deg = std::fmod((r.wholeDegrees ? std::round(track) : track + uniform(-1.0, 1.0)) + 720.0, 360.0);
            rec.alt_ft = std::round(recordAlt / 25.0) * 25.0;
            rec.verticalRate_fpm = std::round(f.climb_fpm + uniform(-50.0, 50.0));
            rec.airspeed_kt = f.speed_kt + 10.0;
            p.records.push_back(rec);
            p.trueCourses_deg.push_back(std::fmod(course + 720.0, 360.0));
            nextRecord += r.wholeSeconds ? r.every_s * uniform(0.85, 1.15) : r.every_s;
        }
        at = core::gf_destinationPoint(at, course * kWindowTestDeg, f.speed_kt * core::kFeetPerNm / 3600.0 * kStep_s);
        course += f.turn_degps * kStep_s;
        alt += f.climb_fpm / 60.0 * kStep_s;
    }
    p.runSeconds = static_cast<int>(f.seconds + 30.0 + 10.0);
    return p;
}

struct WindowAttitude {
    std::size_t bankReversals = 0;   // the most within 10 s, after swings of 5°
    std::size_t pitchReversals = 0;
    double largestClimbChange_fpmps = 0.0;  // a second's vertical speed against the second before
    double largestHeadingOff_deg = 0.0;     // against the true course
    double lowestBank_deg = 1e9;  // unsigned
    double highestBank_deg = 0.0;
};

class FeedWindowFlight : public ProfileScenario {
protected:
    // The attitude flown from `settledAfter_s` after its creation until 10 s before its last record
    // was due: the last records have fewer after them to be read with, and after the last one it
    // flies on straight along a silent track.
    WindowAttitude fly(const MotionProfile& profile, double settledAfter_s = 0.0) {
        const ProfileRun run = runProfile(profile);
        WindowAttitude a;
        testsupport::trajectory::SwingReversals bank(5.0 * kWindowTestDeg, 10'000'000);
        testsupport::trajectory::SwingReversals pitch(5.0 * kWindowTestDeg, 10'000'000);
        const std::int64_t lastDue_us = run.dueTrack.empty() ? 0 : run.dueTrack.back().due_us - 10'000'000;
        for (const testsupport::ObjectHistory& history : run.histories) {
            if (history.atcId != profile.callsign || history.points.size() < 2) continue;
            const auto& points = history.points;
            const std::int64_t from_us = points[1].time_us + static_cast<std::int64_t>(settledAfter_s * 1e6);
            std::size_t first = 1;
            while (first + 1 < points.size() && points[first].time_us < from_us) ++first;
            bank.start(points[first].bank_rad);
            pitch.start(points[first].pitch_rad);
            std::size_t secondAgo = first;
            std::size_t twoSecondsAgo = first;
            for (std::size_t i = first; i < points.size() && points[i].time_us <= lastDue_us; ++i) {
                const testsupport::TrajectoryPoint& p = points[i];
                if (bank.add(p.time_us, p.bank_rad)) a.bankReversals = std::max(a.bankReversals, bank.within());
                if (pitch.add(p.time_us, p.pitch_rad)) a.pitchReversals = std::max(a.pitchReversals, pitch.within());
                if (p.time_us - points[secondAgo].time_us >= 1'000'000) {
                    const auto rate_fpm = [&](std::size_t from, std::size_t to) {
                        return (points[to].alt_ft - points[from].alt_ft) /
                               (static_cast<double>(points[to].time_us - points[from].time_us) * 1e-6) * 60.0;
                    };
                    if (secondAgo != twoSecondsAgo)
                        a.largestClimbChange_fpmps = std::max(
                            a.largestClimbChange_fpmps, std::fabs(rate_fpm(secondAgo, i) - rate_fpm(twoSecondsAgo, secondAgo)));
                    twoSecondsAgo = secondAgo;
                    secondAgo = i;
                }
                if (const auto course = gf_trueCourseAt(profile, run.dueTrack, p.time_us))
                    a.largestHeadingOff_deg = std::max(
                        a.largestHeadingOff_deg, std::fabs(std::remainder(p.heading_rad / kWindowTestDeg - *course, 360.0)));
                a.lowestBank_deg = std::min(a.lowestBank_deg, std::fabs(p.bank_rad / kWindowTestDeg));
                a.highestBank_deg = std::max(a.highestBank_deg, std::fabs(p.bank_rad / kWindowTestDeg));
            }
        }
        EXPECT_EQ(testsupport::gf_stretchText(testsupport::gf_brokenStretches(run.report.broken)), "");
        return a;
    }
};

// A turning climb-out at 1,800 ft/min, turning 1.2°/s, whose records come in runs of two to four
// from another receiver: tracks 14° left of the course and altitudes 150 ft high, or 12° right
// and 125 ft low.
TEST_F(FeedWindowFlight, RunsFromAnotherReceiverNeitherRockTheWingsNorBobTheNose) {
    WindowReception r;
    r.otherReceiver = {{5, 7, -14.0, 150.0}, {12, 13, 12.0, -125.0}, {18, 21, -14.0, 150.0}, {27, 29, 12.0, -125.0}};
    const MotionProfile p = lf_windowTestProfile("TurningClimbTwoReceivers", {190.0, 1.2, 1800.0, 216.0, 2500.0, 70.0}, r);
    const WindowAttitude a = fly(p);
    EXPECT_LE(a.bankReversals, 1u);
    EXPECT_LE(a.pitchReversals, 1u);
    EXPECT_LE(a.largestClimbChange_fpmps, 1000.0);
    EXPECT_LE(a.largestHeadingOff_deg, 10.0);
}

// A steady turn of 2.15°/s at 226 kt (a bank of about 24°) reported in whole degrees of track
// and whole seconds of time, a record every 2 s or every second. Once in the turn
// the bank holds within 2° of 24°.
struct CoarseCase {
    const char* name;
    bool wholeSeconds;
    double every_s;
};

class CoarseRecords : public FeedWindowFlight, public ::testing::WithParamInterface<CoarseCase> {};

TEST_P(CoarseRecords, OfASteadyTurnHoldTheBank) {
    WindowReception r;
    r.wholeDegrees = true;
    r.wholeSeconds = GetParam().wholeSeconds;
    r.every_s = GetParam().every_s;
    const MotionProfile p = lf_windowTestProfile("SteadyTurnCoarseRecords", {226.0, 2.15, 0.0, 30.0, 4000.0, 90.0}, r);
    const WindowAttitude a = fly(p, 15.0);
    EXPECT_EQ(a.bankReversals, 0u);
    EXPECT_GE(a.lowestBank_deg, 22.0);
    EXPECT_LE(a.highestBank_deg, 26.0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, CoarseRecords,
                         ::testing::Values(CoarseCase{"WholeDegreesAndSeconds", true, 2.0},
                                           CoarseCase{"WholeDegreesAndSecondsEverySecond", true, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest
