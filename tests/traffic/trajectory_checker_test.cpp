// The trajectory checker finds each kind of implausible motion, and passes plausible motion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/geo.h"
#include "platform/simconnect/position_tick.h"
#include "platform/simconnect/sim_object_report.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulated_simulator.h"
#include "support/sim_histories.h"
#include "support/trajectory_checker.h"
#include "trajectory_flight.h"

namespace {

using namespace trajectorytest;
using testsupport::ObjectHistory;
using testsupport::ReportedPoint;
using testsupport::TrajectoryChecker;
using testsupport::TrajectoryPoint;

struct MotionCase {
    std::string name;
    std::function<ObjectHistory()> history;
    std::vector<std::string> rules;  // the rules it breaks; empty for a pass
};

ObjectHistory taxi(const std::function<void(Flight&)>& more = {}) {
    Flight f(kGround_ft, 90);
    f.fly(15, 10);
    if (more) more(f);
    f.fly(15, 5);
    return f.history;
}

ObjectHistory cruise(const std::function<void(Flight&)>& more = {}) {
    Flight f(5000, 90);
    f.fly(250, 10);
    if (more) more(f);
    f.fly(250, 5);
    return f.history;
}

const std::vector<MotionCase>& motionCases() {
    static const std::vector<MotionCase> cases{
        {"PlainTaxi", [] { return taxi(); }, {}},
        {"TaxiTurningAtTenDegreesPerSecond", [] { return taxi([](Flight& f) { f.fly(15, 9, 10); }); }, {}},
        {"PlainCruiseWithTurnAndClimb", [] { return cruise([](Flight& f) { f.fly(250, 20, 3, 1500); }); }, {}},
        {"TeleportAtCreation",
         [] {
             Flight f(kGround_ft, 90);
             f.history.points.back().lat_deg += 0.0001;  // 11 m
             f.now = f.history.points.back();
             f.fly(15, 5);
             return f.history;
         },
         {"creation"}},
        {"FirstUpdateOneCruiseTickOn",
         [] {
             Flight f(12000, 90);
             f.history.points.pop_back();  // the first update is already one tick of 375 kt on
             f.now.time_us -= kTick_us;
             f.fly(375, 5);
             return f.history;
         },
         {}},
        {"FirstUpdateOneFrameOfThreeTicksOn",  // a simulator at 30 frames to the program's 100 ticks
         [] {
             Flight f(12000, 90);
             f.history.points.pop_back();
             f.now.time_us -= kTick_us;
             f.stampTicks();
             for (int i = 0; i < 100; ++i) f.burst(375, 3);
             return f.history;
         },
         {}},
        {"FirstUpdateFourFramesOn",
         [] {
             Flight f(12000, 90);
             f.history.points.pop_back();
             f.now.time_us -= kTick_us;
             f.stampTicks().burst(375, 12);
             for (int i = 0; i < 100; ++i) f.burst(375, 3);
             return f.history;
         },
         {"creation"}},
        {"JumpOnTheTaxiway", [] { return taxi([](Flight& f) { f.jump(90, 10); }); }, {"speed", "ground speed change"}},
        {"OneStandSnapIsAllowed", [] { return taxi([](Flight& f) { f.jump(0, 1.5); }); }, {}},
        {"SecondSnapIsAJump",
         [] { return taxi([](Flight& f) { f.jump(0, 1.5).fly(15, 1).jump(0, 1.5); }); },
         {"speed", "nose"}},  // its second of speed lies across the first snap
        {"CatchUpBurstInTheAir",
         [] {
             return cruise([](Flight& f) {
                 for (int i = 0; i < 5; ++i) f.jump(90, 20);  // 20 m a tick: about 3900 kt
             });
         },
         {"speed", "air speed change"}},
        {"CatchUpTicksAreNoBrokenRule",
         [] {
             Flight f(5000, 90);
             f.stampTicks().fly(250, 5).burst(250, 6).burst(250, 9).fly(250, 5);
             return f.history;
         },
         {}},
        {"JumpBeyondItsTicks",
         [] {
             Flight f(5000, 90);
             f.stampTicks().fly(250, 5).burst(2500, 6).fly(250, 5);
             return f.history;
         },
         {"speed", "air speed change"}},
        {"BankedIntoTheTurns",
         [] {
             return cruise([](Flight& f) {
                 f.ease(0, -15, 250, 3).fly(250, 5, 3).ease(0, 0, 250, 3);
                 f.ease(0, 15, 250, 3).fly(250, 5, -3).ease(0, 0, 250, 3);
             });
         },
         {}},
        {"BankedAgainstARightTurn",
         [] {
             return cruise([](Flight& f) {
                 f.set([](TrajectoryPoint& p) { p.bank_rad = 15 * kRad; }).fly(250, 5, 3);
                 f.set([](TrajectoryPoint& p) { p.bank_rad = 0; });
             });
         },
         {"bank", "roll rate"}},
        {"BankedAgainstALeftTurn",
         [] {
             return cruise([](Flight& f) {
                 f.set([](TrajectoryPoint& p) { p.bank_rad = -15 * kRad; }).fly(250, 5, -3);
                 f.set([](TrajectoryPoint& p) { p.bank_rad = 0; });
             });
         },
         {"bank", "roll rate"}},
        {"PitchRockingOnASteadyClimb",
         [] {
             return cruise([](Flight& f) {
                 for (int i = 0; i < 3; ++i) {
                     f.set([](TrajectoryPoint& p) { p.pitch_rad = -20 * kRad; }).fly(250, 1.5, 0, 2000);
                     f.set([](TrajectoryPoint& p) { p.pitch_rad = 5 * kRad; }).fly(250, 1.5, 0, 2000);
                 }
             });
         },
         {"rocking", "pitch rate"}},
        {"BankRockingOnAStraightLeg",
         [] {
             return cruise([](Flight& f) {
                 for (int i = 0; i < 3; ++i) {
                     f.set([](TrajectoryPoint& p) { p.bank_rad = -20 * kRad; }).fly(250, 1.5);
                     f.set([](TrajectoryPoint& p) { p.bank_rad = 20 * kRad; }).fly(250, 1.5);
                 }
                 f.set([](TrajectoryPoint& p) { p.bank_rad = 0; });
             });
         },
         {"rocking", "roll rate"}},
        {"ClimbLevelClimbIsNoRocking",
         [] {
             return cruise([](Flight& f) {
                 f.ease(-9, 0, 250, 3, 0, 2000).fly(250, 5, 0, 2000);
                 f.ease(-3, 0, 250, 2).fly(250, 5);
                 f.ease(-9, 0, 250, 2, 0, 2000).fly(250, 5, 0, 2000);
             });
         },
         {}},
        {"ClimbAimedAtEachScatteredRecord",  // -3,500 and +5,000 ft/min within 4 s
         [] {
             return cruise([](Flight& f) {
                 f.fly(250, 2, 0, -3500).fly(250, 2, 0, 5000).fly(250, 2, 0, -3500).fly(250, 2, 0, 2000);
             });
         },
         {"climb change"}},
        {"GoAroundReversingItsDescentWithinFourSeconds",
         [] {
             return cruise([](Flight& f) {
                 f.fly(250, 4, 0, -750).fly(250, 1, 0, -250).fly(250, 1, 0, 500).fly(250, 1, 0, 1250).fly(250, 5, 0, 2000);
             });
         },
         {}},
        {"NoAirspeedInTheAir",
         [] {
             Flight f(5000, 90);
             f.sending(0, 0).fly(250, 3);
             return f.history;
         },
         {"airspeed"}},
        {"AirspeedInTheAir",
         [] {
             Flight f(5000, 90);
             f.sending(250, 0).fly(250, 3);
             return f.history;
         },
         {}},
        {"SinkRateKeptOnTheGround",
         [] {
             Flight f(kGround_ft, 90);
             f.sending(120, -2.5).fly(120, 5);
             return f.history;
         },
         {"vertical"}},
        {"SinkRateForAMomentAtTouchdown",
         [] {
             Flight f(kGround_ft, 90);
             f.sending(120, -2.5).fly(120, 1);
             f.sending(120, 0).fly(120, 4);
             return f.history;
         },
         {}},
        {"HeadingSnapsFiveDegrees",
         [] { return taxi([](Flight& f) { f.set([](TrajectoryPoint& p) { p.heading_rad += 5 * kRad; }); }); },
         {"turn"}},
        {"BankOnTheGround",
         [] { return taxi([](Flight& f) { f.set([](TrajectoryPoint& p) { p.bank_rad = 10 * kRad; }); }); },
         {"attitude", "roll rate"}},
        {"PitchBeyondThirtyDegrees",
         [] { return cruise([](Flight& f) { f.set([](TrajectoryPoint& p) { p.pitch_rad = -40 * kRad; }); }); },
         {"attitude", "pitch rate"}},
        {"BankBeyondThirtyFiveDegrees",
         [] { return cruise([](Flight& f) { f.set([](TrajectoryPoint& p) { p.bank_rad = 40 * kRad; }); }); },
         {"attitude", "roll rate"}},
        {"BelowTheTerrain",
         [] { return taxi([](Flight& f) { f.set([](TrajectoryPoint& p) { p.alt_ft = kTerrain_ft; }); }); },
         {"vertical"}},
        // Too steep, and entered and left at once from level flight.
        {"ClimbAtEightThousandFeetPerMinute", [] { return cruise([](Flight& f) { f.fly(250, 3, 0, 8000); }); },
         {"vertical", "climb change"}},
        {"SlidingSideways", [] { return taxi([](Flight& f) { f.set([](TrajectoryPoint& p) { p.heading_rad = 0; }).fly(15, 0); }); }, {"turn", "heading", "ground speed change", "nose", "turn radius"}},
        {"PushBackAtFourKnots",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(4, 10, 0, 0, true);
             return f.history;
         },
         {}},
        {"BackwardsAtFifteenKnots",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(15, 10, 0, 0, true);
             return f.history;
         },
         {"heading", "nose"}},
        // The ground speed within any second: 4 kt taxiing, 8 kt on a runway roll.
        {"TaxiFromAStandstillToTwentyFiveKnotsWithinAFrame",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(0, 3).fly(25, 5);
             return f.history;
         },
         {"ground speed change"}},
        {"TaxiFromTwentySevenToFourKnotsIn33Milliseconds",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(27, 5).accelerate(27, 4.6, 0.03).fly(4.6, 5);
             return f.history;
         },
         {"ground speed change"}},
        {"StopDeadFromTenKnotsInEightTenthsOfASecond",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(10.6, 5).accelerate(10.6, 0, 0.8).fly(0, 3);
             return f.history;
         },
         {"ground speed change"}},
        {"TaxiSpeedingUpAtTwoKnotsPerSecond",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(0, 2).accelerate(0, 20, 10).fly(20, 3).accelerate(20, 0, 10).fly(0, 2);
             return f.history;
         },
         {}},
        {"TakeOffRollGainingFiveKnotsPerSecond",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(0, 2).accelerate(0, 150, 30).fly(150, 1);
             return f.history;
         },
         {}},
        {"TakeOffRollGainingFourAndAHalfKnotsPerSecond",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(0, 2).accelerate(0, 144, 32).fly(144, 1);
             return f.history;
         },
         {}},
        {"LandingRollBrakingHardToATaxi",  // 7 kt/s, the hardest
         [] {
             Flight f(kGround_ft, 90);
             f.fly(130, 2).accelerate(130, 18, 16).fly(18, 5);
             return f.history;
         },
         {}},
        // The nose over a second: within 10° of the way above 5 kt (of its reverse pushed back).
        {"SkiddingTwentyFiveDegreesOffTheNose", [] { return taxi([](Flight& f) { f.crab(15, 3, 25); }); }, {"nose"}},
        {"CrabbingTwelveDegreesOffTheNose", [] { return taxi([](Flight& f) { f.crab(15, 3, -12); }); },
         {"nose"}},
        {"EightDegreesOffTheNose", [] { return taxi([](Flight& f) { f.crab(15, 3, 8); }); }, {}},
        {"TwentyDegreesOffTheNoseAtFourKnots",  // below 5 kt the heading rule's 30° hold
         [] {
             Flight f(kGround_ft, 90);
             f.crab(4, 5, 20);
             return f.history;
         },
         {}},
        {"PushedBackAtSixKnots",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(6, 10, 0, 0, true);
             return f.history;
         },
         {}},
        // The turn for the way moved: a 15 m radius at the tightest, pushed back by a tug tighter.
        {"PivotingWhereItStands",
         [] {
             Flight f(kGround_ft, 16);
             f.fly(0, 2).fly(0, 11, 7).fly(0, 2);
             return f.history;
         },
         {"turn radius"}},
        {"TurningOnTenMetresAtSixKnots",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(6, 3).fly(6, 3, 18).fly(6, 3);
             return f.history;
         },
         {"turn radius"}},
        {"TaxiTurningOnTwentyMetres",  // 14.7°/s at 10 kt
         [] {
             Flight f(kGround_ft, 90);
             f.fly(10, 3).fly(10, 6, 14.7).fly(10, 3);
             return f.history;
         },
         {}},
        {"HeadingSettlingHalfADegreeAtAStop",
         [] {
             Flight f(kGround_ft, 90);
             f.fly(0, 2).fly(0, 2, 0.25).fly(0, 2);
             return f.history;
         },
         {}},
        {"PushedBackAndSwungRoundByATug",  // 15°/s at 3 kt: a 6 m radius, tail first
         [] {
             Flight f(kGround_ft, 0);
             f.fly(3, 5, 0, 0, true).fly(3, 6, 15, 0, true).fly(0, 3);
             return f.history;
         },
         {}},
    };
    return cases;
}

