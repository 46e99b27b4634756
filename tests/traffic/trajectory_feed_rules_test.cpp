// The trajectory checker's rules of acceleration, of the nose on a runway and of following the
// feed (its speed, its path at the due time, its ground), and the stretches it counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/trajectory_checker.h"
#include "trajectory_flight.h"

namespace {

using namespace trajectorytest;
using testsupport::ReportedPoint;
using testsupport::TrajectoryChecker;

// The feed's records along a history: one a second, at its positions, due when it was there.
struct FeedAlong {
    double speed_kt = 0.0;
    bool airborne = false;
    double north_m = 0.0;    // the records this far north of the positions
    double ahead_s = 0.0;    // the records due this much earlier than the aircraft was there
    double groundAfter_s = -1.0;  // from this time on the records show it on the ground
};

std::vector<ReportedPoint> feedAlong(const ObjectHistory& history, const FeedAlong& feed) {
    std::vector<ReportedPoint> track;
    for (std::size_t i = 0; i < history.points.size(); i += 100) {
        const TrajectoryPoint& p = history.points[i];
        const bool down = feed.groundAfter_s >= 0.0 && p.time_us >= static_cast<std::int64_t>(feed.groundAfter_s * 1e6);
        ReportedPoint r{p.lat_deg + feed.north_m / (60.0 * 1852.0), p.lon_deg, feed.speed_kt, feed.airborne && !down,
                        p.time_us - static_cast<std::int64_t>(feed.ahead_s * 1e6), p.heading_rad / kRad};
        track.push_back(r);
    }
    return track;
}

struct FeedCase {
    std::string name;
    std::function<ObjectHistory()> history;
    std::optional<FeedAlong> feed;
    std::vector<std::string> rules;  // the rules it breaks; empty for a pass
};

const std::vector<FeedCase>& feedCases() {
    static const std::vector<FeedCase> cases{
        // Acceleration: a take-off roll gains about 4 kt/s; 0 to 150 kt at once is a jump.
        {"TakeOffRollAtFourKnotsPerSecond",
         [] { return Flight(kGround_ft, 90).fly(0, 2).accelerate(0, 150, 37).history; }, {}, {}},
        {"StandstillToTakeOffSpeedAtOnce", [] { return Flight(kGround_ft, 90).fly(0, 6).fly(150, 6).history; }, {},
         {"acceleration", "ground speed change"}},
        // Where one record's leg meets the next, the speed steps: a step that the motion of two
        // seconds smooths is no fault of the acceleration rule; within a frame in the air it is
        // one of the air speed change (a climb-out stepped 16 kt so), eased over 6 s it is none.
        {"StepOfTwelveKnotsWhereLegsMeet", [] { return Flight(5000, 90).fly(140, 5).fly(128, 5).history; }, {},
         {"air speed change"}},
        {"TwelveKnotsEasedOverSixSeconds", [] { return Flight(5000, 90).fly(140, 5).accelerate(140, 128, 6).fly(128, 3).history; },
         {}, {}},
        {"StepOfSixtyKnots", [] { return Flight(5000, 90).fly(200, 6).fly(140, 6).history; }, {},
         {"acceleration", "air speed change"}},
        {"BrakingAtFourKnotsPerSecond", [] { return Flight(kGround_ft, 90).fly(130, 2).accelerate(130, 20, 28).history; },
         {}, {}},
        {"BrakingAtTwelveKnotsPerSecond",
         [] { return Flight(kGround_ft, 90).fly(130, 2).accelerate(130, 10, 10).fly(10, 2).history; }, {},
         {"acceleration", "ground speed change"}},
        {"CruiseSpeedHeld", [] { return Flight(5000, 90).fly(250, 5).history; }, {}, {}},
        // Roll heading: on a runway the nose points down the runway; taxiing and flying may crab.
        {"RunwayRollNoseFirst", [] { return Flight(kGround_ft, 90).fly(100, 5).history; }, {}, {}},
        {"RunwayRollTenDegreesSideways", [] { return Flight(kGround_ft, 90).fly(100, 2).crab(100, 3, 10).history; }, {},
         {"roll heading"}},
        {"TaxiTenDegreesSideways", [] { return Flight(kGround_ft, 90).fly(20, 2).crab(20, 3, 10).history; }, {}, {}},
        {"CrabbingInTheAir", [] { return Flight(5000, 90).crab(140, 5, 10).history; }, {}, {}},
        // Speed band: in the air about the feed's speed.
        {"AirSpeedOfTheFeed", [] { return Flight(5000, 90).fly(250, 6).history; }, FeedAlong{250, true}, {}},
        {"AirSpeedWithinTheBand", [] { return Flight(5000, 90).fly(250, 6).history; }, FeedAlong{220, true}, {}},
        {"HeldAtTheApproachSpeedWhileTheFeedAccelerates", [] { return Flight(5000, 90).fly(154, 6).history; },
         FeedAlong{324, true}, {"speed band"}},
        {"TaxiSpeedAfterLiftOff", [] { return Flight(800, 90).fly(40, 6).history; }, FeedAlong{160, true},
         {"speed band"}},
        {"GroundSpeedIsNoAirSpeed", [] { return Flight(kGround_ft, 90).fly(15, 6).history; }, FeedAlong{150, false}, {}},
        // Position: near the feed's path at the time it was due there.
        {"OnTheFeedsPath", [] { return Flight(kGround_ft, 90).fly(15, 8).history; }, FeedAlong{15, false}, {}},
        {"TaxiFiftyMetresOffThePath", [] { return Flight(kGround_ft, 90).fly(15, 8).history; },
         FeedAlong{15, false, 50}, {"track", "position"}},
        {"TaxiTwelveSecondsBehind", [] { return Flight(kGround_ft, 90).fly(15, 20).history; },
         FeedAlong{15, false, 0, 12}, {"position"}},
        {"TaxiOneSecondBehind", [] { return Flight(kGround_ft, 90).fly(15, 20).history; }, FeedAlong{15, false, 0, 1},
         {}},
        {"AirTwoHundredMetresOff", [] { return Flight(5000, 90).fly(250, 6).history; }, FeedAlong{250, true, 200}, {}},
        {"AirFourHundredMetresOff", [] { return Flight(5000, 90).fly(250, 6).history; }, FeedAlong{250, true, 400},
         {"position"}},
        // On ground: down within a few seconds of the records showing it down.
        {"TouchdownTwoSecondsAfterTheRecords",
         [] { return Flight(kGround_ft + 10, 90).fly(130, 4, 0, -150).fly(130, 4).history; },
         FeedAlong{130, true, 0, 0, 2.0}, {}},
        {"HoveringAboveTheRunway", [] { return Flight(kGround_ft + 50, 90).fly(130, 10).history; },
         FeedAlong{130, true, 0, 0, 1.0}, {"on ground"}},
    };
    return cases;
}

class FeedRules : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedRules, FindWhatTheMotionBreaks) {
    const ObjectHistory history = GetParam().history();
    TrajectoryChecker check = checker();
    if (GetParam().feed) check.setReportedTrack(history.atcId, feedAlong(history, *GetParam().feed));
    const auto violations = check.check(history);
    EXPECT_EQ(rulesOf(violations), GetParam().rules) << testsupport::gf_violationText(violations);
}

