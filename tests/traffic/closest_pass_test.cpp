// trajectory-check's closest pass between a moving aircraft and a parked one: at a small airport
// with a parked 777 and a parked 737 side by side, a taxi that keeps clear of them, an arrival
// that enters its own stand beside the 737 and a landing low over the 777.
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "closest_pass.h"

namespace {

using testsupport::ObjectHistory;
using testsupport::TrajectoryPoint;
using trajectorycheck::ReportedObject;

constexpr double kLat = 52.3, kLon = 4.76, kGround_ft = -11.0, kCg_ft = 8.0;
constexpr double kMetresPerDegree = 60.0 * 1852.0;
const std::string kDemoWingspans = std::string(VURN_FIXTURES) + "/../../demo/sources/dbase.source.xml";

// The point so many metres east and north of the airport's, at a height over the ground.
TrajectoryPoint lf_at(double east_m, double north_m, double time_s, double height_ft = 0.0) {
    TrajectoryPoint p;
    p.time_us = static_cast<std::int64_t>(time_s * 1e6);
    p.lat_deg = kLat + north_m / kMetresPerDegree;
    p.lon_deg = kLon + east_m / (kMetresPerDegree * std::cos(kLat * 3.141592653589793 / 180.0));
    p.alt_ft = kGround_ft + kCg_ft + height_ft;
    return p;
}

ObjectHistory lf_object(std::uint32_t id, const char* tail, std::vector<TrajectoryPoint> points) {
    ObjectHistory h;
    h.objectId = id;
    h.atcId = tail;
    h.staticCg_ft = kCg_ft;
    h.points = std::move(points);
    return h;
}

// A straight line at a steady pace, one position a second.
std::vector<TrajectoryPoint> lf_line(double east0_m, double north0_m, double east1_m, double north1_m, double from_s,
                                     double to_s, double height_ft = 0.0) {
    std::vector<TrajectoryPoint> points;
    for (double t = from_s; t <= to_s + 1e-9; t += 1.0) {
        const double f = (t - from_s) / (to_s - from_s);
        points.push_back(lf_at(east0_m + f * (east1_m - east0_m), north0_m + f * (north1_m - north0_m), t, height_ft));
    }
    return points;
}

struct Airport {
    trajectorycheck::Wingspans spans = trajectorycheck::gf_readWingspans(kDemoWingspans);
    std::map<std::uint32_t, ReportedObject> objects;
    std::vector<ObjectHistory> histories;
    Airport() {
        // The 777 at the airport's point, the 737 45 m east of it: parked all the time.
        std::istringstream report(
            "4 aircraft created, 0 removed\n"
            "   1 PH-BVA*  created at 52.3000,4.7600    -3 ft, last at 52.3000,4.7600    -3 ft, moved   0.0 nm, "
            "still there: AIG B77W KLM Royal Dutch Airlines\n"
            "   2 PH-BXA*  created at 52.3000,4.7607    -3 ft, last at 52.3000,4.7607    -3 ft, moved   0.0 nm, "
            "still there: FSLTL B738 KLM PH-XBA\n"
            "   3 DAL1     created at 52.3000,4.7590    -3 ft, last at 52.3000,4.7590    -3 ft, moved   0.1 nm, "
            "still there: AIG A333 Delta Air Lines\n"
            "   4 TRA2     created at 52.3000,4.7590    -3 ft, last at 52.3000,4.7590    -3 ft, moved   0.1 nm, "
            "still there: AIG B738 Transavia\n");
        objects = trajectorycheck::gf_readObjectReport(report);
        histories.push_back(lf_object(1, "PH-BVA*", {lf_at(0, 0, 1.0), lf_at(0, 0, 2.0)}));
        histories.push_back(lf_object(2, "PH-BXA*", {lf_at(45, 0, 1.0)}));
        // The A330 taxis north 70 m west of the 777: half their spans are 62.55 m.
        histories.push_back(lf_object(3, "DAL1", lf_line(-70, -200, -70, 200, 0.0, 60.0)));
        // The 737 comes along the lane 60 m south, turns north and, cutting the corner, enters its
        // stand 85 m east of the 777 (40 m east of the parked 737, whose wing it passes at 33.5 m on
        // its way in), and stays.
        auto in = lf_line(-100, -60, 60, -60, 0.0, 30.0);
        for (const TrajectoryPoint& p : lf_line(60, -60, 60, -30, 31.0, 40.0)) in.push_back(p);
        for (const TrajectoryPoint& p : lf_line(60, -30, 85, 0, 41.0, 50.0)) in.push_back(p);
        for (double t = 51.0; t <= 60.0; t += 1.0) in.push_back(lf_at(85, 0, t));
        histories.push_back(lf_object(4, "TRA2", std::move(in)));
    }
};

TEST(ClosestPass, TheTypeOfAModelIsTheFirstWordOfItsTitleThatBeginsWithATypeOfTheTable) {
    const Airport airport;
    EXPECT_DOUBLE_EQ(trajectorycheck::gf_wingspanOfTitle(airport.spans, "AIG B77W KLM Royal Dutch Airlines"), 64.80);
    EXPECT_DOUBLE_EQ(trajectorycheck::gf_wingspanOfTitle(airport.spans, "FSLTL B744F Cargolux LX-XCA"), 64.44);
    EXPECT_DOUBLE_EQ(trajectorycheck::gf_wingspanOfTitle(airport.spans, "B738W KLM Royal Dutch Airlines"), 35.79);
    // A title naming no type: the largest span, so that no pass is counted clear by a guess.
    EXPECT_DOUBLE_EQ(trajectorycheck::gf_wingspanOfTitle(airport.spans, "My own airliner"), 64.80);
    ASSERT_EQ(airport.objects.size(), 4u);
    EXPECT_EQ(airport.objects.at(2).title, "FSLTL B738 KLM PH-XBA");
    EXPECT_FALSE(airport.objects.at(2).removedAt_s);
}

// The taxi keeps 70 m from the 777 (limit 62.55 m); the arrival's way into its own stand, which
// is clear of the 737 beside it, does not count, its lane 60 m south of the 737 does (limit 35.79 m).
TEST(ClosestPass, TheLeastRoomOverEveryPairLeavingOutTheWayIntoAClearOwnStand) {
    const Airport airport;
    const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->moving, "DAL1");
    EXPECT_EQ(pass->parked, "PH-BVA*");
    EXPECT_NEAR(pass->distance_m, 70.0, 0.01);
    EXPECT_NEAR(pass->limit_m, 62.55, 1e-9);
    EXPECT_EQ(pass->belowLimit, 0u);
    EXPECT_EQ(trajectorycheck::gf_closestPassText(pass),
              "closest pass: DAL1 passed PH-BVA* at 70.0 m at 30.0 s (above its limit of 62.5 m, half the two "
              "wingspans); 0 pass(es) below their limit");
}