class MotionRules : public ::testing::TestWithParam<MotionCase> {};

TEST_P(MotionRules, FindsWhatTheMotionBreaks) {
    const auto violations = checker().check(GetParam().history());
    EXPECT_EQ(rulesOf(violations), GetParam().rules) << testsupport::gf_violationText(violations);
}

INSTANTIATE_TEST_SUITE_P(Trajectories, MotionRules, ::testing::ValuesIn(motionCases()),
                         [](const auto& info) { return info.param.name; });

TEST(TrajectoryLanding, SoftTouchdownPassesAndAHardOneOrASlowLiftOffDoesNot) {
    struct Case {
        const char* name;
        double sink_fpm;
        double speed_kt;
        bool descend;  // landing, else a take-off
        bool passes;
    };
    const Case cases[]{
        {"flare at 150 ft/min", 150, 130, true, true},
        {"touchdown at 600 ft/min", 600, 130, true, false},
        {"lift-off at 140 kt", 800, 140, false, true},
        {"lift-off at 20 kt", 800, 20, false, false},
    };
    for (const Case& c : cases) {
        Flight f(c.descend ? kGround_ft + 30 : kGround_ft, 90);
        if (c.descend) {
            f.fly(c.speed_kt, 30.0 / c.sink_fpm * 60.0, 0, -c.sink_fpm);
            f.set([](TrajectoryPoint& p) { p.alt_ft = kGround_ft; });
            f.fly(c.speed_kt, 3);
        } else {
            f.fly(c.speed_kt, 3);
            f.fly(c.speed_kt, 3, 0, c.sink_fpm);
        }
        const auto violations = checker().check(f.history);
        EXPECT_EQ(violations.empty(), c.passes) << c.name << "\n" << testsupport::gf_violationText(violations);
    }
}

