// Departures at the service's cadence, with the feed's noise (the motion profiles): waiting at
// the runway, lining up, the take-off roll from a standstill and rolling, the lift-off and the
// climb-out. What a pilot holding short sees: the aircraft waits still, rolls nose first down
// the runway gaining speed as an airliner does, next to where the feed has it, and lifts off
// when the feed does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "profile_scenario.h"

namespace traffictest {
namespace {

const MotionProfile& profileNamed(const std::string& name) {
    for (const MotionProfile& p : gf_motionProfiles())
        if (p.name == name) return p;
    throw std::runtime_error("no motion profile " + name);
}

// The departures, and the touch-and-go's take-off half.
std::vector<ProfileHandle> departureProfiles() {
    const std::vector<ProfileHandle> all = gf_motionProfileHandles({0});
    std::vector<ProfileHandle> out;
    for (const char* name : {"LineUpAndWaitTakeOff", "RollingTakeOff", "ClimbOutTurningRight120", "ClimbOutTurningLeft95",
                             "ClimbOutTurningLeft180", "DepartureFirstRecordsSinking", "ClimbAheadOfTheFeedBelow2050ft",
                             "Outlier300m", "TouchAndGo"}) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const ProfileHandle& h) { return h.name == name; });
        if (found == all.end()) throw std::runtime_error(std::string("no motion profile ") + name);
        out.push_back(*found);
    }
    return out;
}

class TakeOffFollow : public ProfileScenario {
protected:
    // The simulator time of the feed's lift-off: its records are due at their own spacing.
    static std::int64_t feedDue_us(const MotionProfile& profile, const ProfileRun& run, double recordTime_s) {
        return run.dueTrack.front().due_us +
               static_cast<std::int64_t>(std::llround((recordTime_s - profile.records.front().recordTime_s) * 1e6));
    }

    // The simulator times at which the aircraft left the ground.
    std::vector<std::int64_t> liftOffs_us(const ProfileRun& run, const std::string& callsign) const {
        std::vector<std::int64_t> out;
        for (const testsupport::ObjectHistory& h : run.histories) {
            if (h.atcId != callsign) continue;
            for (std::size_t i = 2; i < h.points.size(); ++i)
                if (checker.onGround(h, h.points[i - 1]) && !checker.onGround(h, h.points[i])) out.push_back(h.points[i].time_us);
        }
        return out;
    }

    // The rules of the ground, the roll and the climb-out: next to the feed on the ground (30 m)
    // and in the air (300 m), speed changing by 8 kt/s at most over 5 s, the nose within 5° of
    // the way it rolls above 40 kt and within 30° above 3 kt, the feed's speed in the air; and
    // the lift-off within 3 s of the feed's.
    void expectFollowsTheDeparture(const MotionProfile& profile) {
        const ProfileRun run = runProfile(profile);
        ASSERT_FALSE(run.dueTrack.empty());
        const std::set<std::string> rules{"position", "acceleration", "roll heading", "heading", "speed band", "on ground"};
        std::vector<testsupport::Violation> broken;
        for (const testsupport::Violation& v : run.report.broken)
            if (rules.contains(v.rule)) broken.push_back(v);
        EXPECT_EQ(summary(broken), "");
        const auto own = liftOffs_us(run, profile.callsign);
        ASSERT_FALSE(profile.liftOffs_s.empty());
        for (const double liftOff_s : profile.liftOffs_s) {
            const std::int64_t feed_us = feedDue_us(profile, run, liftOff_s);
            const auto nearest = std::min_element(own.begin(), own.end(), [&](std::int64_t a, std::int64_t b) {
                return std::llabs(a - feed_us) < std::llabs(b - feed_us);
            });
            ASSERT_NE(nearest, own.end()) << "never lifted off";
            EXPECT_LE(std::fabs(static_cast<double>(*nearest - feed_us) * 1e-6), 3.0) << "lift-off against the feed's";
        }
    }
};

