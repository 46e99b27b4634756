// The motion of one live aircraft, step by step, at the edges of its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "airports/stand_list.h"
#include "core/geo.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "traffic/motion.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/stand_choice.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

using traffic::SimAircraft;
using traffic::TrackSample;

constexpr double kRunwayLat = 52.30;
constexpr double kRunwayLon = 4.76;

TrackSample lf_sample(const core::Position& at, double speed_kt, std::int32_t dueTick, bool airborne = false,
                      double alt_ft = 0.0) {
    TrackSample s;
    s.lat_deg = at.lat_deg;
    s.lon_deg = at.lon_deg;
    s.groundSpeed_kt = speed_kt;
    s.dueTick = dueTick;
    s.airborne = airborne;
    s.alt_ft = alt_ft;
    return s;
}

core::Position lf_from(const core::Position& start, double course_deg, double dist_m) {
    return core::gf_destinationPoint(start, course_deg * core::kRadiansPerDegree, dist_m / 0.3048);
}

class Motion : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        traffic::g_liveAircraft.reserve(8);
    }

    // A Large aircraft in the simulator at the position, heading north.
    SimAircraft& inSim(const core::Position& at, bool onGround, std::uint32_t phase) {
        core::InjectedAircraft head;
        head.callsign = "KLM1";
        head.model = "B738";
        head.category = core::Large;
        head.hexId = 0x484001;
        head.size = 0.01;
        head.angleStepDefault = head.angleStep = 0.1 * core::kRadiansPerDegree;
        head.motionFactor = 0.6;
        head.rotationTicks = 200;
        head.rotationPitch = -6.0 * core::kRadiansPerDegree;
        head.climbPitch = -16.5 * core::kRadiansPerDegree;
        head.climbPitchTicks = 300;
        SimAircraft& a = traffic::g_liveAircraft.emplace_back(lf_sample(at, 0.0, 0), head, 1000.0);
        a.samples.clear();
        a.state = traffic::StateInSim;
        a.objectId = 101;
        a.onGround = onGround;
        a.phase = phase;
        a.motion.moving = true;
        return a;
    }
};

TEST_F(Motion, ASampleDueInTenTicksIsReachedOverTwentyFiveTicks) {
    const core::Position start{kRunwayLat, kRunwayLon};
    const core::Position next = lf_from(start, 0.0, 5.0);
    SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
    a.samples = {lf_sample(start, 10.0, 100), lf_sample(next, 10.0, 110)};
    traffic::lf_updateAircraft(a, 100);
    for (int i = 0; i < 10; ++i) traffic::lf_followCurve(a);
    EXPECT_GT(core::gf_distanceNm(a.position(), next) * core::kMetresPerNm, 2.5);
    for (int i = 10; i < 25; ++i) traffic::lf_followCurve(a);
    EXPECT_NEAR(core::gf_distanceNm(a.position(), next) * core::kMetresPerNm, 0.0, 0.01);
}

// Runs the aircraft's ticks up to the due tick; the distance it covers on each.
std::vector<double> lf_runTicks(SimAircraft& a, std::int32_t from, std::int32_t to) {
    std::vector<double> steps_m;
    for (std::int32_t t = from; t < to; ++t) {
        const core::Position before = a.position();
        traffic::lf_followCurve(a);
        steps_m.push_back(core::gf_distanceNm(before, a.position()) * core::kMetresPerNm);
    }
    return steps_m;
}