// Low on an approach the vertical speed keeps within 1,000 ft/min of the records' vertical rate
// where the aircraft is: handed over on short final, one dived at -2,600 ft/min where the feed
// said -800. Above 1,500 ft, or where the records do not descend, the rule says nothing.
TEST(TrajectoryApproach, TheDescentLowOnAnApproachFollowsTheRecordsVerticalRate) {
    struct Case {
        const char* name;
        double height_ft;      // at the start
        double middle_fpm;     // the vertical speed over the middle 5 s
        double recorded_fpm;   // the records' vertical rate all along
        bool passes;
    };
    const Case cases[]{
        {"steady descent at the records' rate", 750, -800, -800, true},
        {"dive at 2,600 ft/min on short final", 750, -2600, -800, false},
        {"climbing 400 ft/min for 5 s on short final", 750, 400, -800, false},
        {"descent 900 ft/min steeper than the records'", 750, -1700, -800, true},
        {"dive above 1,500 ft", 2500, -2600, -800, true},
        {"dive where the records hold their height", 750, -2600, 0, true},
    };
    for (const Case& c : cases) {
        Flight f(kGround_ft + c.height_ft, 90);
        f.fly(140, 5, 0, -800).fly(140, 5, 0, c.middle_fpm).fly(140, 5, 0, -800);
        std::vector<ReportedPoint> records;
        for (std::size_t i = 1; i < f.history.points.size(); i += 200) {
            const TrajectoryPoint& p = f.history.points[i];
            records.push_back({p.lat_deg, p.lon_deg, 140, true, -1, 90.0, c.recorded_fpm});
        }
        TrajectoryChecker withRecords = checker();
        withRecords.setReportedTrack("TST1", records);
        const auto violations = withRecords.check(f.history);
        EXPECT_EQ(rulesOf(violations), c.passes ? std::vector<std::string>{} : std::vector<std::string>{"approach descent"})
            << c.name << "\n" << testsupport::gf_violationText(violations);
    }
}