class DepartureFollow : public TakeOffFollow, public ::testing::WithParamInterface<ProfileHandle> {};

// Followed record by record, the roll jumped by 8 kt/s, fell 300-500 m behind its records and
// lifted off up to 39 s late; an aircraft created at the runway facing the scatter of its
// standing records turned where it stood while they rolled away; a slow line-up turn swung its
// nose 30° off the way it moved.
TEST_P(DepartureFollow, RollsWithTheFeedAndLiftsOffWhenItDoes) { expectFollowsTheDeparture(GetParam().profile()); }

INSTANTIATE_TEST_SUITE_P(Departures, DepartureFollow, ::testing::ValuesIn(departureProfiles()),
                         [](const auto& info) { return info.param.name; });

// An aircraft first seen waiting at the runway: its records at 0 kt scatter by some 10 m and
// tell no direction, their track does. Created facing the scatter (065° for a take-off on
// 250°), it turned where it stood, then crept toward the scatter; it lifted off 39 s late.
// Created on the feed's track, it stays put and keeps its heading until the feed rolls.
// The profile's 10 s at the runway made a minute: the standing records before them, scattered
// up to 10 m about their place as the feed scatters them.
MotionProfile withLongerWait(MotionProfile profile) {
    constexpr int kExtraRecords = 25;
    const feed::LiveTrafficRecord first = profile.records.front();
    std::vector<feed::LiveTrafficRecord> earlier;
    for (int i = kExtraRecords; i >= 1; --i) {
        feed::LiveTrafficRecord r = first;
        r.recordTime_s -= i * kProfileRecordEvery_s;
        const core::Position at =
            core::gf_destinationPoint({first.lat_deg, first.lon_deg}, i * 2.4, (4.0 + (i * 5) % 7) / 0.3048);
        r.lat_deg = at.lat_deg;
        r.lon_deg = at.lon_deg;
        earlier.push_back(r);
    }
    profile.records.insert(profile.records.begin(), earlier.begin(), earlier.end());
    profile.runSeconds += static_cast<int>(kExtraRecords * kProfileRecordEvery_s);
    return profile;
}

TEST_F(TakeOffFollow, WaitingAtTheRunwayItFacesTheFeedsTrackAndStandsStill) {
    for (const MotionProfile& profile : {profileNamed("ClimbOutTurningRight120"), profileNamed("ClimbOutTurningLeft180"),
                                         withLongerWait(profileNamed("ClimbOutTurningLeft95"))}) {
        SCOPED_TRACE(profile.name + " standing " +
                     std::to_string(profile.records.size() - profileNamed(profile.name).records.size() + 5) + " records");
        const double runway_deg = profile.records.front().track_deg;
        std::optional<double> created_deg;
        std::optional<core::Position> createdAt;
        double turned_deg = 0.0;
        double moved_m = 0.0;
        const double rollFrom_s = profileNamed(profile.name).records.front().recordTime_s + 10.0;  // the profiles stand 10 s
        observe = [&](int tick) {
            const traffic::SimAircraft* a = live(profile.callsign);
            if (a == nullptr || a->state != traffic::StateInSim || a->samples.empty()) return;
            const double heading_deg = a->heading_rad * core::kDegreesPerRadian;
            if (!created_deg) {
                created_deg = heading_deg;
                createdAt = a->position();
            }
            // While the sample it goes to is one of the standing records.
            if (a->samples.size() > 1 && a->samples[1].recordTime_s < rollFrom_s) {
                turned_deg = std::max(turned_deg, std::fabs(std::remainder(heading_deg - *created_deg, 360.0)));
                moved_m = std::max(moved_m, core::gf_distanceNm(*createdAt, a->position()) * core::kMetresPerNm);
            }
            (void)tick;
        };
        runProfile(profile);
        observe = nullptr;
        ASSERT_TRUE(created_deg);
        EXPECT_LE(std::fabs(std::remainder(*created_deg - runway_deg, 360.0)), 3.0) << "created facing the runway";
        EXPECT_LE(turned_deg, 3.0) << "turned while standing";
        EXPECT_LE(moved_m, 25.0) << "crept while standing";
        traffic::gf_resetTrafficState();
        link.sim->stepFrames(1);
    }
}

