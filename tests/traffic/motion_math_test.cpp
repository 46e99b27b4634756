// The arithmetic of the motion: sample check, departure test, bands, push back and curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/geo.h"
#include "traffic/motion_math.h"

namespace {

using namespace traffic;

constexpr double kRad = core::kRadiansPerDegree;
const core::Position kStand{50.0, 8.0};

// The distance is given in metres but divided by 0.3048, so the library receives feet. The course
// is in degrees here and radians there; mixing either unit would shift every fixture built on this
// helper.
core::Position at(const core::Position& from, double course_deg, double dist_m) {
    return core::gf_destinationPoint(from, course_deg * kRad, dist_m / 0.3048);
}

// Metres from p to the segment a-b, on a flat patch around a.
double toSegment_m(const core::Position& p, const core::Position& a, const core::Position& b) {
    // A degree of longitude shrinks with the cosine of the latitude: at 50° it is about 0.64 of a
    // degree of latitude. Without the factor, east-west offsets would count too long and the
    // distances come out wrong.
    const double cosLat = std::cos(a.lat_deg * kRad);
    // A degree is 60 nautical miles of 1852 m, so both coordinates become metres east and north of
    // a. The flat approximation holds only for short legs such as the 200 m ones used below.
    auto xy = [&](const core::Position& q) {
        return std::pair{(q.lon_deg - a.lon_deg) * cosLat * 60 * 1852.0, (q.lat_deg - a.lat_deg) * 60 * 1852.0};
    };
    const auto [px, py] = xy(p);
    const auto [bx, by] = xy(b);
    // t is the projection of p on the segment, as a fraction of its length. Clamping makes points
    // before a or beyond b measure to the nearer end instead of to the endless line. a and b must
    // differ, since equal points would divide zero by zero.
    const double t = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0, 1.0);
    return std::hypot(px - t * bx, py - t * by);
}