TEST(TrajectoryTrack, GroundAndAirStayNearTheReportedTrackAndItsSpeed) {
    const ObjectHistory plain = taxi();
    const TrajectoryPoint start = plain.points.front();
    const TrajectoryPoint end = plain.points.back();
    auto reported = [&](double offsetNorth_deg, double speed_kt) {
        return std::vector<ReportedPoint>{{start.lat_deg + offsetNorth_deg, start.lon_deg, speed_kt, false},
                                          {end.lat_deg + offsetNorth_deg, end.lon_deg, speed_kt, false}};
    };
    TrajectoryChecker onTrack = checker();
    onTrack.setReportedTrack("TST1", reported(0.0001, 15));  // 11 m off: curves cut corners
    EXPECT_TRUE(onTrack.check(plain).empty()) << testsupport::gf_violationText(onTrack.check(plain));

    TrajectoryChecker offTrack = checker();
    offTrack.setReportedTrack("TST1", reported(0.0004, 15));  // 44 m off
    EXPECT_EQ(rulesOf(offTrack.check(plain)), std::vector<std::string>{"track"});

    // A reported taxi of 15 kt keeps the limit at 60 kt; a reported cruise of 150 kt caps it at 195 kt.
    EXPECT_THAT(rulesOf(onTrack.check(taxi([](Flight& f) { f.fly(100, 3); }))), ::testing::Contains("speed"));
    TrajectoryChecker slowCruise = checker();
    slowCruise.setReportedTrack("TST1", {{50.0, 8.0, 150, true}, {50.0, 9.0, 150, true}});
    EXPECT_EQ(rulesOf(slowCruise.check(cruise())), std::vector<std::string>{"speed"});
}

