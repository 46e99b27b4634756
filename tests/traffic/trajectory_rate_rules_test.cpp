// The trajectory checker judges an aircraft from its creation pose, held until its first update,
// and holds it to an airliner's rates: pitch, roll, speed in the air and on a take-off roll, the
// speed it lifts off at, and on the ground no more turning than its records turn.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/trajectory_checker.h"
#include "support/trajectory_open_faults.h"
#include "trajectory_flight.h"

namespace {

using namespace trajectorytest;
using testsupport::ReportedPoint;
using testsupport::TrajectoryChecker;

// The history with its first update `held_s` after its creation: the simulator shows the
// creation pose until then (a creation waits some 2 s for its first update).
ObjectHistory heldAtCreation(ObjectHistory history, double held_s) {
    for (std::size_t i = 1; i < history.points.size(); ++i)
        history.points[i].time_us += static_cast<std::int64_t>(held_s * 1e6);
    return history;
}

struct RateCase {
    std::string name;
    std::function<ObjectHistory()> history;
    std::vector<std::string> rules;  // the rules it breaks; empty for a pass
};

// A take-off roll from a standstill at an even gain, up to `liftOff_kt`, then a climb.
Flight takeOff(double gain_ktps, double liftOff_kt) {
    Flight f(kGround_ft, 90);
    f.fly(0, 1).accelerate(0, liftOff_kt, liftOff_kt / gain_ktps).fly(liftOff_kt, 5, 0, 1500);
    return f;
}

// The frames the simulator showed the demo's SAS706 in on its take-off roll (150.1-151.4 s of a
// 180 s run): each frame's milliseconds and the program's ticks it carried.
constexpr std::pair<int, int> kDemoRollFrames[] = {
    {33, 3}, {68, 7}, {32, 3}, {36, 4}, {30, 2}, {36, 4}, {31, 4}, {36, 3}, {31, 3}, {37, 4}, {31, 3}, {36, 4}, {30, 3}, {36, 3},
    {30, 3}, {36, 4}, {31, 3}, {36, 3}, {36, 4}, {31, 3}, {33, 3}, {33, 4}, {33, 3}, {36, 4}, {31, 3}, {31, 3}, {36, 3}, {33, 4},
    {36, 3}, {31, 3}, {31, 4}, {36, 3}, {31, 3}, {36, 4}, {31, 3}, {36, 3}, {31, 4}, {37, 3}, {31, 3}, {31, 4}};

// A take-off roll gaining evenly per second of the program's ticks from 40 to 150 kt, shown in
// the demo's frames, then a lift-off and a climb.
Flight takeOffInTheDemosFrames(double gain_ktps) {
    Flight f(kGround_ft, 90);
    f.stampTicks().fly(40, 1);
    double speed_kt = 40.0;
    for (std::size_t frame = 0; speed_kt < 150.0; ++frame) {
        const auto [ms, ticks] = kDemoRollFrames[frame % std::size(kDemoRollFrames)];
        double way_ft = 0.0;
        for (int t = 0; t < ticks; ++t) {
            speed_kt += gain_ktps * 0.01;
            way_ft += speed_kt * core::kFeetPerNm / 3600.0 * 0.01;
        }
        const core::Position next = core::gf_destinationPoint({f.now.lat_deg, f.now.lon_deg}, f.now.heading_rad, way_ft);
        f.now.lat_deg = next.lat_deg;
        f.now.lon_deg = next.lon_deg;
        f.now.tick += ticks - 1;
        f.now.time_us += ms * 1000 - kTick_us;
        f.tick();
    }
    f.fly(150, 5, 0, 1500);
    return f;
}

const std::vector<RateCase>& rateCases() {
    static const std::vector<RateCase> cases{
        // From the creation pose: the frames before the first update are shown too.
        {"TaxiMovingFromItsFirstFrame", [] { return Flight(kGround_ft, 90).fly(15, 10).history; }, {}},
        {"TaxiStandingTwoSecondsAtItsCreationThenAtFifteenKnots",  // TRA5312 in the demo
         [] { return heldAtCreation(Flight(kGround_ft, 90).fly(15, 10).history, 2.1); }, {"ground speed change"}},
        {"CruiseStandingTwoSecondsAtItsCreationThenAt250Knots",
         [] { return heldAtCreation(Flight(5000, 90).fly(250, 10).history, 2.1); },
         {"acceleration", "air speed change"}},
        {"CreatedNoseUp165FeetOverTheRunwayThenPutOnItInAFrame",  // SAS706 after an outage
         [] {
             Flight f(kGround_ft + 165, 90);
             f.history.points.front().pitch_rad = -11.8 * kRad;
             f.history.points.back().alt_ft = kGround_ft;
             f.now = f.history.points.back();
             return heldAtCreation(f.fly(150, 10).history, 2.1);
         },
         {"vertical", "acceleration", "pitch rate"}},
        {"CreatedBelowTheGroundStandsOnItUntilItsFirstUpdate",  // a live aircraft's 0 ft creation
         [] {
             Flight f(kGround_ft, 90);
             f.history.points.front().alt_ft = 0.0;
             return heldAtCreation(f.fly(0, 3).history, 2.1);
         },
         {}},
        // 23 pitch rate: a rotation at 3°/s, not 9.
        {"PitchingUpAtThreeDegreesPerSecond", [] { return Flight(5000, 90).fly(250, 2).ease(-9, 0, 250, 3).fly(250, 2).history; }, {}},
        {"PitchingUpAtNineDegreesPerSecond", [] { return Flight(5000, 90).fly(250, 2).ease(-9, 0, 250, 1).fly(250, 2).history; },
         {"pitch rate"}},
        // 24 roll rate: rolled into a turn at 5°/s, not 20.
        {"RollingInAtFiveDegreesPerSecond",
         [] { return Flight(5000, 90).fly(250, 2).ease(0, 20, 250, 4).fly(250, 5, -2).ease(0, 0, 250, 4).history; }, {}},
        {"RollingInAtTwentyDegreesPerSecond",
         [] { return Flight(5000, 90).fly(250, 2).ease(0, 20, 250, 1).fly(250, 5, -2).ease(0, 0, 250, 4).history; },
         {"roll rate"}},
        // 25 air speed change: 10 kt over 5 s, not 13 kt within a second.
        {"GainingTwoKnotsPerSecondInTheAir",
         [] { return Flight(5000, 90).fly(150, 3).accelerate(150, 160, 5).fly(160, 3).history; }, {}},
        {"SurgingThirteenKnotsWithinASecondInTheAir",
         [] { return Flight(5000, 90).fly(150, 3).accelerate(150, 163, 1).fly(163, 3).history; }, {"air speed change"}},
        // 26 take-off speed change and 27 lift-off speed.
        {"TakeOffRollGainingFourKnotsPerSecondLiftingOffAt150", [] { return takeOff(4, 150).history; }, {}},
        {"TakeOffRollCatchingUpAtSevenKnotsPerSecond",
         [] {
             Flight f(kGround_ft, 90);
             return f.fly(0, 1).accelerate(0, 80, 20).accelerate(80, 150, 10).fly(150, 5, 0, 1500).history;
         },
         {"take-off speed change"}},
        {"LiftingOffAt107Knots", [] { return takeOff(4, 107).history; }, {"lift-off speed"}},
        // 26 read over the program's ticks, as the speeds are: the demo's SAS706 rolled at 5.00 kt
        // per second of its ticks and read 5.28 kt within 1.03 s of frames carrying 3-4 ticks.
        {"TakeOffRollGainingFiveKnotsPerSecondInTheDemosFrames", [] { return takeOffInTheDemosFrames(5.0).history; }, {}},
        {"TakeOffRollGainingSixKnotsPerSecondInTheDemosFrames", [] { return takeOffInTheDemosFrames(6.0).history; },
         {"take-off speed change"}},
    };
    return cases;
}

class RateRules : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateRules, FindWhatTheMotionBreaks) {
    const ObjectHistory history = GetParam().history();
    const auto violations = checker().check(history);
    EXPECT_EQ(rulesOf(violations), GetParam().rules) << testsupport::gf_violationText(violations);
}