TEST(MotionTurn, TurnsTheShortWayByOneStepAndRestsWithinHalfADegree) {
    struct Case {
        double heading_deg, target_deg, expected_deg;
    };
    // The pairs around north check the wrap: from 0.1° to 350° the short way is left, and 0.1 -
    // 0.2 must come back as 359.9, not -0.1. From 10° to 10.4° nothing moves, although the gap
    // exceeds one step of 0.2°. From 90° to 270.5° the right turn would be 180.5° and the left
    // 179.5°, so the heading falls to 89.8°.
    const Case cases[]{
        {10, 20, 10.2}, {20, 10, 19.8}, {359.9, 10, 0.1}, {0.1, 350, 359.9}, {10, 10.4, 10}, {90, 270.5, 89.8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lf_turnToward(c.heading_deg * kRad, c.target_deg * kRad, 0.2 * kRad) / kRad, c.expected_deg, 1e-9)
            << c.heading_deg << " -> " << c.target_deg;
}

// A track of 0 is also the feed's "none": it counts only where the records' leg heads north.
TEST(MotionFeedTrack, ZeroIsNoTrackUnlessTheLegHeadsNorth) {
    struct Case {
        double track_deg;
        double legBearing_deg;
        std::optional<double> track_rad;
    };
    const double deg = core::kRadiansPerDegree;
    // A zero track is kept with legs at 10° and 350°, on both sides of north, and dropped at 60°
    // and 200°. A track other than zero is taken as it is: 359° stands although the leg runs at
    // 300°.
    for (const Case& c : std::vector<Case>{{90.0, 100.0, 90.0 * deg},
                                           {0.0, 10.0, 0.0},
                                           {0.0, 350.0, 0.0},
                                           {0.0, 60.0, std::nullopt},
                                           {0.0, 200.0, std::nullopt},
                                           {359.0, 300.0, 359.0 * deg}}) {
        const auto track = traffic::lf_feedTrack_rad(c.track_deg, c.legBearing_deg * deg);
        // The assertion also guards the dereference below: past it, both optionals are filled or
        // both are empty.
        ASSERT_EQ(track.has_value(), c.track_rad.has_value()) << c.track_deg << " " << c.legBearing_deg;
        if (track) {
            EXPECT_DOUBLE_EQ(*track, *c.track_rad) << c.track_deg << " " << c.legBearing_deg;
        }
    }
}

TEST(MotionPitch, ClimbRaisesTheNoseADescentIsHalvedAndBothAreLimited) {
    struct Case {
        double rate_fpm, pitch_deg;
    };
    // Negative pitch is nose up, and level flight already has -3°. Climbing adds 4.4° per 1200
    // ft/min, so 2400 gives -3 - 8.8 = -11.8, which is also the limit. Descending adds half of
    // that the other way: -1200 gives -3 + 2.2 = -0.8, and -6000 gives -3 + 11 = 8, the other
    // limit.
    const Case cases[]{{0, -3.0}, {1200, -7.4}, {2400, -11.8}, {4800, -11.8}, {-1200, -0.8}, {-6000, 8.0}, {-9000, 8.0}};
    for (const Case& c : cases) EXPECT_NEAR(lf_airPitch(c.rate_fpm) / kRad, c.pitch_deg, 1e-9) << c.rate_fpm;
}

TEST(MotionBands, ThrottleOfTheTakeOffRollAndProlongedSpeeds) {
    // Either number alone can raise the setting: the first reaches the steps at 15, 20 and 25, the
    // second at 20, 25 and 30. The flag gives the full 4 even with both at zero.
    EXPECT_EQ(lf_takeOffThrottle(0, 0, false), 0U);
    EXPECT_EQ(lf_takeOffThrottle(15, 0, false), 1U);
    EXPECT_EQ(lf_takeOffThrottle(0, 20, false), 1U);
    EXPECT_EQ(lf_takeOffThrottle(20, 0, false), 2U);
    EXPECT_EQ(lf_takeOffThrottle(0, 25, false), 2U);
    EXPECT_EQ(lf_takeOffThrottle(25, 0, false), 4U);
    EXPECT_EQ(lf_takeOffThrottle(0, 30, false), 4U);
    EXPECT_EQ(lf_takeOffThrottle(0, 0, true), 4U);

    struct Roll {
        double speed, next, rate;
    };
    // The rows sit on both sides of band edges: 30 still leads to 40 while 31 jumps to 80, and 160
    // leads to 170 while 161 leads to 180. A climb rate appears from the 140 row on, so prolonging
    // a fast roll also lifts the aircraft off.
    const Roll rolls[]{{0, 40, 0}, {30, 40, 0}, {31, 80, 0}, {100, 110, 0}, {140, 150, 600}, {160, 170, 1200}, {161, 180, 2400}};
    for (const Roll& r : rolls) {
        EXPECT_EQ(lf_prolongTakeOffRoll(r.speed).groundSpeed_kt, r.next) << r.speed;
        EXPECT_EQ(lf_prolongTakeOffRoll(r.speed).verticalRate_fpm, r.rate) << r.speed;
    }
    // The higher speeds fall to fixed values, while 30 and 13 are halved, and zero stays zero.
    const std::pair<double, double> landings[]{{150, 100}, {140, 100}, {120, 80}, {90, 60}, {70, 30}, {59, 20}, {30, 15}, {13, 6.5}, {0, 0}};
    for (const auto& [speed, next] : landings) EXPECT_EQ(lf_prolongLandingRoll(speed), next) << speed;
    EXPECT_DOUBLE_EQ(lf_prolongAir(200, false), 190);
    EXPECT_DOUBLE_EQ(lf_prolongAir(200, true), 180);
    // A speed of 1 is left unchanged, so repeated prolonging does not bring it down to zero.
    EXPECT_DOUBLE_EQ(lf_prolongAir(1, false), 1);
    EXPECT_EQ(lf_takeOffSpeed_kt(0), 90);
    EXPECT_EQ(lf_takeOffSpeed_kt(4), 220);
    // An index of 5 lies past the last category checked with a speed and yields 0 rather than a
    // neighbour's value.
    EXPECT_EQ(lf_takeOffSpeed_kt(5), 0);
}

TEST(MotionSchedule, TrackSpeedAndAirDueTicksStayWithinTheSlack) {
    // With both speeds known the result is their mean, and the zero distance and time do not
    // matter. The next calls pass zero speeds, so the speed has to come from distance over ticks
    // of a hundredth of a second.
    EXPECT_DOUBLE_EQ(lf_trackSpeed(200, 220, 0, 0), 210);
    EXPECT_DOUBLE_EQ(lf_trackSpeed(0, 0, 1.0, 3600), 100);  // 1 nm in 36 s
    EXPECT_DOUBLE_EQ(lf_trackSpeed(0, 0, 1.0, 10), 14400);  // 25 ticks at least
    // Zero distance gives 1 kt, not 0.
    EXPECT_DOUBLE_EQ(lf_trackSpeed(0, 0, 0, 100), 1);

    // 1 nm at 360 kt: 1000 ticks.
    EXPECT_EQ(lf_planAirDueTick(500, 1.0, 360, 1500, 1000, 1000), 1500);
    // The first argument is the present tick and the fourth the wanted due tick. Flying takes
    // until 500 + 1000 = 1500, but the slack of 1000 around 3000 starts at 2000, so the result is
    // raised to that.
    EXPECT_EQ(lf_planAirDueTick(500, 1.0, 360, 3000, 1000, 1000), 2000);  // not earlier than the slack allows
    EXPECT_EQ(lf_planAirDueTick(500, 1.0, 360, 100, 1000, 1000), 1100);   // not later either
    EXPECT_EQ(lf_planAirDueTick(500, 0.0001, 360, 400, 1000, 1000), 525);  // 25 ticks at least
    // The present tick wins over the slack: 5000 + 1000 is first cut to 100 + 1000 = 1100, then
    // lifted back to 5000.
    EXPECT_EQ(lf_planAirDueTick(5000, 1.0, 360, 100, 1000, 1000), 5000);  // never before now
}

TEST(MotionSampleCheck, StationaryRepeatsAndGlitchesByContext) {
    struct Case {
        std::string name;
        SampleView newest;
        SampleView candidate;
        SampleContext context;
        SampleVerdict verdict;
    };
    // The fields are latitude, longitude, ground speed in knots and whether the record is
    // airborne.
    const SampleView m{50.0, 8.0, 10, false};
    // The last field is the bearing of the way ahead. Zero means a known way north, which must
    // stay distinct from the empty context, where the way is unknown: the same stop 11 m on is
    // StopsAhead with the one and Stationary with the other.
    const SampleContext kNorthward{false, false, false, 0.0};
    // Neighbouring rows differ in as little as possible, so that each pins one condition. In a
    // take-off roll, 49 kt before a near record still gives Stationary and 50 kt gives Refuse. At
    // 0.0001° of latitude, a record is about 11 m away.
    const Case cases[]{
        {"exact repeat on the ground", m, {50.0, 8.0, 10, false}, {}, SampleVerdict::Stationary},
        {"within 0.00015° on the ground", m, {50.0001, 8.0001, 2, false}, {}, SampleVerdict::Stationary},
        {"within 0.00015° reporting a taxi speed", m, {50.0001, 8.0001, 12, false}, {}, SampleVerdict::Pass},
        {"within 0.00015° in a take-off roll at 10 kt", {50.0, 8.0, 10, false}, {50.0001, 8.0, 16, false}, {false, false, true}, SampleVerdict::Pass},
        {"repeat while airborne", m, {50.0, 8.0, 10, true}, {}, SampleVerdict::Refuse},
        {"repeat while flying in the simulator", m, {50.0, 8.0, 10, false}, {false, true, false}, SampleVerdict::Refuse},
        {"rotorcraft always passes", m, {50.0, 8.0, 10, true}, {true, true, false}, SampleVerdict::Pass},
        {"near in a take-off roll at 50 kt", {50.0, 8.0, 50, false}, {50.0001, 8.0, 60, false}, {false, false, true}, SampleVerdict::Refuse},
        {"near in a take-off roll at 49 kt", {50.0, 8.0, 49, false}, {50.0001, 8.0, 60, false}, {false, false, true}, SampleVerdict::Stationary},
        {"repeat in a take-off roll at 30 kt", {50.0, 8.0, 30, false}, {50.0, 8.0, 35, false}, {false, false, true}, SampleVerdict::Refuse},
        {"farther moves", m, {50.001, 8.0, 10, false}, {}, SampleVerdict::Pass},
        {"farther stop in a take-off roll after 50 kt", {50.0, 8.0, 50, false}, {50.001, 8.0, 0, false}, {false, false, true}, SampleVerdict::Refuse},
        {"farther stop in the air after 50 kt", {50.0, 8.0, 250, true}, {50.01, 8.0, 0, true}, {}, SampleVerdict::Refuse},
        {"farther stop on the taxiway", {50.0, 8.0, 50, false}, {50.001, 8.0, 0, false}, {}, SampleVerdict::Pass},
        // 0.0002° north is 22 m: beyond the near test, within two standing records' scatter.
        {"standing, 22 m from a standing record", {50.0, 8.0, 0, false}, {50.0002, 8.0, 0, false}, {}, SampleVerdict::Stationary},
        {"standing, 33 m from a standing record", {50.0, 8.0, 0, false}, {50.0003, 8.0, 0, false}, {}, SampleVerdict::Pass},
        {"standing, 22 m from a moving record", {50.0, 8.0, 5, false}, {50.0002, 8.0, 0, false}, {}, SampleVerdict::Pass},
        // The last metres of a stop northward: 11 m on at 2.7 kt, then 3 m on at 0 kt.
        {"creeping on ahead of a moving record", {50.0, 8.0, 6, false}, {50.0001, 8.0, 2.7, false}, kNorthward, SampleVerdict::Pass},
        {"stopped ahead of a creeping record", {50.0, 8.0, 2.7, false}, {50.00003, 8.0, 0, false}, kNorthward, SampleVerdict::StopsAhead},
        {"stopped ahead of a taxiing record", {50.0, 8.0, 6, false}, {50.0001, 8.0, 0, false}, kNorthward, SampleVerdict::StopsAhead},
        {"creeping beside the way is a repeat", {50.0, 8.0, 6, false}, {50.0, 8.00012, 1, false}, kNorthward, SampleVerdict::Stationary},
        {"creeping behind is a repeat", {50.0, 8.0, 6, false}, {49.9999, 8.0, 1, false}, kNorthward, SampleVerdict::Stationary},
        {"standing: a creep ahead is scatter", {50.0, 8.0, 0, false}, {50.0001, 8.0, 1, false}, kNorthward, SampleVerdict::Stationary},
        {"a stop ahead of an unknown way is a repeat", {50.0, 8.0, 6, false}, {50.0001, 8.0, 0, false}, {}, SampleVerdict::Stationary},
    };
    for (const Case& c : cases) EXPECT_EQ(lf_checkSample(c.newest, c.candidate, c.context), c.verdict) << c.name;
}

TEST(MotionDepartureTest, CountsOutwardMovesResetsOnReturnAndHandlesFarRecords) {
    const double size_nm = 0.02;  // 37 m
    struct Case {
        std::string name;
        std::vector<double> dists_m;
        bool goingToStand;
        DepartureVerdict last;
    };
    // The distances are successive records of one aircraft, measured from its stand. Three moves
    // of 7 m reach 21 m, more than half of 37 m, while three of 3 m reach only 9 m. In the return
    // row, 14 to 8 clears the count, so the move to 15 is the first again. Going to a stand
    // doubles the 85 m limit to 170 m, which 150 m keeps and 171 m exceeds.
    const Case cases[]{
        {"standing still", {1, 1, 1, 1, 1}, false, DepartureVerdict::Stays},
        {"three moves of 7 m: half its size", {0, 7, 14, 21}, false, DepartureVerdict::Departs},
        {"three moves of 3 m: not yet half its size", {0, 3, 6, 9}, false, DepartureVerdict::Stays},
        {"a return resets the count", {0, 7, 14, 8, 15}, false, DepartureVerdict::Stays},
        {"more than its size at once", {0, 38}, false, DepartureVerdict::Departs},
        {"beyond 85 m", {0, 100}, false, DepartureVerdict::Departs},
        {"beyond 200 m", {0, 201}, false, DepartureVerdict::Remove},
        {"going to a stand: 150 m is within twice the limit", {0, 150}, true, DepartureVerdict::Departs},
        {"going to a stand and beyond twice the limit", {0, 171}, true, DepartureVerdict::TaxisAgain},
    };
    for (const Case& c : cases) {
        // The watch carries the count from call to call, so each case needs a fresh one.
        DepartureWatch watch;
        DepartureVerdict verdict = DepartureVerdict::Stays;
        // Each call overwrites the verdict, so only the one for the last distance is compared.
        for (double d : c.dists_m) verdict = lf_departureTest(watch, d / 1852.0, size_nm, c.goingToStand);
        EXPECT_EQ(verdict, c.last) << c.name;
    }
}

TEST(MotionPushBack, TrackGoesBackTwoAndAHalfRadiiThenTurnsTheNoseToTheSide) {
    const double heading = 90 * kRad;
    const double radius_nm = 30.0 / 1852.0;
    const double size_nm = 20.0 / 1852.0;
    for (const bool right : {true, false}) {
        const auto track = lf_pushBackTrack(kStand, heading, radius_nm, size_nm, right);
        // The later checks index up to track[2], so a wrong size has to end the test here.
        ASSERT_EQ(track.size(), 3U);
        // Two and a half radii of 30 m are 75 m, and with the nose at 90° going back means a
        // bearing of 270°.
        EXPECT_NEAR(core::gf_distanceNm(kStand, track[1].position) * 1852.0, 75.0, 0.01);
        EXPECT_NEAR(core::gf_initialBearing(kStand, track[1].position) / kRad, 270.0, 0.01);
        EXPECT_NEAR(track[2].heading_rad / kRad, right ? 180.0 : 0.0, 1e-6);
        // The tail swings away from the side the nose turns to.
        const core::Position expected = at(at(track[1].position, 270, 20), right ? 0 : 180, 20);
        // A quarter circle whose radius is the aircraft's size, 20 m, ends 20 m farther back and
        // 20 m to the side.
        EXPECT_NEAR(core::gf_distanceNm(track[2].position, expected) * 1852.0, 0.0, 0.01);
        // along_nm adds up the path travelled, not the straight distance: 75 m plus a quarter
        // circle of about 31.4 m gives 106.4 m.
        EXPECT_NEAR(track[2].along_nm * 1852.0, 75.0 + 20.0 * core::kPi / 2.0, 1e-6);
    }
    // A first point 80° off the nose counts as pulling out ahead; 100° off, to either side, does
    // not.
    EXPECT_TRUE(lf_pullsOut(kStand, heading, at(kStand, 90 + 80, 50)));
    EXPECT_FALSE(lf_pullsOut(kStand, heading, at(kStand, 90 + 100, 50)));
    EXPECT_FALSE(lf_pullsOut(kStand, heading, at(kStand, 90 - 100, 50)));
    EXPECT_EQ(lf_ticksFor(1.0, 3600.0), 100);
    // Even a zero distance takes one tick.
    EXPECT_EQ(lf_ticksFor(0.0, 10.0), 1);
}

TEST(MotionCurve, TurnCurveStartsAtTheAircraftAndMeetsTheNextLegTangentially) {
    for (const double turn_deg : {30.0, 90.0, -90.0, 150.0}) {
        // Starting 200 m west of the corner makes the inbound course 90°, so the outbound course
        // is 90° plus the turn.
        const core::Position from = at(kStand, 270, 200);
        const core::Position after = at(kStand, 90 + turn_deg, 200);
        const TurnPlan plan = lf_planTurn(from, kStand, after, 15.0, 0.1 * kRad);
        EXPECT_NEAR(plan.turn_rad / kRad, turn_deg, 0.1);
        core::Position start, end;
        double startHeading = 0, endHeading = 0;
        ASSERT_TRUE(core::gf_curvePointAt(plan.curve, start, startHeading, 0.0));
        ASSERT_TRUE(core::gf_curvePointAt(plan.curve, end, endHeading, 1.0));
        EXPECT_NEAR(core::gf_distanceNm(start, from) * 1852.0, 0.0, 0.01) << turn_deg;
        EXPECT_NEAR(startHeading / kRad, 90.0, 0.1) << turn_deg;
        // The difference is taken as an angle because the left turn of 90° ends on north, where
        // headings just either side of zero are almost a full circle apart as numbers. The
        // tolerance is in radians, a little over half a degree.
        EXPECT_NEAR(std::fabs(core::gf_angleDifference(endHeading, lf_wrapHeading((90 + turn_deg) * kRad))), 0.0, 0.01)
            << turn_deg;
        // The curve ends on the next leg, not farther than half of it.
        const double lead_m = core::gf_distanceNm(kStand, end) * 1852.0;
        EXPECT_GT(lead_m, 1.0) << turn_deg;
        // Half of the 200 m leg is 100 m, which leaves the other half free for a curve at its far
        // end.
        EXPECT_LE(lead_m, 100.0 + 0.01) << turn_deg;
        // A curved path must be longer than the straight line between its ends; an equal length
        // would mean the bend was not counted.
        EXPECT_GT(plan.length_nm, core::gf_distanceNm(from, end)) << turn_deg;
        // A turn of 90° at most cuts its corner by less than 25 m.
        if (std::fabs(turn_deg) > 90) continue;
        for (int i = 0; i <= 20; ++i) {
            core::Position p;
            double h = 0;
            ASSERT_TRUE(core::gf_curvePointAt(plan.curve, p, h, i / 20.0));
            // The nearer leg counts, since the first part of the curve runs along the inbound leg
            // and the rest along the outbound one.
            EXPECT_LT(std::min(toSegment_m(p, from, kStand), toSegment_m(p, kStand, after)), 25.0)
                << turn_deg << " at " << i;
        }
    }
}

TEST(MotionFlare, StagesAtCgPlusThirtyTwentyTenAndThreeFeet) {
    const double cg = 8.0;
    struct Case {
        double height_ft;
        bool approach;
        std::uint32_t current, expected;
    };
    // The centre of gravity height of 8 ft is added to 30, 20, 10 and 3, so the stages start at
    // 38, 28, 18 and 11 ft. At 28 ft stage 0 goes straight to 2, skipping one. Without an
    // approach, 11 ft gives only stage 1. At 30 ft stage 4 stays, so climbing a little does not
    // undo the flare.
    const Case cases[]{{39, true, 0, 0}, {38, true, 0, 1}, {28, true, 0, 2}, {18, true, 1, 3}, {11, true, 3, 4},
                       {11, false, 0, 1}, {30, true, 4, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(lf_flareStage(c.height_ft, cg, c.approach, c.current), c.expected) << c.height_ft << " " << c.approach;
    // The sink is in feet per tick; 100 ticks a second and 60 seconds a minute turn it into 150
    // ft/min, or 0.025 ft per tick.
    EXPECT_DOUBLE_EQ(lf_flareSink_ft(4) * 100 * 60, 150.0);  // ft per minute
    EXPECT_DOUBLE_EQ(lf_flareVerticalRate_fpm(1), -601.0);
    // The share is zero at 1 and begins with 0.1 at 0. It then grows in steps as the argument
    // falls: -98 still gives 0.1, -99 gives 0.2, and -300 gives the whole.
    EXPECT_DOUBLE_EQ(lf_climbShare(1), 0.0);
    EXPECT_DOUBLE_EQ(lf_climbShare(0), 0.1);
    EXPECT_DOUBLE_EQ(lf_climbShare(-98), 0.1);
    EXPECT_DOUBLE_EQ(lf_climbShare(-99), 0.2);
    EXPECT_DOUBLE_EQ(lf_climbShare(-199), 0.5);
    EXPECT_DOUBLE_EQ(lf_climbShare(-300), 1.0);
}

}  // namespace