INSTANTIATE_TEST_SUITE_P(Trajectories, FeedRules, ::testing::ValuesIn(feedCases()),
                         [](const auto& info) { return info.param.name; });

// Records without a due time (a run whose handing was not watched) keep the feed's rules quiet.
TEST(FeedRulesWithoutDueTimes, CheckOnlyTheReportedTrack) {
    const ObjectHistory history = Flight(5000, 90).fly(154, 6).history;
    std::vector<ReportedPoint> track = feedAlong(history, FeedAlong{324, true, 400});
    for (ReportedPoint& r : track) r.due_us = -1;
    TrajectoryChecker check = checker();
    check.setReportedTrack(history.atcId, track);
    EXPECT_EQ(rulesOf(check.check(history)), std::vector<std::string>{}) << testsupport::gf_violationText(check.check(history));
}

// Across a gap in the records on the ground the way goes on along the last record's track and
// turns where the next record's way back meets it, at a pace the records tell only roughly: a
// taxi that went round that corner, or stood a few seconds on the way, follows its feed; one that
// stood through the gap at its last record and then hurried after the next does not.
ObjectHistory taxiRoundTheCorner(double standFirst_s) {
    Flight f(kGround_ft, 0);
    f.fly(15, 5);
    if (standFirst_s > 0.0) f.fly(0, standFirst_s);
    return f.fly(15, 20).fly(15, 12, 7.5).fly(15, 25 - standFirst_s).history;
}