// A touch-and-go: the records of its run on the runway arrive during the landing roll, whose
// rule holds each one to the slowing roll's speed. Held, the run stayed at 115 kt where the feed
// gained to 143 kt, and the aircraft lifted off and climbed 30-45 m behind its records. From
// its slowest moment on the runway to 30 s after the lift-off it keeps up with the feed.
TEST_F(TakeOffFollow, TouchAndGoGainsSpeedOnTheRunwayAsTheFeedDoes) {
    const MotionProfile& profile = profileNamed("TouchAndGo");
    const ProfileRun run = runProfile(profile);
    ASSERT_FALSE(run.dueTrack.empty());
    ASSERT_FALSE(profile.liftOffs_s.empty());
    const auto slowest = std::min_element(profile.records.begin(), profile.records.end(), [](const auto& a, const auto& b) {
        return (a.airborne ? 1e9 : a.groundSpeed_kt) < (b.airborne ? 1e9 : b.groundSpeed_kt);
    });
    const std::int64_t from_us = feedDue_us(profile, run, slowest->recordTime_s);
    const std::int64_t to_us = feedDue_us(profile, run, profile.liftOffs_s.front() + 30.0);
    double behind_m = 0.0;
    for (const testsupport::ObjectHistory& h : run.histories) {
        if (h.atcId != profile.callsign) continue;
        for (const testsupport::TrajectoryPoint& p : h.points) {
            if (p.time_us < from_us || p.time_us > to_us) continue;
            const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, p.time_us);
            if (!feed) continue;
            const core::Position there{feed->lat_deg, feed->lon_deg};
            const core::Position here{p.lat_deg, p.lon_deg};
            const double d_m = core::gf_distanceNm(there, here) * core::kMetresPerNm;
            if (d_m <= 0.0) continue;
            const double along_m =
                d_m * std::cos(core::gf_initialBearing(there, here) - feed->track_deg * core::kRadiansPerDegree);
            behind_m = std::max(behind_m, -along_m);
        }
    }
    EXPECT_LE(behind_m, 15.0);
}

// Taxiing onto the runway on 200°, it stops on the centre line and waits half a minute; its
// records then roll on 250° from where it stands (the feed shows no line-up turn). It lines up
// while it waits: lined up only when the roll began, it turned for 7 s where it stood while its
// records rolled away, and ran 60-170 m behind them. In the second case the feed misses the
// first records of the roll (as the stop rules cut them from a noisy start): taking the feed's
// speed as even from the standstill to its 43 kt record, the aircraft rolled off at 1.3 kt/s
// and fell behind.
TEST_F(TakeOffFollow, LinesUpWhileItWaitsAtTheRunway) {
    for (const bool firstRollRecordsMissing : {false, true}) {
        SCOPED_TRACE(firstRollRecordsMissing ? "first records of the roll missing" : "every record");
        ScriptedFlight flight;
        flight.start = {.hexId = 0x4C7711, .callsign = "KLM4711", .model = "B738", .time_s = 1'700'000'000.0,
                        .lat_deg = 50.08, .lon_deg = 8.5, .alt_ft = 356.0, .speed_kt = 12.0, .track_deg = 200.0,
                        .airborne = false, .origin = "EDYD", .destination = "EGLL"};
        flight.recordEvery_s = kProfileRecordEvery_s;
        flight.stretches = {{20, 200, 200, 12, 12, 0, false}, {4, 200, 200, 12, 0, 0, false}, {30, 200, 200, 0, 0, 0, false},
                            {36, 250, 250, 0, 150, 0, false}, {30, 250, 250, 150, 170, 2500, true}};
        MotionProfile profile;
        profile.name = "LinesUpWhileWaiting";
        profile.callsign = flight.start.callsign;
        profile.model = flight.start.model;
        profile.records = flight.records();
        if (firstRollRecordsMissing)
            std::erase_if(profile.records, [&](const feed::LiveTrafficRecord& r) {
                return r.recordTime_s > flight.start.time_s + 55.0 && r.recordTime_s < flight.start.time_s + 64.0;
            });
        profile.defaultGround_ft = 356.0;
        profile.liftOffs_s = {flight.start.time_s + 90.0};
        profile.runSeconds = 90 + 30 + 60;
        expectFollowsTheDeparture(profile);
        traffic::gf_resetTrafficState();
        link.sim->stepFrames(1);
    }
}

