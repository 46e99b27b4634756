// Taxiing aircraft in the simulated simulator: L-shaped taxis (a slow and a fast corner, a
// wide turn between long slow legs) and two with a 170° reversal (at a corner, and as a slow
// U-turn), each ending in a stop near the feed's; every one passes the trajectory checker. A
// taxi whose feed jumps aside is created again there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

struct TaxiCase {
    const char* name;
    std::vector<Stretch> stretches;
    double finalCourse_deg;  // the heading the aircraft stands with at the end
};

TEST_F(MotionScenario, AnLShapedTaxiTurnsAndStopsOnItsTrack) {
    const std::vector<TaxiCase> cases{
        {"a right angle",
         {{40, 90, 90, 15, 15, 0, false},
          {10, 90, 0, 12, 12, 0, false},
          {40, 0, 0, 15, 15, 0, false},
          {10, 0, 0, 15, 0, 0, false},
          {40, 0, 0, 0, 0, 0, false}},
         0.0},
        {"a fast right angle, no wide turn",
         {{40, 90, 90, 30, 30, 0, false},
          {6, 90, 0, 25, 25, 0, false},
          {40, 0, 0, 30, 30, 0, false},
          {20, 0, 0, 30, 0, 0, false},
          {40, 0, 0, 0, 0, 0, false}},
         0.0},
        {"a slow right angle between long legs, a wide turn",
         {{60, 90, 90, 8, 8, 0, false},
          {10, 90, 0, 8, 8, 0, false},
          {60, 0, 0, 8, 8, 0, false},
          {10, 0, 0, 8, 0, 0, false},
          {40, 0, 0, 0, 0, 0, false}},
         0.0},
        {"a 170 degree reversal at a corner",
         {{40, 90, 90, 15, 15, 0, false},
          {10, 90, 0, 12, 12, 0, false},
          {30, 0, 0, 15, 15, 0, false},
          {10, 0, 0, 15, 8, 0, false},
          {0.1, 0, 170, 8, 8, 0, false},
          {40, 170, 170, 8, 15, 0, false},
          {10, 170, 170, 15, 0, 0, false},
          {40, 170, 170, 0, 0, 0, false}},
         170.0},
        {"a 170 degree U-turn",
         {{40, 90, 90, 15, 15, 0, false},
          {10, 90, 0, 12, 12, 0, false},
          {30, 0, 0, 15, 15, 0, false},
          {25, 0, 170, 8, 8, 0, false},
          {30, 170, 170, 15, 15, 0, false},
          {10, 170, 170, 15, 0, 0, false},
          {40, 170, 170, 0, 0, 0, false}},
         170.0},
    };
    // All at once, 1 km apart, each standing at the end until the last one stopped and 40 s
    // more: turning round where it stands puts an aircraft behind the feed, and a silent
    // track would end.
    auto lengthOf = [](const std::vector<Stretch>& stretches) {
        double seconds = 0.0;
        for (const Stretch& s : stretches) seconds += s.seconds;
        return seconds;
    };
    double seconds = 0.0;
    for (const TaxiCase& c : cases) seconds = std::max(seconds, lengthOf(c.stretches) + 40.0);
    std::vector<ScriptedFlight> flights;
    std::vector<std::string> callsigns;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ScriptedFlight flight;
        callsigns.push_back("KLM" + std::to_string(1100 + i));
        flight.start = {.hexId = 0x484100 + static_cast<std::uint32_t>(i), .callsign = callsigns.back(),
                        .lat_deg = kFieldLat + 0.009 * static_cast<double>(i), .lon_deg = kFieldLon,
                        .alt_ft = kFieldElevation_ft, .speed_kt = 15.0, .track_deg = 90.0, .airborne = false,
                        .origin = "EDXX", .destination = "EGLL"};
        flight.stretches = cases[i].stretches;
        Stretch standing = flight.stretches.back();
        standing.seconds = seconds - lengthOf(flight.stretches);
        flight.stretches.push_back(standing);
        flights.push_back(flight);
    }
    run(flights, static_cast<int>(seconds) + kFeedDelay_s + 5);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const traffic::SimAircraft* aircraft = live(callsigns[i]);
        ASSERT_NE(aircraft, nullptr);
        EXPECT_EQ(aircraft->state, traffic::StateInSim);
        const feed::LiveTrafficRecord stop = flights[i].records().back();  // a copy: records() is a temporary
        EXPECT_LT(core::gf_distanceNm(aircraft->position(), {stop.lat_deg, stop.lon_deg}) * core::kMetresPerNm,
                  25.0);
        const double headingOff_rad =
            core::gf_angleDifference(aircraft->heading_rad, cases[i].finalCourse_deg * core::kRadiansPerDegree);
        EXPECT_LT(std::fabs(headingOff_rad) * core::kDegreesPerRadian, 10.0);
    }
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The feed puts a taxiing aircraft 700 m aside from one record to the next (another receiver,
// a position of the wrong aircraft): no taxi covers that in 5 s. The aircraft leaves the
// simulator where it was and is created again where the feed now has it, in time for that
// sample, and taxis on from there; it never races across.
TEST_F(MotionScenario, ATaxiWhoseFeedJumpsIsCreatedAgainWhereTheFeedNowHasIt) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484120, .callsign = "KLM1120", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                    .alt_ft = kFieldElevation_ft, .speed_kt = 12.0, .track_deg = 0.0, .airborne = false,
                    .origin = "EDXX", .destination = "EGLL"};
    flight.stretches = {{120, 0, 0, 12, 12, 0, false}, {10, 0, 0, 12, 0, 0, false}, {40, 0, 0, 0, 0, 0, false}};
    std::vector<feed::LiveTrafficRecord> records = flight.records();
    const double jumpAt_s = records.front().recordTime_s + 60.0;
    for (feed::LiveTrafficRecord& r : records) {
        if (r.recordTime_s < jumpAt_s) continue;
        const core::Position aside = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, core::kPi / 2.0,
                                                               700.0 / core::kMetresPerNm * core::kFeetPerNm);
        r.lat_deg = aside.lat_deg;
        r.lon_deg = aside.lon_deg;
    }
    runTracks({records}, 170 + kFeedDelay_s);
    const traffic::SimAircraft* aircraft = live("KLM1120");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    const feed::LiveTrafficRecord& last = records.back();
    EXPECT_LT(core::gf_distanceNm(aircraft->position(), {last.lat_deg, last.lon_deg}) * core::kMetresPerNm, 25.0);
    takeAllOut();
    EXPECT_NE(logText().find("KLM1120  jumped"), std::string::npos);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 2U);
    // The second object appears where the feed jumped to, 700 m east of the first one's end:
    // the first went straight on to its last sample before the jump, no turn toward it.
    const auto& before = histories[0].points.back();
    const auto& after = histories[1].points.front();
    EXPECT_NEAR(core::gf_distanceNm({before.lat_deg, before.lon_deg}, {after.lat_deg, after.lon_deg}) *
                    core::kMetresPerNm,
                700.0, 5.0);
    testsupport::TrajectoryLimits taxiLimits = gf_scenarioLimits();
    taxiLimits.taxiSpeed_kt = 20.0;
    taxiLimits.rollSpeed_kt = 20.0;
    testsupport::TrajectoryChecker taxiChecker([](double, double) { return kFieldElevation_ft; }, taxiLimits);
    EXPECT_EQ(summary(taxiChecker.check(histories)), "");
    EXPECT_EQ(summary(testsupport::gf_lifeCycleViolations(*link.sim, true)), "");
}