// A stand of its own that a parked aircraft stands on gives no leave: an aircraft created 15 m
// from a parked 777 is a pass below the limit, however it then leaves.
TEST(ClosestPass, AnOwnStandOnAParkedAircraftGivesNoLeave) {
    Airport airport;
    auto out = std::vector<TrajectoryPoint>{};
    for (double t = 0.0; t <= 10.0; t += 1.0) out.push_back(lf_at(0, -15, t));
    for (const TrajectoryPoint& p : lf_line(0, -15, 0, -300, 11.0, 60.0)) out.push_back(p);
    airport.histories.push_back(lf_object(5, "DAL3", std::move(out)));
    airport.objects[5].title = "AIG A333 Delta Air Lines";
    const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->moving, "DAL3");
    EXPECT_NEAR(pass->distance_m, 15.0, 0.01);
    EXPECT_EQ(pass->belowLimit, 2u);  // and 47.4 m from the 737, half their spans being 48.0 m
    EXPECT_NE(trajectorycheck::gf_closestPassText(pass).find("(BELOW its limit of 62.5 m"), std::string::npos);
}

// As a rule of the checker: each pair below its limit is a broken rule at the moving aircraft's
// nearest position; a run whose passes all keep their room breaks none.
TEST(ClosestPass, EachPairBelowItsLimitIsABrokenRule) {
    Airport airport;
    EXPECT_TRUE(trajectorycheck::gf_closePassViolations(airport.histories, airport.objects, airport.spans, kGround_ft)
                    .empty());
    auto out = std::vector<TrajectoryPoint>{};
    for (double t = 0.0; t <= 10.0; t += 1.0) out.push_back(lf_at(0, -15, t));
    for (const TrajectoryPoint& p : lf_line(0, -15, 0, -300, 11.0, 60.0)) out.push_back(p);
    airport.histories.push_back(lf_object(5, "DAL3", std::move(out)));
    airport.objects[5].title = "AIG A333 Delta Air Lines";
    const auto broken =
        trajectorycheck::gf_closePassViolations(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_EQ(broken.size(), 2u);  // the 777 at 15 m, the 737 at 47.4 m (limit 48.0 m)
    for (const auto& v : broken) {
        EXPECT_EQ(v.rule, "closest pass");
        EXPECT_EQ(v.atcId, "DAL3");
        EXPECT_GE(v.point, 0);
    }
    EXPECT_NE(broken[0].detail.find("15.0 m from the parked PH-BVA* (limit 62.5 m"), std::string::npos) << broken[0].detail;
}

// A static parked aircraft that stood on the arrival's own stand and made place for it gives
// leave: the arrival waits behind its stand until it is gone.
TEST(ClosestPass, TheParkedAircraftThatMadePlaceOnTheArrivalsOwnStandGivesLeave) {
    Airport airport;
    airport.histories.push_back(lf_object(7, "TRA9*", {lf_at(85, 0, 1.0)}));
    airport.objects[7].title = "AIG B738 Transavia";
    airport.objects[7].removedAt_s = 49.0;  // TRA2 comes within 15 m before it is gone
    const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->moving, "DAL1");
    EXPECT_EQ(pass->belowLimit, 0u);
}