// When the feed falls silent the program flies the aircraft on along its last course for a while:
// past the last record the track goes on that way, and only that way.
TEST(TrajectoryTrack, PastTheLastRecordTheTrackGoesOnAlongItsCourse) {
    const ObjectHistory flight = cruise();  // 15 s east at 250 kt: about 1.9 km
    const TrajectoryPoint start = flight.points.front();
    const TrajectoryPoint early = flight.points[flight.points.size() / 5];  // 3 s in
    auto recordsEndingOn = [&](double lastCourse_deg) {
        return std::vector<ReportedPoint>{{start.lat_deg, start.lon_deg, 250, true, -1, 90.0},
                                          {early.lat_deg, early.lon_deg, 250, true, -1, lastCourse_deg}};
    };
    TrajectoryChecker onCourse = checker();
    onCourse.setReportedTrack("TST1", recordsEndingOn(90.0));
    EXPECT_TRUE(onCourse.check(flight).empty()) << testsupport::gf_violationText(onCourse.check(flight));

    TrajectoryChecker turnedAway = checker();
    turnedAway.setReportedTrack("TST1", recordsEndingOn(0.0));  // it was last seen heading north
    EXPECT_EQ(rulesOf(turnedAway.check(flight)), std::vector<std::string>{"track"});
}

// An outage of the service cut a landing roll's records: the last before it on the runway
// heading east, the first after it off the runway heading north. The aircraft that rolled on
// east and turned off north keeps to the track; 2 s apart (at 150 kt) the two records are no
// cut, and the same way lies up to 126 m off their straight line.
TEST(TrajectoryTrack, AcrossRecordsCutOnTheGroundTheTrackMayGoOnAndTurnWhereTheWaysMeet) {
    Flight f(kGround_ft, 90);
    f.fly(20, 15).fly(20, 9, -10).fly(20, 15);  // 154 m east, a quarter circle of 59 m radius, 154 m north
    const TrajectoryPoint start = f.history.points.front();
    const TrajectoryPoint end = f.history.points.back();
    struct Case {
        double speed_kt;
        bool passes;
    };
    for (const Case c : {Case{20, true}, Case{150, false}}) {
        TrajectoryChecker checker_ = checker();
        checker_.setReportedTrack("TST1", {{start.lat_deg, start.lon_deg, c.speed_kt, false, -1, 90.0},
                                           {end.lat_deg, end.lon_deg, c.speed_kt, false, -1, 0.0}});
        EXPECT_NE(breaksTrack(checker_.check(f.history)), c.passes) << c.speed_kt << " kt";
    }
}

// Records that reverse on the spot: an airliner turns round on a loop of some 17 m radius (60°
// away, 300° round, 60° back onto its way), whose far side lies 46 m beyond where it began to
// turn and 17 m to each side. Begun where the records reverse it keeps to the track; begun 30 m
// past that point it strays 76 m from it.
TEST(TrajectoryTrack, WhereTheRecordsReverseOnTheSpotTheTrackAllowsATurnRoundsLoop) {
    constexpr double kSpeed_kt = 10.0;
    constexpr double kRate_degps = 17.3;  // 17 m radius at 10 kt
    Flight f(kGround_ft, 90);
    f.fly(kSpeed_kt, 12);
    const TrajectoryPoint start = f.history.points.front();
    const std::size_t loopBegins = f.history.points.size() - 1;
    f.fly(kSpeed_kt, 60 / kRate_degps, -kRate_degps)
        .fly(kSpeed_kt, 300 / kRate_degps, kRate_degps)
        .fly(kSpeed_kt, 60 / kRate_degps, -kRate_degps)
        .fly(kSpeed_kt, 12);
    const TrajectoryPoint end = f.history.points.back();
    struct Case {
        const char* name;
        double reversalBeforeTheLoop_s;  // at the taxi's speed
        bool passes;
    };
    for (const Case c : {Case{"reversing where the loop begins", 0.0, true}, Case{"reversing 30 m before it", 5.8, false}}) {
        const TrajectoryPoint& reversal = f.history.points[loopBegins - static_cast<std::size_t>(c.reversalBeforeTheLoop_s * 100)];
        TrajectoryChecker checker_ = checker();
        checker_.setReportedTrack("TST1", {{start.lat_deg, start.lon_deg, kSpeed_kt, false, -1, 90.0},
                                           {reversal.lat_deg, reversal.lon_deg, kSpeed_kt, false, -1, 270.0},
                                           {end.lat_deg, end.lon_deg, kSpeed_kt, false, -1, 270.0}});
        const auto violations = checker_.check(f.history);
        EXPECT_EQ(rulesOf(violations), c.passes ? std::vector<std::string>{} : std::vector<std::string>{"track"})
            << c.name << "\n" << testsupport::gf_violationText(violations);
    }
}