// Two taxis whose records end on one spot, the second coming up a minute after the first
// stopped there (the demo's TRA1691 taxied through KLM449 standing where both of their tracks
// ended, and stopped 6.6 m beyond it): the second holds behind the first, their centres never
// nearer than half their two wingspans, and stands close behind it, not short of it.
TEST_F(MotionScenario, ATaxiHoldsBehindALiveAircraftStandingInItsWay) {
    std::vector<ScriptedFlight> flights(2);
    const std::vector<std::string> callsigns{"KLM449", "KLM1691"};
    for (std::size_t i = 0; i < flights.size(); ++i) {
        flights[i].start = {.hexId = 0x484130 + static_cast<std::uint32_t>(i), .callsign = callsigns[i],
                            .lat_deg = kFieldLat, .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = 15.0,
                            .track_deg = 90.0, .airborne = false, .origin = "EDXX", .destination = "EGLL"};
        flights[i].recordEvery_s = 2.0;
        flights[i].startAfter_s = 60.0 * static_cast<double>(i);
        flights[i].stretches = {{40, 90, 90, 15, 15, 0, false}, {8, 90, 90, 15, 0, 0, false},
                                {100.0 - flights[i].startAfter_s, 90, 90, 0, 0, 0, false}};
    }
    handEvery_s = 2.0;
    run(flights, 150 + kFeedDelay_s);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 2U);
    std::map<std::int64_t, core::Position> first;
    for (const auto& p : histories[0].points) first[p.time_us] = {p.lat_deg, p.lon_deg};
    const double halfSpans_m = 35.8;
    double nearest_m = 1e9;
    double last_m = 0.0;
    for (const auto& p : histories[1].points) {
        const auto at = first.find(p.time_us);
        if (at == first.end()) continue;
        last_m = core::gf_distanceNm(at->second, {p.lat_deg, p.lon_deg}) * core::kMetresPerNm;
        nearest_m = std::min(nearest_m, last_m);
    }
    EXPECT_GE(nearest_m, halfSpans_m);
    EXPECT_LT(last_m, 3.0 * halfSpans_m);
    EXPECT_EQ(summary(checker.check(histories)), "");
}

}  // namespace
}  // namespace traffictest