// 38.6 m ahead in 5 s at 15 kt, and the feed stands there: the aircraft slows down evenly and
// stands at the sample, entering the stop at the pace it came with.
TEST_F(Motion, AStationaryThirdSampleStopsTheAircraftSmoothly) {
    constexpr double kPace_m = 15.0 * core::kMetresPerNm / 3600.0 / 100.0;  // per tick at 15 kt
    struct Case {
        const char* name;
        double pace_m;          // per tick on the way to the oldest sample
        double firstAtMost_m;   // the first tick of the stop
    };
    const std::vector<Case> cases{
        {"taxiing at 15 kt", kPace_m, kPace_m * 1.01},
        {"standing: the feed's pace, at most", 0.0, kPace_m * 1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traffic::gf_resetTrafficState();
        const core::Position start{kRunwayLat, kRunwayLon};
        const core::Position stop = lf_from(start, 0.0, 38.6);
        SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
        a.motion.latStep_deg = lf_from(start, 0.0, c.pace_m).lat_deg - start.lat_deg;
        TrackSample standing = lf_sample(stop, 0.0, 1100);
        standing.stationary = true;
        a.samples = {lf_sample(start, 15.0, 100), lf_sample(stop, 15.0, 600), standing};
        traffic::lf_updateAircraft(a, 100);
        ASSERT_TRUE(a.motion.curveRunning && a.motion.smoothStop);
        const std::int32_t due = a.samples[0].dueTick;
        EXPECT_GE(due, 600);   // never quicker than the feed
        EXPECT_LE(due, 1100);  // nor more than twice as long
        EXPECT_LT(due, a.samples[1].dueTick);
        const std::vector<double> steps = lf_runTicks(a, 100, due);
        EXPECT_LE(steps.front(), c.firstAtMost_m);
        for (std::size_t i = 1; i < steps.size(); ++i) ASSERT_LE(steps[i], steps[i - 1] + 1e-9) << "tick " << i;
        EXPECT_LT(steps.back(), 0.002);
        EXPECT_NEAR(core::gf_distanceNm(a.position(), stop) * core::kMetresPerNm, 0.0, 0.01);
        EXPECT_NEAR(a.heading_rad, 0.0, 0.01);
    }
}

// A record arriving meanwhile, even one that would turn the aircraft round, leaves the stop as
// it is: it joins the queue after the stop.
TEST_F(Motion, ARecordArrivingWhileTheAircraftStopsDoesNotCutTheStop) {
    const core::Position start{kRunwayLat, kRunwayLon};
    const core::Position stop = lf_from(start, 0.0, 38.6);
    SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
    TrackSample standing = lf_sample(stop, 0.0, 1100);
    standing.stationary = true;
    a.samples = {lf_sample(start, 15.0, 100), lf_sample(stop, 15.0, 600), standing};
    traffic::lf_updateAircraft(a, 100);
    ASSERT_TRUE(a.motion.smoothStop);
    const std::int32_t due = a.samples[0].dueTick;
    const core::Position back = lf_from(stop, 180.0, 30.0);
    feed::LiveTrafficRecord record =
        gf_record({.lat_deg = back.lat_deg, .lon_deg = back.lon_deg, .alt_ft = 0.0, .speed_kt = 10.0,
                   .track_deg = 180.0, .airborne = false});
    record.dueTick = 1600;
    traffic::lf_applyTrafficUpdate(record, a);
    EXPECT_TRUE(a.motion.curveRunning);
    EXPECT_EQ(a.samples[0].dueTick, due);
    ASSERT_EQ(a.samples.size(), 3U);
    EXPECT_EQ(a.samples[2].position(), back);
    lf_runTicks(a, 100, due);
    EXPECT_NEAR(core::gf_distanceNm(a.position(), stop) * core::kMetresPerNm, 0.0, 0.01);
}

// How far a position lies from the leg a-b, in metres (flat over a few hundred metres).
double lf_offLeg_m(const core::Position& p, const core::Position& a, const core::Position& b) {
    const double east = 60.0 * core::kMetresPerNm * std::cos(a.lat_deg * core::kRadiansPerDegree);
    const double north = 60.0 * core::kMetresPerNm;
    const double bx = (b.lon_deg - a.lon_deg) * east, by = (b.lat_deg - a.lat_deg) * north;
    const double px = (p.lon_deg - a.lon_deg) * east, py = (p.lat_deg - a.lat_deg) * north;
    const double length2 = bx * bx + by * by;
    const double t = length2 > 0.0 ? std::clamp((px * bx + py * by) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * bx, py - t * by);
}

// The feed reports the stop 30 s ahead of the aircraft: the way to it is still queued, and
// the aircraft goes along it to where the feed stopped and stops there, not where it is. Cut
// to its oldest sample, the queue lost the last turn of a taxi (here a right angle 38.6 m
// before the stop), and the aircraft ran straight across the corner, 27 m off the way.
TEST_F(Motion, AStopReportedAheadIsReachedAlongTheQueuedWay) {
    for (const double turn_deg : {0.0, 90.0}) {
        SCOPED_TRACE(turn_deg);
        traffic::gf_resetTrafficState();
        const core::Position start{kRunwayLat, kRunwayLon};
        const core::Position corner = lf_from(start, 0.0, 38.6);
        const core::Position end = lf_from(corner, turn_deg, 38.6);
        SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
        a.samples = {lf_sample(start, 15.0, 100), lf_sample(corner, 15.0, 600), lf_sample(end, 15.0, 1100)};
        feed::LiveTrafficRecord record = gf_record(
            {.lat_deg = end.lat_deg, .lon_deg = end.lon_deg, .alt_ft = 0.0, .speed_kt = 0.0, .airborne = false});
        record.dueTick = 1600;
        traffic::lf_applyTrafficUpdate(record, a);
        ASSERT_EQ(a.samples.size(), 4U);
        EXPECT_EQ(a.samples[0].dueTick, 100);  // the oldest keeps its time
        EXPECT_EQ(a.samples[1].position(), corner);
        EXPECT_EQ(a.samples[2].position(), end);
        EXPECT_TRUE(a.samples[3].stationary);

        // Sample step by sample step; the farthest it strays from the way start-corner-end.
        double off_m = 0.0;
        const auto offTheWay = [&] { return std::min(lf_offLeg_m(a.position(), start, corner), lf_offLeg_m(a.position(), corner, end)); };
        bool stopped = false;
        for (std::int32_t tick = 100; tick < 2600 && a.samples.size() >= 2; ++tick) {
            if (a.samples[0].dueTick <= tick) {
                traffic::lf_updateAircraft(a, tick);
                stopped = stopped || a.motion.smoothStop;
            }
            traffic::lf_followCurve(a);
            off_m = std::max(off_m, offTheWay());
        }
        EXPECT_TRUE(stopped) << "slowing down into the stop";
        EXPECT_LE(off_m, 12.0);
        EXPECT_NEAR(core::gf_distanceNm(a.position(), end) * core::kMetresPerNm, 0.0, 0.5);
    }
}

// A curve on the runway (the feed's track bends by 8° at 100 kt) is run at an even speed. Run
// by equal steps of its parameter, it began at twice the leg's pace (its control point lies a
// whole leg ahead) and ended at a fifth of it: a landing roll's speed swung between 160 and 55
// kt within two seconds.
TEST_F(Motion, ACurveOnTheRunwayIsRunAtAnEvenSpeed) {
    const core::Position start{kRunwayLat, kRunwayLon};
    const core::Position corner = lf_from(start, 0.0, 103.0);
    SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
    a.motion.landingRoll = true;
    a.samples = {lf_sample(start, 100.0, 100), lf_sample(corner, 100.0, 300),
                 lf_sample(lf_from(corner, 8.0, 103.0), 100.0, 500)};
    traffic::lf_updateAircraft(a, 100);
    ASSERT_TRUE(a.motion.curveRunning);
    const std::vector<double> steps_m = lf_runTicks(a, 100, a.samples[0].dueTick);
    ASSERT_FALSE(steps_m.empty());
    const auto [slowest, fastest] = std::minmax_element(steps_m.begin(), steps_m.end());
    EXPECT_LE(*fastest, 1.05 * *slowest) << "slowest " << *slowest << " m, fastest " << *fastest << " m per tick";
}

// A cruise two seconds ahead of the feed's schedule takes the lead up gently: its next leg is
// flown within what an airliner loses in the leg's time (4 kt/s), not 15 % slower at once (420 kt,
// then 357 kt, then 420 kt again: 13 kt/s over five seconds).
TEST_F(Motion, ACruiseAheadOfItsScheduleChangesItsSpeedGently) {
    const core::Position start{52.0, 4.0};
    SimAircraft& a = inSim(start, false, traffic::PhaseAirborne);
    a.alt_ft = 27760.0;
    const double legOf2s_m = 420.0 * 0.5144 * 2.0;
    // Flying north at 420 kt.
    const core::Position oneTickOn = lf_from(start, 0.0, 420.0 * 0.5144 * 0.01);
    a.motion.latStep_deg = oneTickOn.lat_deg - start.lat_deg;
    a.motion.lonStep_deg = 0.0;
    a.motion.moving = true;
    for (int i = 0; i < 4; ++i)
        a.samples.push_back(lf_sample(lf_from(start, 0.0, legOf2s_m * i), 420.0, 100 + 200 * i + (i > 0 ? 200 : 0), true, 27760.0));
    traffic::lf_updateAircraft(a, 100);
    const double leg_m = core::gf_distanceNm(a.position(), a.samples[0].position()) * core::kMetresPerNm;
    const double leg_kt = leg_m / ((a.samples[0].dueTick - 100) / 100.0) / 0.5144;
    EXPECT_GE(leg_kt, 405.0) << leg_kt;
}

// Touching down half a second ahead of its records (the approach keeps to the feed's schedule
// a quarter of the gap at a time), the landing roll does not wait for them in one leg: run at
// the feed's due ticks, the first leg fell to 98 kt between records of 127 and 123 kt and the
// next rose to 120 kt again (-8 kt/s over five seconds). It slows down as the feed does.
TEST_F(Motion, ALandingRollAheadOfItsRecordsSlowsDownEvenly) {
    const core::Position start{kRunwayLat, kRunwayLon};
    SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
    a.motion.landingRoll = true;
    double speed_kt = 127.0;
    double along_m = 0.0;
    for (int i = 0; i < 8; ++i) {
        // Records every 2 s slowing 3.5 kt/s; the second one is due 0.52 s later than the feed's pace.
        TrackSample s = lf_sample(lf_from(start, 0.0, along_m), speed_kt, 100 + 200 * i + (i > 0 ? 52 : 0));
        s.recordTime_s = 1000.0 + 2.0 * i;
        a.samples.push_back(s);
        along_m += (speed_kt - 3.5) * 2.0 * 0.5144;
        speed_kt -= 7.0;
    }
    std::vector<double> legs_kt;
    for (std::int32_t tick = 100; tick < 1500 && a.samples.size() >= 2; ++tick) {
        if (a.samples[0].dueTick <= tick) {
            traffic::lf_updateAircraft(a, tick);
            // The leg just planned: to the sample now oldest, by its due tick.
            const double leg_m = core::gf_distanceNm(a.position(), a.samples[0].position()) * core::kMetresPerNm;
            legs_kt.push_back(leg_m / ((a.samples[0].dueTick - tick) / 100.0) / 0.5144);
        }
        traffic::lf_followCurve(a);
    }
    ASSERT_GE(legs_kt.size(), 4U);
    for (std::size_t i = 1; i < legs_kt.size(); ++i)
        EXPECT_LE(std::fabs(legs_kt[i] - legs_kt[i - 1]), 12.0) << "leg " << i << ": " << legs_kt[i - 1] << " kt, then "
                                                                  << legs_kt[i] << " kt";
}

// More than 45° between legs longer than 50 m, at 43 kt at most and 600 ticks or more to the
// next sample: a wide turn, straight on to where the turn begins. Any other turn is one curve
// from where the aircraft is.
TEST_F(Motion, OnlyTurnsAboveFortyFiveDegreesOnLongSlowLegsAreWide) {
    struct Case {
        const char* name;
        double turn_deg;
        double leg_m;
        double speed_kt;
        std::int32_t ticksAfter;
        bool wide;
    };
    const std::vector<Case> cases{
        {"90° between 120 m legs at 10 kt", 90.0, 120.0, 10.0, 700, true},
        {"40° only", 40.0, 120.0, 10.0, 700, false},
        {"legs of 45 m", 90.0, 45.0, 10.0, 700, false},
        {"at 44 kt", 90.0, 120.0, 44.0, 700, false},
        {"599 ticks to the next sample", 90.0, 120.0, 10.0, 599, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traffic::gf_resetTrafficState();
        const core::Position start{kRunwayLat, kRunwayLon};
        const core::Position corner = lf_from(start, 0.0, c.leg_m);
        SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
        a.samples = {lf_sample(start, c.speed_kt, 100), lf_sample(corner, c.speed_kt, 1100),
                     lf_sample(lf_from(corner, c.turn_deg, c.leg_m), c.speed_kt, 1100 + c.ticksAfter)};
        traffic::lf_updateAircraft(a, 100);
        EXPECT_EQ(a.motion.curveRunning, !c.wide);
        EXPECT_EQ(a.samples.size(), c.wide ? 3U : 2U);  // the start of the turn joined the queue
    }
}

// A corner of more than 160°: no curve; the aircraft stops at the corner, turns round where it
// stands (as fast as a turn round at 10 kt on 17 m, 17.3°/s, not at its spot turn's 10°/s), and
// moves on along the new leg, later by the time the turn took.
TEST_F(Motion, ATaxiReversalStopsAtTheCornerAndTurnsRoundStanding) {
    const core::Position start{kRunwayLat, kRunwayLon};
    const core::Position corner = lf_from(start, 0.0, 38.6);
    const core::Position after = lf_from(corner, 175.0, 38.6);
    SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
    a.samples = {lf_sample(start, 15.0, 100), lf_sample(corner, 15.0, 600), lf_sample(after, 15.0, 1100),
                 lf_sample(lf_from(after, 175.0, 38.6), 15.0, 1600)};
    traffic::lf_updateAircraft(a, 100);
    ASSERT_TRUE(a.motion.smoothStop);
    std::int32_t due = a.samples[0].dueTick;
    const std::int32_t delayed = due - 600;
    EXPECT_EQ(a.samples[1].dueTick, 1100 + delayed);  // the next leg keeps its time
    lf_runTicks(a, 100, due);
    EXPECT_NEAR(core::gf_distanceNm(a.position(), corner) * core::kMetresPerNm, 0.0, 0.01);

    traffic::lf_updateAircraft(a, due);
    const std::int32_t hold = a.motion.holdTicks;
    EXPECT_NEAR(hold, 175.0 / 0.1734, 3.0);
    EXPECT_EQ(a.samples[0].dueTick, 1100 + delayed + hold);
    EXPECT_EQ(a.samples[1].dueTick, 1600 + delayed + hold);
    const std::vector<double> turning = lf_runTicks(a, due, due + hold);
    EXPECT_LT(*std::max_element(turning.begin(), turning.end()), 1e-9);  // not a centimetre
    EXPECT_NEAR(a.heading_rad * core::kDegreesPerRadian, 175.0, 0.6);
    const std::vector<double> moving = lf_runTicks(a, due + hold, due + hold + 100);
    EXPECT_NEAR(moving.back(), 38.6 / 500.0, 0.005);
}

// The rotation check runs from a first speed of 43 kt; the aircraft rolls north at an airliner's
// lift-off speed toward its first airborne sample (150 kt, 400 m in 5 s), so that it lifts off as
// soon as the check says so.
TEST_F(Motion, TheTakeOffRollRotatesFromFortyThreeKnots) {
    for (const double speed_kt : {42.0, 43.0}) {
        SCOPED_TRACE(speed_kt);
        traffic::gf_resetTrafficState();
        const core::Position start{kRunwayLat, kRunwayLon};
        SimAircraft& a = inSim(start, true, traffic::PhaseTaxi);
        a.motion.takeOffRoll = true;
        a.motion.latStep_deg = 150.0 / 360000.0 / 60.0;  // per tick
        a.samples = {lf_sample(start, speed_kt, 100), lf_sample(lf_from(start, 0, 400), 150, 600, true, 100),
                     lf_sample(lf_from(start, 0, 800), 155, 1100, true, 200)};
        traffic::lf_updateAircraft(a, 100);
        EXPECT_EQ(a.phase, speed_kt >= 43.0 ? traffic::PhaseTakeOff : traffic::PhaseTaxi);
        EXPECT_EQ(logText().find("KLM1     took-off") != std::string::npos, speed_kt >= 43.0);
    }
}

// The first taxi sample seen from the stand: 100° off its heading is a push back, 80° a pull out.
TEST_F(Motion, LeavingAStandPushesBackOrPullsOut) {
    struct Case {
        double bearing_deg;
        std::uint32_t phase;
        const char* line;
    };
    for (const Case& c : {Case{100.0, traffic::PhasePushBack, "push back"}, Case{80.0, traffic::PhaseTaxi, "pull out"}}) {
        SCOPED_TRACE(c.bearing_deg);
        traffic::gf_resetTrafficState();
        const core::Position stand{kRunwayLat, kRunwayLon};
        SimAircraft& a = inSim(stand, true, traffic::PhaseAtStand);
        a.standLat_deg = stand.lat_deg;
        a.standLon_deg = stand.lon_deg;
        a.standHeading_rad = 0.0;
        a.motion.departing = true;
        TrackSample atStand = lf_sample(stand, 0.0, 100);
        atStand.stationary = true;
        a.samples = {atStand, lf_sample(lf_from(stand, c.bearing_deg, 30.0), 5.0, 700)};
        traffic::lf_updateAircraft(a, 100);
        EXPECT_EQ(a.phase, c.phase);
        EXPECT_NE(logText().find(c.line), std::string::npos);
        if (c.phase == traffic::PhasePushBack) {
            // Straight back first: the next point lies behind the nose, reached at walking pace.
            ASSERT_GE(a.samples.size(), 2U);
            const double back = core::gf_initialBearing(stand, a.samples[0].position()) * core::kDegreesPerRadian;
            EXPECT_NEAR(back, 180.0, 0.5);
        }
    }
}

// Range 10 nm: an aircraft without new data 0.4 nm inside the edge goes, 1 nm inside flies on
// for 8 prolonged samples.
TEST_F(Motion, ASilentAirborneTrackIsProlongedUnlessNearTheRangeEdge) {
    core::g_rtRangeNm.store(10.0);
    traffic::g_userState.lat_deg = kRunwayLat;
    traffic::g_userState.lon_deg = kRunwayLon;
    for (const double inside_nm : {0.4, 1.0}) {
        SCOPED_TRACE(inside_nm);
        traffic::gf_resetTrafficState();
        traffic::g_userState.lat_deg = kRunwayLat;
        traffic::g_userState.lon_deg = kRunwayLon;
        const core::Position at = lf_from({kRunwayLat, kRunwayLon}, 270.0, (10.0 - inside_nm) * core::kMetresPerNm);
        SimAircraft& a = inSim(at, false, traffic::PhaseAirborne);
        a.heading_rad = core::kPi / 2.0;  // toward the user
        a.samples = {lf_sample(at, 200.0, 100, true, 8000.0)};
        int prolonged = 0;
        std::int32_t tick = 100;
        while (a.state == traffic::StateInSim && prolonged < 20) {
            traffic::lf_updateAircraft(a, tick);
            if (a.state != traffic::StateInSim) break;
            ++prolonged;
            tick = a.samples.front().dueTick;
        }
        EXPECT_EQ(prolonged, inside_nm < 0.5 ? 0 : 8);
        EXPECT_EQ(a.state, traffic::StateRemoving);
    }
    core::g_rtRangeNm.store(40.0);
}

// An aircraft standing at its stand gets no records from the feed for hours, and its track is
// prolonged a week at a time: the stand stays occupied while it stands there, so a second
// arrival stopping on the same spot is not given it.
TEST_F(Motion, AnAircraftStandingSilentlyAtItsStandKeepsItOccupied) {
    const core::Position stand{kRunwayLat, kRunwayLon};
    airports::g_stands.clear();
    airports::g_stands.push_back(airports::Stand("D7", {}, kRunwayLat, kRunwayLon, 0.0, 20.0, false, false, false));
    airports::g_stands.back().number = 1;
    SimAircraft& a = inSim(stand, true, traffic::PhaseAtStand);
    a.standId = 1;
    a.standLat_deg = stand.lat_deg;
    a.standLon_deg = stand.lon_deg;
    airports::g_stands[0].occupied = true;
    TrackSample standing = lf_sample(stand, 0.0, 100);
    standing.stationary = true;
    a.samples = {standing};
    traffic::lf_updateAircraft(a, 100);
    ASSERT_EQ(a.samples.size(), 1U);
    EXPECT_GE(a.samples.front().dueTick, 100 + 60480000);  // a week on
    EXPECT_EQ(a.state, traffic::StateInSim);
    EXPECT_EQ(a.phase, traffic::PhaseAtStand);
    EXPECT_TRUE(airports::g_stands[0].occupied);

    core::InjectedAircraft second;
    second.callsign = "KLM2";
    second.model = "B738";
    second.category = core::Large;
    second.size = 0.01;
    EXPECT_EQ(traffic::lf_standAtPosition(stand, second, traffic::kLiveStandRadius_nm, true), nullptr);
    airports::g_stands.clear();
}

TEST_F(Motion, ACallsignChangeRecreatesTheAircraftWhenAskedTo) {
    for (const bool recreate : {true, false}) {
        SCOPED_TRACE(recreate);
        traffic::gf_resetTrafficState();
        core::GUID_CHANGES.setValue(recreate);
        const core::Position at{kRunwayLat, kRunwayLon};
        SimAircraft& a = inSim(at, false, traffic::PhaseAirborne);
        a.origin = "EHAM";
        a.destination = "EGLL";
        a.samples = {lf_sample(lf_from(at, 0, 500), 250, 100, true, 9000)};
        RecordSpec wanted;
        wanted.callsign = "KLM77";
        const bool applied = traffic::lf_checkIdentityChange(gf_record(wanted), a);
        EXPECT_EQ(a.callsign, "KLM77");
        EXPECT_EQ(applied, !recreate);
        EXPECT_EQ(a.state, recreate ? traffic::StateLiveryChange : traffic::StateInSim);
        if (recreate) {
            ASSERT_EQ(traffic::g_removeQueue.size(), 1U);
            EXPECT_EQ(traffic::g_removeQueue.front(), 101U);
            ASSERT_EQ(a.samples.size(), 2U);  // where it is now, first
            EXPECT_EQ(a.samples.front().position(), at);
        }
    }
}

feed::LiveTrafficRecord lf_recordAt(const core::Position& at, double speed_kt, bool airborne, double time_s) {
    RecordSpec wanted;
    wanted.lat_deg = at.lat_deg;
    wanted.lon_deg = at.lon_deg;
    wanted.speed_kt = speed_kt;
    wanted.airborne = airborne;
    wanted.alt_ft = airborne ? 2000.0 : 0.0;
    wanted.time_s = time_s;
    return gf_record(wanted);
}

// On approach a record that would turn the aircraft around is dropped; one ahead is kept.
TEST_F(Motion, OnApproachARecordBehindTheAircraftIsDropped) {
    const core::Position at{kRunwayLat, kRunwayLon};
    SimAircraft& a = inSim(at, false, traffic::PhaseAirborne);
    a.motion.approach = true;
    a.heading_rad = 0.0;
    a.samples = {lf_sample(lf_from(at, 0, 300), 140, 100, true, 2000)};
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 180, 500), 140, true, 1010), a);
    EXPECT_EQ(a.samples.size(), 1U);
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 0, 800), 140, true, 1015), a);
    EXPECT_EQ(a.samples.size(), 2U);
}