TEST(FeedRulesAcrossAGroundGap, TakeTheWayRoundTheCornerAtTheirOwnPace) {
    const ObjectHistory truth = taxiRoundTheCorner(0.0);
    std::vector<ReportedPoint> records;
    for (const ReportedPoint& r : feedAlong(truth, FeedAlong{15, false}))
        if (r.due_us <= 5'000'000 || r.due_us >= 40'000'000) records.push_back(r);
    for (const double standFirst_s : {0.0, 3.0, 18.0}) {
        const ObjectHistory history = taxiRoundTheCorner(standFirst_s);
        TrajectoryChecker check = checker();
        check.setReportedTrack(history.atcId, records);
        const auto violations = check.check(history);
        const auto rules = rulesOf(violations);
        EXPECT_EQ(std::count(rules.begin(), rules.end(), "position"), standFirst_s > 10.0 ? 1 : 0)
            << standFirst_s << " s " << testsupport::gf_violationText(violations);
        EXPECT_EQ(std::count(rules.begin(), rules.end(), "track"), 0) << standFirst_s << " s";
    }
}

// A corner whose way is longer than the records' pace covers in the gap is not where the taxi
// turned (it turned at other corners in between): the way across the gap is the straight one.
// The demo's KLM1366 off its landing roll on 238° at 27 kt, back 22 s later at 30 kt on 039°:
// the two ways met 780 m on and 780 m back where the records went 340 m, and a taxi straight
// from the one record to the other was held off that way. A corner the records' pace reaches is
// still held: a taxi cutting a 90° corner 70 m on is off the way round it.
ReportedPoint groundRecord(const TrajectoryPoint& p, double speed_kt, double track_deg) {
    return ReportedPoint{p.lat_deg, p.lon_deg, speed_kt, false, p.time_us, track_deg};
}

TEST(FeedRulesAcrossAGroundGap, AreNoCornerBeyondTheRecordsReach) {
    Flight f(kGround_ft, 238);
    f.fly(27, 5).fly(27, 2, 39.5).fly(27, 30);  // on 238°, then straight for the record on 039°
    std::vector<ReportedPoint> records;
    for (std::size_t i = 0; i < f.history.points.size(); i += 100) {  // one a second
        const TrajectoryPoint& p = f.history.points[i];
        if (p.time_us <= 5'000'000) records.push_back(groundRecord(p, 27, 238));
        if (p.time_us >= 27'000'000) records.push_back(groundRecord(p, 27, 38.6));
    }
    TrajectoryChecker check = checker();
    check.setReportedTrack(f.history.atcId, records);
    const auto rules = rulesOf(check.check(f.history));
    EXPECT_EQ(std::count(rules.begin(), rules.end(), "track"), 0) << testsupport::gf_violationText(check.check(f.history));
}