// The run may end while the arrival still creeps onto its stand: the parked aircraft removed
// before the end (not by the exit) within reach of where the arrival was last made place for it.
TEST(ClosestPass, AParkedAircraftThatMadePlaceForAnArrivalStillEnteringAtTheEndGivesLeave) {
    Airport airport;
    airport.histories.push_back(lf_object(7, "TRA9*", {lf_at(200, 0, 1.0)}));
    airport.objects[7].title = "AIG B738 Transavia";
    airport.objects[7].removedAt_s = 50.0;
    airport.objects[3].removedAt_s = 61.0;  // the exit removes the rest
    airport.histories.push_back(lf_object(8, "TRA8", lf_line(200, -60, 200, -20, 30.0, 60.0)));
    airport.objects[8].title = "AIG B738 Transavia";
    airport.objects[8].removedAt_s = 61.0;
    const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->belowLimit, 0u) << trajectorycheck::gf_closestPassText(pass);
    // Removed by the exit, it made place for nobody: the same way in is a pass below the limit.
    airport.objects[7].removedAt_s = 61.0;
    EXPECT_EQ(trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft)->belowLimit, 1u);
}

// A landing over the 777 at 20 ft is a pass; an approach over it at 1000 ft is none; a parked
// aircraft removed before the taxi came by is not passed.
TEST(ClosestPass, LowOverAParkedAircraftCountsHighOverItAndAfterItsRemovalDoNot) {
    {
        Airport airport;
        airport.histories.push_back(lf_object(6, "SAS4", lf_line(-400, 5, 400, 5, 0.0, 10.0, 20.0)));
        airport.objects[6].title = "AIG A20N SAS Scandinavian Airlines";
        const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
        ASSERT_TRUE(pass);
        EXPECT_EQ(pass->moving, "SAS4");
        EXPECT_NEAR(pass->distance_m, 5.0, 0.01);
    }
    {
        Airport airport;
        airport.histories.push_back(lf_object(6, "SAS4", lf_line(-400, 5, 400, 5, 0.0, 10.0, 1000.0)));
        const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
        ASSERT_TRUE(pass);
        EXPECT_EQ(pass->moving, "DAL1");
    }
    {
        Airport airport;
        airport.objects[1].removedAt_s = 5.0;  // the 777 made place before the A330 came by (at 30 s)
        const auto pass = trajectorycheck::gf_closestPass(airport.histories, airport.objects, airport.spans, kGround_ft);
        ASSERT_TRUE(pass);
        EXPECT_NE(pass->parked, "PH-BVA*");
    }
}

}  // namespace

// Rule 29: two live aircraft moving on the ground keep half their two wingspans apart. The taxi and
// the arrival of the airport keep clear of each other; a 737 coming the other way along the
// arrival's lane, 10 m beside it, meets it at about 20 s (limit 35.79 m) and is a broken rule once.
TEST(LiveGroundPass, TwoLiveAircraftOnTheGroundKeepHalfTheirTwoWingspansApart) {
    Airport airport;
    EXPECT_TRUE(
        trajectorycheck::gf_liveGroundPassViolations(airport.histories, airport.objects, airport.spans, kGround_ft).empty());
    auto oncoming = lf_line(200, -50, 0, -50, 0.0, 20.0);
    for (double t = 21.0; t <= 30.0; t += 1.0) oncoming.push_back(lf_at(0, -50, t));
    airport.histories.push_back(lf_object(9, "KLM5", std::move(oncoming)));
    airport.objects[9].title = "AIG B738 KLM";
    const auto broken =
        trajectorycheck::gf_liveGroundPassViolations(airport.histories, airport.objects, airport.spans, kGround_ft);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].rule, "ground pass");
    EXPECT_EQ(broken[0].atcId, "TRA2");
    EXPECT_NE(broken[0].detail.find("from the live KLM5 (limit 35.8 m"), std::string::npos) << broken[0].detail;
    // In the air over the lane, the same way is no ground pass.
    airport.histories.back() = lf_object(9, "KLM5", lf_line(200, -50, 0, -50, 0.0, 20.0, 300.0));
    EXPECT_TRUE(
        trajectorycheck::gf_liveGroundPassViolations(airport.histories, airport.objects, airport.spans, kGround_ft).empty());
}