// Fast on the runway after touchdown: a landing roll, not the start of a take-off roll,
// unless two airborne records follow (a touch-and-go).
TEST_F(Motion, TheLandingRollIsNoTakeOffRollUnlessTheAircraftLiftsOffAgain) {
    const core::Position at{kRunwayLat, kRunwayLon};
    SimAircraft& a = inSim(at, true, traffic::PhaseTaxi);
    a.motion.landingRoll = true;
    a.heading_rad = 0.0;
    a.samples = {lf_sample(lf_from(at, 0, 100), 120, 100)};
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 0, 400), 100, false, 1010), a);
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 0, 700), 90, false, 1015), a);
    EXPECT_FALSE(a.motion.takeOffRoll);
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 0, 1100), 130, true, 1020), a);
    traffic::lf_applyTrafficUpdate(lf_recordAt(lf_from(at, 0, 1600), 140, true, 1025), a);
    EXPECT_TRUE(a.motion.takeOffRoll);
    EXPECT_FALSE(a.motion.landingRoll);
}

TEST_F(Motion, TouchdownOnApproachStartsTheLandingRoll) {
    const core::Position at{kRunwayLat, kRunwayLon};
    SimAircraft& a = inSim(at, false, traffic::PhaseAirborne);
    a.motion.approach = true;
    a.landedTicks = 350;
    a.pitch_rad = -0.07;
    traffic::lf_landed(a);
    EXPECT_TRUE(a.onGround);
    EXPECT_TRUE(a.motion.landingRoll);
    EXPECT_FALSE(a.motion.approach);
    EXPECT_NE(logText().find("KLM1     landed"), std::string::npos);

    SimAircraft& climbing = inSim(at, false, traffic::PhaseTakeOff);
    climbing.motion.approach = true;
    traffic::lf_landed(climbing);
    EXPECT_FALSE(climbing.onGround);
    EXPECT_FALSE(climbing.motion.landingRoll);
}