INSTANTIATE_TEST_SUITE_P(Trajectories, RateRules, ::testing::ValuesIn(rateCases()),
                         [](const auto& info) { return info.param.name; });

// The records' own lift-off: an airliner lifts off near the speed its first airborne record
// gives (three quarters of it at least), a helicopter or a glider, whose records lift off slower
// than an airliner's, as it does.
TEST(TrajectoryLiftOff, NearTheSpeedTheRecordsLiftOffAt) {
    struct Case {
        double liftOff_kt;
        double recordsAirborne_kt;
        bool passes;
    };
    for (const Case c : {Case{140, 160, true}, Case{125, 180, false}, Case{40, 45, true}}) {
        const Flight f = takeOff(c.liftOff_kt < 100 ? 2 : 4, c.liftOff_kt);
        const TrajectoryPoint& first = f.history.points.front();
        const TrajectoryPoint& rolling = f.history.points[f.history.points.size() / 2];
        const TrajectoryPoint& last = f.history.points.back();
        TrajectoryChecker check = checker();
        check.setReportedTrack("TST1", {{first.lat_deg, first.lon_deg, 0.0, false, -1, 90.0},
                                        {rolling.lat_deg, rolling.lon_deg, c.liftOff_kt * 0.6, false, -1, 90.0},
                                        {last.lat_deg, last.lon_deg, c.recordsAirborne_kt, true, -1, 90.0}});
        const auto violations = check.check(f.history);
        EXPECT_EQ(rulesOf(violations), c.passes ? std::vector<std::string>{} : std::vector<std::string>{"lift-off speed"})
            << c.liftOff_kt << " kt, records airborne at " << c.recordsAirborne_kt << " kt\n"
            << testsupport::gf_violationText(violations);
    }
}

