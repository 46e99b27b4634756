/*
 * Checks the geographic helpers of core against values that can be worked out by hand, from
 * great-circle distance and bearing to the points of a ground curve. Positions are in degrees with
 * latitude first, courses and headings in radians, and distances in the unit their name ends in.
 * The table tests add the case name or its angles to a failure, since one loop serves the whole
 * table. lf_curve builds the curve shared by the last tests, some of which change a field to turn
 * it west or make it invalid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/geo.h"

namespace {

using core::GroundCurve;
using core::kPi;
using core::Position;

constexpr double kDeg = core::kRadiansPerDegree;

// One degree of arc is 60 nm here, so 90 degrees give 5400 and 180 give 10800. The longitudes
// 179.5 and -179.5 differ by 359 in plain subtraction, but the way across the date line is one
// degree.
TEST(Geo, HaversineDistance) {
    struct Case {
        const char* name;
        Position a, b;
        double dist_nm;
        double tolerance_nm;
    };
    const Case cases[] = {
        {"same point", {51.47, -0.4543}, {51.47, -0.4543}, 0.0, 1e-9},
        {"one degree of latitude", {10.0, 20.0}, {11.0, 20.0}, 60.0, 1e-9},
        {"one degree of longitude on the equator", {0.0, 179.5}, {0.0, -179.5}, 60.0, 1e-9},
        {"quarter meridian", {0.0, 0.0}, {90.0, 0.0}, 5400.0, 1e-7},
        {"antipodes", {0.0, 0.0}, {0.0, 180.0}, 10800.0, 1e-7},
        // EGLL to KJFK, checked with the spherical law of cosines.
        {"EGLL-KJFK", {51.4706, -0.461941}, {40.639801, -73.7789}, 2989.152954052485, 1e-6},
    };
    for (const Case& c : cases) {
        const double d = core::gf_distanceNm(c.a, c.b);
        EXPECT_NEAR(d, c.dist_nm, c.tolerance_nm) << c.name;
        EXPECT_NEAR(core::gf_distanceNm(c.b, c.a), d, 1e-9) << c.name;
    }
}

TEST(Geo, InitialBearingIsInZeroToTwoPi) {
    struct Case {
        const char* name;
        Position b;
        double course_rad;
    };
    const Position origin{0.0, 0.0};
    const Case cases[] = {
        {"east", {0.0, 1.0}, kPi / 2},
        {"north", {1.0, 0.0}, 0.0},
        {"west", {0.0, -1.0}, 3 * kPi / 2},
        {"south", {-1.0, 0.0}, kPi},
        {"north-east from the equator", {1.0, 1.0}, 0.7853220051761581},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(core::gf_initialBearing(origin, c.b), c.course_rad, 1e-6) << c.name;
    }
}

// Longitude 190 must become -170 even when nothing is travelled, so the zero-distance path has to
// bring it into range too. A course of -pi / 2 counts as west, like 3 * pi / 2.
TEST(Geo, DestinationPoint) {
    struct Case {
        const char* name;
        Position start;
        double course_rad;
        double dist_ft;
        Position expected;
    };
    const double oneDegree_ft = 60 * core::kFeetPerNm;
    const Case cases[] = {
        {"distance 0", {47.5, 8.5}, 1.0, 0.0, {47.5, 8.5}},
        {"distance 0 brings longitude into range", {10.0, 190.0}, 0.0, 0.0, {10.0, -170.0}},
        {"north one degree", {10.0, 20.0}, 0.0, oneDegree_ft, {11.0, 20.0}},
        {"east on the equator", {0.0, 20.0}, kPi / 2, oneDegree_ft, {0.0, 21.0}},
        {"west on the equator", {0.0, 20.0}, 3 * kPi / 2, oneDegree_ft, {0.0, 19.0}},
        {"east over the date line", {0.0, 179.5}, kPi / 2, oneDegree_ft, {0.0, -179.5}},
        {"west over the date line", {0.0, -179.5}, -kPi / 2, oneDegree_ft, {0.0, 179.5}},
    };
    for (const Case& c : cases) {
        const Position p = core::gf_destinationPoint(c.start, c.course_rad, c.dist_ft);
        EXPECT_NEAR(p.lat_deg, c.expected.lat_deg, 1e-6) << c.name;
        EXPECT_NEAR(p.lon_deg, c.expected.lon_deg, 1e-6) << c.name;
    }
}

TEST(Geo, DestinationAndBearingAgreeWithDistance) {
    const Position start{51.4706, -0.461941};
    for (double course_deg = 0; course_deg < 360; course_deg += 45) {
        const Position end = core::gf_destinationPoint(start, course_deg * kDeg, 25 * core::kFeetPerNm);
        EXPECT_NEAR(core::gf_distanceNm(start, end), 25.0, 1e-5) << course_deg;
        // The bearing for course 0 may come back just below 2 * pi. The remainder turns that into
        // a tiny difference, where plain subtraction would give nearly a full turn.
        EXPECT_NEAR(std::remainder(core::gf_initialBearing(start, end) - course_deg * kDeg, 2 * kPi), 0.0, 1e-6)
            << course_deg;
    }
}

// The turn runs from the first angle to the second, positive clockwise. From 350 to 10 the plain
// difference is -340, and adding 360 gives 20. A half turn is expected as +180.
TEST(Geo, AngleDifferenceIsTheShorterSignedTurn) {
    struct Case {
        double a_deg, b_deg, turn_deg;
    };
    const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 90, 0}, {0, 90, 90}, {90, 0, -90},
                          {1, 359, -2}};
    for (const Case& c : cases) {
        EXPECT_NEAR(core::gf_angleDifference(c.a_deg * kDeg, c.b_deg * kDeg), c.turn_deg * kDeg, 1e-12)
            << c.a_deg << " -> " << c.b_deg;
    }
}

// False covers two things: a position inside the box, and one with a coordinate that is not
// finite, even if the other lies far outside the box. Latitude 0.0009 is still inside and 0.001 is
// not.
TEST(Geo, PlaceholderBoxAtZeroZero) {
    EXPECT_FALSE(core::gf_outsideTolerance({0.0, 0.0}));
    EXPECT_FALSE(core::gf_outsideTolerance({0.0005, 0.04}));
    EXPECT_FALSE(core::gf_outsideTolerance({0.0009, 0.05}));
    EXPECT_TRUE(core::gf_outsideTolerance({0.001, 0.0}));
    EXPECT_TRUE(core::gf_outsideTolerance({-0.0001, 0.0}));
    EXPECT_TRUE(core::gf_outsideTolerance({0.0, 0.06}));
    EXPECT_TRUE(core::gf_outsideTolerance({47.46, 8.55}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(core::gf_outsideTolerance({nan, 8.55}));
    EXPECT_FALSE(core::gf_outsideTolerance({47.46, std::numeric_limits<double>::infinity()}));
}

TEST(Geo, Texts) {
    EXPECT_EQ(core::gf_positionText({1.5, -2.25}), "1.500000,-2.250000");
    EXPECT_EQ(core::gf_doubleText("{:.2F}", 47.4581), "47.46");
}

GroundCurve lf_curve() {
    // From (47, 8), 100 m east through a control point 100 m north: a left-to-right bend.
    GroundCurve c;
    c.originLat_deg = 47.0;
    c.originLon_deg = 8.0;
    // The range begins at 10, not 0, so a lookup that forgets to subtract start_dist fails.
    c.start_dist = 10.0;
    c.endNorth_m = 100.0;
    c.endEast_m = 100.0;
    c.end_dist = 20.0;
    c.controlEast_m = 0.0;
    c.controlNorth_m = 100.0;
    return c;
}

TEST(GroundCurveTest, EndsAndMiddle) {
    const GroundCurve c = lf_curve();
    Position p;
    double heading = -1;

    ASSERT_TRUE(core::gf_curvePointAt(c, p, heading, 10.0));
    EXPECT_NEAR(p.lat_deg, 47.0, 1e-12);
    EXPECT_NEAR(p.lon_deg, 8.0, 1e-12);
    EXPECT_NEAR(heading, 0.0, 1e-12) << "towards the control point (north)";

    ASSERT_TRUE(core::gf_curvePointAt(c, p, heading, 20.0));
    // Metres north are divided by 111132.95 to get degrees; metres east also by the cosine of the
    // origin's latitude. Here 100 m is about 0.00090 degrees north or 0.00132 degrees east.
    EXPECT_NEAR(p.lat_deg, 47.0 + 100.0 / 111132.95, 1e-12);
    EXPECT_NEAR(p.lon_deg, 8.0 + 100.0 / (std::cos(47.0 * kDeg) * 111132.95), 1e-12);
    EXPECT_NEAR(heading, kPi / 2, 1e-12) << "from the control point towards the end (east)";

    ASSERT_TRUE(core::gf_curvePointAt(c, p, heading, 15.0));
    EXPECT_NEAR(heading, kPi / 4, 1e-12);
}

// The end now lies due west of the control point, where an arctangent gives -pi / 2; the heading
// must be brought to 3 * pi / 2.
TEST(GroundCurveTest, HeadingWestIsPositive) {
    GroundCurve c = lf_curve();
    c.endEast_m = -100.0;
    Position p;
    double heading = 0;
    ASSERT_TRUE(core::gf_curvePointAt(c, p, heading, 20.0));
    EXPECT_NEAR(heading, 3 * kPi / 2, 1e-12);
}

TEST(GroundCurveTest, RefusesWithoutWritingOutsideOrForBadCurves) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        GroundCurve curve;
        double s;
    };
    GroundCurve empty = lf_curve();
    // The distance 10 still lies within 10 to 10, so a range check alone would let it through to a
    // fraction of 0 / 0.
    empty.end_dist = empty.start_dist;
    GroundCurve nanControl = lf_curve();
    nanControl.controlEast_m = nan;
    GroundCurve nanEnd = lf_curve();
    nanEnd.endNorth_m = nan;
    GroundCurve reversed = lf_curve();
    std::swap(reversed.start_dist, reversed.end_dist);
    const Case cases[] = {
        {"before the start", lf_curve(), 9.99},
        {"after the end", lf_curve(), 20.01},
        {"NaN distance", lf_curve(), nan},
        {"empty curve at its only distance", empty, 10.0},
        {"NaN control point", nanControl, 15.0},
        {"NaN end point", nanEnd, 15.0},
        {"end before start", reversed, 15.0},
    };
    for (const Case& c : cases) {
        // Marker values: a refused call must leave both outputs exactly as they were.
        Position p{1.0, 2.0};
        double heading = 3.0;
        EXPECT_FALSE(core::gf_curvePointAt(c.curve, p, heading, c.s)) << c.name;
        EXPECT_EQ(p, (Position{1.0, 2.0})) << c.name;
        EXPECT_EQ(heading, 3.0) << c.name;
    }
}

}  // namespace