// An outage of the service cut a landing roll's records at 27 kt on the runway heading east; the
// first record after it lies 200 m off to the south, 110° from the runway. The aircraft stops
// where its records stopped, within a landing roll's braking (27 m), and loops round toward the
// record on a 20 m radius: it keeps to the track, though its loop lies up to 30 m off the
// straight line between the records. Looping round 80 m on, it strays.
TEST(TrajectoryTrack, AcrossACutWhoseRecordLiesBehindTheWingTheTrackAllowsALoopWhereItStopped) {
    struct Case {
        const char* name;
        double runOn_s;  // at 10 kt, past the last record
        bool passes;
    };
    for (const Case c : {Case{"looping 10 m on", 2.0, true}, Case{"looping 80 m on", 15.5, false}}) {
        Flight f(kGround_ft, 90);
        f.fly(27, 6);
        const TrajectoryPoint start = f.history.points.front();
        const TrajectoryPoint lastBeforeTheCut = f.history.points.back();
        f.fly(10, c.runOn_s).fly(10, 110 / 14.7, 14.7).fly(10, 40);
        const TrajectoryPoint firstAfterTheCut = f.history.points.back();
        TrajectoryChecker checker_ = checker();
        checker_.setReportedTrack("TST1", {{start.lat_deg, start.lon_deg, 27.3, false, -1, 90.0},
                                           {lastBeforeTheCut.lat_deg, lastBeforeTheCut.lon_deg, 27.3, false, -1, 90.0},
                                           {firstAfterTheCut.lat_deg, firstAfterTheCut.lon_deg, 10.0, false, -1, 200.0}});
        EXPECT_NE(breaksTrack(checker_.check(f.history)), c.passes) << c.name;
    }
}

// An outage of the service cut a landing roll's records at 78 kt on the runway heading east; the
// first record after it lies on a taxiway some 370 m to the right, heading back south-west. The
// aircraft rolls out down the runway, braking, some 310 m, turns off right and taxis to the
// record: it keeps to the track, though it rolled out 150 m past the corner abeam the record.
// Rolling on 1.3 km at its landing speed, farther than any braking takes it, it strays.
TEST(TrajectoryTrack, AcrossALandingRollsCutTheTrackAllowsItsRollOutDownTheRunway) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> rollOut;  // kt, s
        bool passes;
    };
    for (const Case& c : {Case{"rolling out 310 m", {{70, 4}, {50, 4}, {30, 4}}, true},
                          Case{"rolling on 1.3 km", {{78, 33}}, false}}) {
        Flight f(kGround_ft, 90);
        f.fly(78, 2);
        const TrajectoryPoint start = f.history.points.front();
        const TrajectoryPoint lastBeforeTheCut = f.history.points.back();
        for (const auto& [speed_kt, seconds] : c.rollOut) f.fly(speed_kt, seconds);
        f.fly(20, 120 / 14.7, 14.7).fly(20, 35);
        const TrajectoryPoint firstAfterTheCut = f.history.points.back();
        TrajectoryChecker checker_ = checker();
        checker_.setReportedTrack("TST1", {{start.lat_deg, start.lon_deg, 81.0, false, -1, 90.0},
                                           {lastBeforeTheCut.lat_deg, lastBeforeTheCut.lon_deg, 78.0, false, -1, 90.0},
                                           {firstAfterTheCut.lat_deg, firstAfterTheCut.lon_deg, 20.0, false, -1, 210.0}});
        EXPECT_NE(breaksTrack(checker_.check(f.history)), c.passes) << c.name;
    }
}