// The feed's next record lies farther on than a taxi covers in the time between the records (an
// outage cut the roll; the records after it bunched). On a runway's roll, by the aircraft's own
// pace or its records' speeds, flagged as a take-off roll or not (one created on its roll never
// is), the roll's legs bring it to its records: it is not removed and created again. A departure
// whose roll an outage cut at 45.5 kt vanished, came back 135 m further on 0.5 s later, stood
// 2.7 s and went on at 76 kt. A taxi at 12 kt whose feed jumps 700 m aside still is.
TEST_F(Motion, AJumpOfTheFeedOnARunwaysRollDoesNotCreateTheAircraftAgain) {
    struct Case {
        const char* name;
        double pace_kt;      // the aircraft's own
        double before_kt;    // the record it stands at
        double after_kt;     // the record past the jump
        double ahead_m;
        double course_deg;
        bool createdAgain;
    };
    const Case cases[] = {{"rolling at 45.5 kt", 45.5, 45.5, 76.0, 135.0, 0.0, false},
                          {"its records at a roll's speed", 30.0, 30.0, 76.0, 135.0, 0.0, false},
                          {"a taxi put 700 m aside", 12.0, 12.0, 12.0, 700.0, 90.0, true}};
    for (const Case& c : cases) {
        traffic::g_liveAircraft.clear();
        traffic::g_removeQueue.clear();
        const core::Position at{kRunwayLat, kRunwayLon};
        SimAircraft& a = inSim(at, true, traffic::PhaseTaxi);
        a.motion.pace_nm = c.pace_kt / traffic::kTicksPerHour;
        a.samples = {lf_sample(at, c.before_kt, 1000), lf_sample(lf_from(at, c.course_deg, c.ahead_m), c.after_kt, 1050)};
        a.samples[0].reportedSpeed_kt = c.before_kt;
        a.samples[1].reportedSpeed_kt = c.after_kt;
        a.samples[0].recordTime_s = 100.0;
        a.samples[1].recordTime_s = 100.5;
        EXPECT_EQ(traffic::lf_recreateAfterJump(a), c.createdAgain) << c.name;
        EXPECT_EQ(a.state, c.createdAgain ? traffic::StateLiveryChange : traffic::StateInSim) << c.name;
    }
}

}  // namespace
}  // namespace traffictest