// A departure taxiing at 9 kt whose next record comes 35 s later rolling on the runway at
// 43.5 kt, round a 104° corner: it turns onto the runway's 121° without swinging past it. The
// motion ran a curve that carried the aircraft 70° off its nose toward the far record; the
// vehicle driving it, left 16 m aside, turned through 151° at 10 kt and swung back at 9°/s
// (real departures: to 121-133° and back at 15°/s).
TEST_F(TakeOffFollow, AfterAGapAtTheRunwayEntryItTurnsOntoTheRunwayWithoutSwingingPast) {
    const MotionProfile& profile = profileNamed("TaxiThenA35sGapThenTheTakeOffRoll");
    const ProfileRun run = runProfile(profile);
    constexpr double kRunway_deg = 121.0;
    double past_deg = 0.0;
    for (const testsupport::ObjectHistory& h : run.histories)
        for (const testsupport::TrajectoryPoint& p : h.points)
            if (checker.onGround(h, p))
                past_deg = std::max(past_deg, core::gf_angleDifference(kRunway_deg * core::kRadiansPerDegree, p.heading_rad) *
                                                  core::kDegreesPerRadian);
    EXPECT_LE(past_deg, 5.0) << "the nose swung past the runway's heading";
}


// What the simulator showed of a departure against its feed each second, on the runway's frame:
// metres along the runway from the corner and to its right.
struct CornerSecond {
    double along_m = 0.0;
    double right_m = 0.0;
    double heading_deg = 0.0;
    double speed_kt = 0.0;
    double feedAlong_m = 0.0;
};