// 28 turn round: where the records reverse on the spot, an airliner loops round once (60° away,
// 300° round, 60° back); a creeping arrival looped round twice more where its records turned once.
TEST(TrajectoryTurnRound, OneLoopWhereTheRecordsReverseAndNotMore) {
    constexpr double kSpeed_kt = 10.0;
    constexpr double kRate_degps = 17.3;  // 17 m radius at 10 kt
    for (const int extraCircles : {0, 1}) {
        Flight f(kGround_ft, 90);
        f.fly(kSpeed_kt, 12);
        const TrajectoryPoint start = f.history.points.front();
        const TrajectoryPoint reversal = f.history.points.back();
        f.fly(kSpeed_kt, 60 / kRate_degps, -kRate_degps)
            .fly(kSpeed_kt, (300 + 360 * extraCircles) / kRate_degps, kRate_degps)
            .fly(kSpeed_kt, 60 / kRate_degps, -kRate_degps)
            .fly(kSpeed_kt, 12);
        const TrajectoryPoint end = f.history.points.back();
        TrajectoryChecker check = checker();
        check.setReportedTrack("TST1", {{start.lat_deg, start.lon_deg, kSpeed_kt, false, -1, 90.0},
                                        {reversal.lat_deg, reversal.lon_deg, kSpeed_kt, false, -1, 270.0},
                                        {end.lat_deg, end.lon_deg, kSpeed_kt, false, -1, 270.0}});
        const auto violations = check.check(f.history);
        EXPECT_EQ(rulesOf(violations), extraCircles == 0 ? std::vector<std::string>{} : std::vector<std::string>{"turn round"})
            << extraCircles << " circles more\n" << testsupport::gf_violationText(violations);
    }
}

// Windows of time never start at the creation itself: a first update that repeats the creation
// position (as the program's does) stands one frame, which the held frames after a longer wait
// would show as they are.
TEST(TrajectoryCreation, AFirstUpdateRepeatingTheCreationIsNoStand) {
    Flight f(5000, 90);
    f.fly(250, 5);
    EXPECT_EQ(testsupport::gf_shownHistory(f.history).points.size(), f.history.points.size());
    EXPECT_EQ(rulesOf(checker().check(f.history)), std::vector<std::string>{});
}

// The held frames come at the pace of the updates after the first one.
TEST(TrajectoryCreation, TheShownHistoryHoldsTheCreationPoseFrameByFrame) {
    const ObjectHistory shown = testsupport::gf_shownHistory(heldAtCreation(Flight(kGround_ft, 90).fly(15, 1).history, 2.0));
    ASSERT_EQ(shown.firstUpdate, 201u);  // the creation, 200 frames of 10 ms, the first update
    EXPECT_EQ(shown.points[200].time_us, 2'000'000);
    EXPECT_EQ(shown.points[200].lat_deg, shown.points[0].lat_deg);
    EXPECT_EQ(shown.points[201].time_us, 2'010'000);
}

}  // namespace

namespace {

// A broken rule whose window reaches back before the first update is marked as at the creation
// (the open faults' list names the creation's faults by it); one later is not.
TEST(TrajectoryCreation, BrokenRulesAtTheCreationAreMarkedSo) {
    Flight f(kGround_ft, 90);
    f.fly(15, 8).accelerate(15, 30, 0.5).fly(30, 3);  // 15 kt within half a second, 8 s on
    const auto violations = checker().check(heldAtCreation(f.history, 2.1));
    ASSERT_EQ(rulesOf(violations), std::vector<std::string>{"ground speed change"});
    EXPECT_TRUE(violations.front().atCreation);
    EXPECT_FALSE(violations.back().atCreation);
    EXPECT_GT(violations.back().time_us, 10'000'000);
}

TEST(OpenFaults, NameTheirTestsByTheFullNameWithStars) {
    using testsupport::gf_globMatches;
    EXPECT_TRUE(gf_globMatches("Outages/DemoOutageSweep.*", "Outages/DemoOutageSweep.EveryAircraft/From20sFor20s"));
    EXPECT_TRUE(gf_globMatches("Profiles/MotionProfiles.*/GoAround_Draw*", "Profiles/MotionProfiles.Follow/GoAround_Draw2"));
    EXPECT_FALSE(gf_globMatches("Profiles/MotionProfiles.*/GoAround_Draw*", "Profiles/MotionProfiles.Follow/TouchAndGo_Draw2"));
    EXPECT_FALSE(gf_globMatches("MotionFollow.Climb", "MotionFollow.ClimbOutTurnsWithTheFeed"));
    EXPECT_TRUE(gf_globMatches("*", ""));
}

}  // namespace