// The catch-up jumps are counted apart from the broken rules, each with its ticks.
TEST(TrajectoryCatchUp, JumpsThatTheirTicksAccountForAreReportedApart) {
    Flight f(5000, 90);
    f.stampTicks().fly(250, 2).burst(250, 6).fly(250, 1).burst(250, 4).fly(250, 1);
    const testsupport::CheckReport report = checker().report(f.history);
    EXPECT_TRUE(report.broken.empty()) << testsupport::gf_violationText(report.broken);
    ASSERT_EQ(report.catchUps.size(), 2u);
    EXPECT_EQ(report.catchUps[0].rule, "catch-up");
    EXPECT_THAT(report.catchUps[0].detail, ::testing::HasSubstr("6 ticks"));
    EXPECT_THAT(report.catchUps[1].detail, ::testing::HasSubstr("4 ticks"));
    // Without the ticks the same jumps are broken speed rules, and surges of the speed in the air.
    for (TrajectoryPoint& p : f.history.points) p.tick = -1;
    EXPECT_EQ(rulesOf(checker().check(f.history)), (std::vector<std::string>{"speed", "air speed change"}));
}

// A late tick does not excuse a step its ticks do not account for: six ticks at 2000 kt is a
// fault of the motion, whatever the machine did.
TEST(TrajectoryCatchUp, AJumpBeyondWhatItsTicksAllowIsStillABrokenRule) {
    Flight f(5000, 90);
    f.stampTicks().fly(250, 2).burst(2000, 6).fly(250, 1);
    const testsupport::CheckReport report = checker().report(f.history);
    EXPECT_TRUE(report.catchUps.empty()) << testsupport::gf_violationText(report.catchUps);
    EXPECT_EQ(rulesOf(report.broken), (std::vector<std::string>{"speed", "air speed change"}));
}

// The run's line counts the program's faults and, apart from them, the catch-up steps, saying
// what they were: in the demo, ordinary frames of about 30 ms that carried a few ticks more than
// their time, no hold-up of the machine.
TEST(TrajectoryCatchUp, TheSummaryLineCountsFaultsAndSaysWhatTheCatchUpsWere) {
    testsupport::CheckReport report;
    EXPECT_EQ(testsupport::gf_reportSummary(3, report),
              "3 aircraft checked, 0 broken-rule stretch(es) over 0 position(s) (faults of the program's motion)");
    report.broken.resize(2);
    for (const auto& [step_us, ticks] : {std::pair{31'000, 4}, {27'000, 3}, {37'000, 6}, {30'000, 5}}) {
        testsupport::Violation v;
        v.rule = "catch-up";
        v.step_us = step_us;
        v.ticks = ticks;
        report.catchUps.push_back(v);
    }
    EXPECT_EQ(testsupport::gf_reportSummary(3, report),
              "3 aircraft checked, 2 broken-rule stretch(es) over 2 position(s) (faults of the program's motion); 4 "
              "catch-up step(s): simulator frames of 27-37 ms that carried 3-6 of the program's ticks, more than their "
              "time holds (the motion sound over those ticks)");
}

// Each catch-up keeps the simulator step and the ticks it carried, which the line sums up.
TEST(TrajectoryCatchUp, EachCatchUpKeepsItsStepAndItsTicks) {
    Flight f(5000, 90);
    f.stampTicks().fly(250, 2).burst(250, 6).fly(250, 1);
    const testsupport::CheckReport report = checker().report(f.history);
    ASSERT_EQ(report.catchUps.size(), 1u);
    EXPECT_EQ(report.catchUps[0].ticks, 6);
    EXPECT_GT(report.catchUps[0].step_us, 0);
    EXPECT_LT(report.catchUps[0].step_us, 6 * 10'000);
}

// The life cycle is read from the calls the simulated simulator received.
class TrajectoryLifeCycle : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<platform::SimulatedSimulator>();
        platform::gf_installSimulator(sim);
        sim->start();
        ASSERT_EQ(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
        SimConnect_AddToDataDefinition(handle, 402, "PLANE LATITUDE", "degrees", SIMCONNECT_DATATYPE_FLOAT64);
        SimConnect_AddToDataDefinition(handle, 402, "PLANE LONGITUDE", "degrees", SIMCONNECT_DATATYPE_FLOAT64);
    }
    void TearDown() override {
        SimConnect_Close(handle);
        platform::gf_installSimulator(nullptr);
    }
    DWORD create() {
        SIMCONNECT_DATA_INITPOSITION at{};
        at.Latitude = 50.0;
        at.Longitude = 8.0;
        at.OnGround = 1;
        EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Airliner", "TST1", at, 7), S_OK);
        return sim->aiObjects().back().objectId;
    }
    void move(DWORD objectId, double lon_deg) {
        const double block[2]{50.0, lon_deg};
        SimConnect_SetDataOnSimObject(handle, 402, objectId, 0, 0, sizeof block, const_cast<double*>(block));
    }

    std::shared_ptr<platform::SimulatedSimulator> sim;
    HANDLE handle = nullptr;
};