// The demo's departures (the stand-in's script): taxiing at 15 kt on 328° to the runway point,
// where the records turn onto the runway's 238° at once and the roll begins from 0 kt, gaining
// 3.75 kt a second, records every 2 s. An airliner slows and turns round the corner on a taxi's
// curve and rolls off from the runway's line. The demo's DAL1098 stopped 19 m down the runway and
// 5.6 m right of its line while the motion pivoted at the corner, stood 3 s, set off crabbing 16°
// across the line and rolled 100-230 m behind its records to the lift-off.
TEST_F(TakeOffFollow, AtACornerOntoTheRunwayItTurnsAtATaxisPaceAndRollsFromTheLine) {
    constexpr double kRunway_deg = 238.0;
    ScriptedFlight flight;
    flight.start = {.hexId = 0x48442B, .callsign = "KLM1802", .model = "B738", .time_s = 1'700'000'000.0,
                    .lat_deg = 50.08, .lon_deg = 8.5, .alt_ft = 356.0, .speed_kt = 15.0, .track_deg = 328.0,
                    .airborne = false, .origin = "EDYD", .destination = "LFPG"};
    flight.recordEvery_s = kProfileRecordEvery_s;
    flight.stretches = {{40, 328, 328, 15, 15, 0, false}, {40, 238, 238, 0, 150, 0, false}, {30, 238, 238, 160, 175, 2500, true}};
    MotionProfile profile;
    profile.name = "CornerOntoTheRunway";
    profile.callsign = flight.start.callsign;
    profile.model = flight.start.model;
    profile.records = flight.records();
    profile.defaultGround_ft = 356.0;
    profile.liftOffs_s = {flight.start.time_s + 80.0};
    profile.runSeconds = 80 + 30 + 30;
    const auto corner = std::find_if(profile.records.begin(), profile.records.end(),
                                     [](const feed::LiveTrafficRecord& r) { return r.track_deg == kRunway_deg; });
    ASSERT_NE(corner, profile.records.end());
    const core::Position cornerAt{corner->lat_deg, corner->lon_deg};
    const ProfileRun run = runProfile(profile);
    ASSERT_FALSE(run.dueTrack.empty());
    const auto onTheRunway = [&](double lat_deg, double lon_deg, double& along_m, double& right_m) {
        const core::Position at{lat_deg, lon_deg};
        const double d_m = core::gf_distanceNm(cornerAt, at) * core::kMetresPerNm;
        const double off = d_m > 0.0 ? core::gf_initialBearing(cornerAt, at) - kRunway_deg * core::kRadiansPerDegree : 0.0;
        along_m = d_m * std::cos(off);
        right_m = d_m * std::sin(off);
    };
    const std::int64_t cornerDue_us = feedDue_us(profile, run, corner->recordTime_s);
    std::vector<CornerSecond> seconds;
    for (const testsupport::ObjectHistory& h : run.histories) {
        if (h.atcId != profile.callsign) continue;
        for (std::size_t i = 100; i < h.points.size(); i += 100) {
            const testsupport::TrajectoryPoint& p = h.points[i];
            const testsupport::TrajectoryPoint& before = h.points[i - 100];
            const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, p.time_us);
            if (!checker.onGround(h, p) || (feed && feed->airborne)) break;
            if (!feed || p.time_us < cornerDue_us - 10'000'000) continue;
            CornerSecond s;
            onTheRunway(p.lat_deg, p.lon_deg, s.along_m, s.right_m);
            double feedRight_m = 0.0;
            onTheRunway(feed->lat_deg, feed->lon_deg, s.feedAlong_m, feedRight_m);
            s.heading_deg = p.heading_rad * core::kDegreesPerRadian;
            s.speed_kt = core::gf_distanceNm({before.lat_deg, before.lon_deg}, {p.lat_deg, p.lon_deg}) /
                         (static_cast<double>(p.time_us - before.time_us) / 3.6e9);
            seconds.push_back(s);
        }
    }
    ASSERT_GT(seconds.size(), 20u);
    double slowest_kt = 1e9, rollOffRight_m = 0.0, behind_m = 0.0, past_deg = 0.0;
    bool rolling = false;
    for (const CornerSecond& s : seconds) {
        slowest_kt = std::min(slowest_kt, s.speed_kt);
        if (!rolling && s.speed_kt >= 30.0) {
            rolling = true;
            rollOffRight_m = s.right_m;
        }
        if (s.feedAlong_m > 0.0) behind_m = std::max(behind_m, s.feedAlong_m - s.along_m);
        if (s.along_m > 0.0)
            past_deg = std::max(past_deg, -std::remainder(s.heading_deg - kRunway_deg, 360.0));
    }
    std::printf("  slowest %.1f kt, rolled off %.1f m right of the line, %.1f° past its heading, up to %.0f m behind the feed\n",
                slowest_kt, rollOffRight_m, past_deg, behind_m);
    EXPECT_GE(slowest_kt, 5.0) << "stood at the corner";
    EXPECT_LE(std::fabs(rollOffRight_m), 3.0) << "rolled off beside the runway's line";
    EXPECT_LE(past_deg, 5.0) << "swung past the runway's heading";
    EXPECT_LE(behind_m, 40.0) << "behind the feed on the runway";
}

}  // namespace
}  // namespace traffictest