TEST(FeedRulesAcrossAGroundGap, HoldACornerWithinTheRecordsReach) {
    Flight f(kGround_ft, 0);
    f.fly(15, 5).fly(15, 1, 45).fly(15, 20);  // cutting across toward the record after the gap
    const Flight round = Flight(kGround_ft, 0).fly(15, 13).fly(15, 2, 45).fly(15, 15);  // the way round
    std::vector<ReportedPoint> records;
    for (std::size_t i = 0; i < round.history.points.size(); i += 100) {
        const TrajectoryPoint& p = round.history.points[i];
        if (p.time_us <= 5'000'000) records.push_back(groundRecord(p, 15, 0));
        if (p.time_us >= 26'000'000) records.push_back(groundRecord(p, 15, 90));
    }
    TrajectoryChecker check = checker();
    check.setReportedTrack(f.history.atcId, records);
    const auto rules = rulesOf(check.check(f.history));
    EXPECT_GT(std::count(rules.begin(), rules.end(), "track"), 0);
    check.setReportedTrack(round.history.atcId, records);
    const auto roundRules = rulesOf(check.check(round.history));
    EXPECT_EQ(std::count(roundRules.begin(), roundRules.end(), "track"), 0)
        << testsupport::gf_violationText(check.check(round.history));
}

// One incident on consecutive positions is one stretch, however many positions it covers;
// two incidents apart are two, each listed with its first time and length.
TEST(BrokenStretches, ConsecutivePositionsOfOneRuleAreOneStretch) {
    Flight f(kGround_ft, 90);
    f.fly(100, 2).crab(100, 3, 8).fly(100, 3).crab(100, 2, -8).fly(100, 2);  // within the nose rule's 10°
    const auto broken = checker().check(f.history);
    ASSERT_GT(broken.size(), 200u);
    const auto stretches = testsupport::gf_brokenStretches(broken);
    ASSERT_EQ(stretches.size(), 2u) << testsupport::gf_stretchText(stretches);
    EXPECT_EQ(stretches[0].rule, "roll heading");
    // Found once the second over which the course is measured has turned 5° off the nose.
    EXPECT_NEAR(stretches[0].first_us * 1e-6, 2.5, 0.5);
    EXPECT_NEAR(stretches[1].first_us * 1e-6, 8.5, 0.5);
    EXPECT_GT(stretches[0].positions, 250u);
    EXPECT_NEAR((stretches[0].last_us - stretches[0].first_us) * 1e-6, 3.0, 1.1);
    std::size_t positions = 0;
    for (const auto& s : stretches) positions += s.positions;
    EXPECT_EQ(positions, broken.size());
    EXPECT_NE(testsupport::gf_stretchText(stretches).find("object 1000 (TST1) at 2."), std::string::npos);
    EXPECT_NE(testsupport::gf_reportSummary(1, {broken, {}}).find("1 aircraft checked, 2 broken-rule stretch(es)"),
              std::string::npos);
}

// Two objects or two rules at the same positions are stretches apart; a broken rule without a
// position (of the life cycle) is a stretch of its own.
TEST(BrokenStretches, ObjectsAndRulesAreCountedApart) {
    std::vector<testsupport::Violation> broken;
    for (std::int64_t i = 10; i < 20; ++i) {
        broken.push_back({1, "A", i * 10'000, "speed", "", i});
        broken.push_back({1, "A", i * 10'000, "turn", "", i});
        broken.push_back({2, "B", i * 10'000, "speed", "", i});
    }
    broken.push_back({1, "A", 0, "life cycle", "", -1});
    broken.push_back({1, "A", 0, "life cycle", "", -1});
    broken.push_back({1, "A", 300'000, "speed", "", 30});  // a gap: a new stretch
    const auto stretches = testsupport::gf_brokenStretches(broken);
    EXPECT_EQ(stretches.size(), 6u) << testsupport::gf_stretchText(stretches);
    EXPECT_EQ(stretches.front().rule, "life cycle");
}

}  // namespace