TEST_F(TrajectoryLifeCycle, CreatedMovedRemovedPassesAndTheHistoryHoldsEveryPosition) {
    const DWORD id = create();
    move(id, 8.00001);
    sim->advanceMs(10);
    move(id, 8.00002);
    SimConnect_AIRemoveObject(handle, id, 8);
    EXPECT_TRUE(testsupport::gf_lifeCycleViolations(*sim, true).empty());
    const auto histories = testsupport::gf_objectHistories(*sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_EQ(histories[0].atcId, "TST1");
    EXPECT_TRUE(histories[0].createdOnGround);
    ASSERT_EQ(histories[0].points.size(), 3U);
    EXPECT_EQ(histories[0].points[2].time_us, 10'000);
    EXPECT_DOUBLE_EQ(histories[0].points[2].lon_deg, 8.00002);
}

// A run's track log (a demo's, say) reads back as the histories the tests check.
TEST_F(TrajectoryLifeCycle, TheTrackLogReadsBackAsTheHistories) {
    const DWORD first = create();
    platform::gf_notePositionTick(41);
    move(first, 8.00001);
    sim->advanceMs(10);
    platform::gf_notePositionTick(42);
    move(first, 8.00002);
    SimConnect_AIRemoveObject(handle, first, 8);
    platform::gf_notePositionTick(50);  // the tick the creation went out on
    const DWORD second = create();
    platform::gf_notePositionTick(57);
    move(second, 8.5);
    std::istringstream log(platform::gf_simTrackLog(*sim));
    const auto read = testsupport::gf_readTrackLog(log);
    const auto histories = testsupport::gf_objectHistories(*sim);
    ASSERT_EQ(read.size(), histories.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].objectId, histories[i].objectId);
        EXPECT_EQ(read[i].atcId, histories[i].atcId);
        EXPECT_EQ(read[i].staticCg_ft, histories[i].staticCg_ft);
        EXPECT_EQ(read[i].createdOnGround, histories[i].createdOnGround);
        ASSERT_EQ(read[i].points.size(), histories[i].points.size());
        EXPECT_TRUE(read[i].speedsRecorded);
        for (std::size_t k = 0; k < read[i].points.size(); ++k) {
            EXPECT_EQ(read[i].points[k].time_us, histories[i].points[k].time_us);
            EXPECT_NEAR(read[i].points[k].lon_deg, histories[i].points[k].lon_deg, 1e-9);
            EXPECT_EQ(read[i].points[k].tick, histories[i].points[k].tick);
        }
    }
    // The first creation was computed for no tick; each update for the tick noted before it.
    ASSERT_EQ(histories[0].points.size(), 3u);
    EXPECT_EQ(histories[0].points[0].tick, -1);
    EXPECT_EQ(histories[0].points[1].tick, 41);
    EXPECT_EQ(histories[0].points[2].tick, 42);
    // A creation pose stands for the tick its creation went out on, when the program noted one:
    // the motion goes on from it.
    ASSERT_EQ(histories[1].points.size(), 2u);
    EXPECT_EQ(histories[1].points[0].tick, 50);
    EXPECT_EQ(histories[1].points[1].tick, 57);

    // A log of before the ticks were kept still reads, without the sent speeds.
    std::istringstream old("object\t7\tTST7\t8.000\t1\n0\t50.0\t8.0\t108.0\t0.0\t0.0\t1.5\n");
    const auto oldRead = testsupport::gf_readTrackLog(old);
    ASSERT_EQ(oldRead.size(), 1u);
    ASSERT_EQ(oldRead[0].points.size(), 1u);
    EXPECT_FALSE(oldRead[0].speedsRecorded);
    EXPECT_EQ(oldRead[0].points[0].tick, -1);
}

TEST_F(TrajectoryLifeCycle, FindsUpdatesAfterRemovalToUnknownObjectsAndLeftovers) {
    const DWORD removed = create();
    const DWORD left = create();
    SimConnect_AIRemoveObject(handle, removed, 8);
    move(removed, 8.1);
    SimConnect_AIRemoveObject(handle, removed, 9);
    move(4242, 8.1);
    const auto violations = testsupport::gf_lifeCycleViolations(*sim, true);
    std::vector<std::pair<std::uint32_t, std::string>> found;
    for (const auto& v : violations) found.emplace_back(v.objectId, v.detail);
    const std::vector<std::pair<std::uint32_t, std::string>> expected{
        {removed, "SetDataOnSimObject after the object was removed"},
        {removed, "AIRemoveObject after the object was removed"},
        {4242, "SetDataOnSimObject for an object that never existed"},
        {left, "still in the simulator at the end"},
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(testsupport::gf_lifeCycleViolations(*sim, false).size(), 3U);
}

}  // namespace
