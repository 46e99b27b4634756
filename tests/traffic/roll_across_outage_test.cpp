// Runway rolls across an outage of the service. A landing roll whose records stop rolls on
// braking as its records did, toward its runway exit, and is not stopped on the runway; a
// take-off roll whose records come back well into the climb lifts off at the speed its records
// left the ground at. In the demo (outage from 40 s for
// 30 s), SAS1468's records stopped at 62 kt 1.2 km down the runway, slowing 1.8 kt every second;
// run on at a prolonged record's speed, halved or cut to the next step of a table every 3 s, it
// braked at 6-7 kt/s to a stop on the runway within 10 s, 400 m short of the exit its records
// came back at, and stood there as DLH150 rolled for take-off behind it, passing it 11.2 m off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

constexpr double kRunway_deg = 238.0;

class RollAcrossAnOutage : public MotionScenario {};

// The shown speed over the second that ends at the time, from the positions.
double lf_shownSpeed_kt(const testsupport::ObjectHistory& history, double time_s) {
    const auto at = [&](double t_s) {
        const auto p = std::lower_bound(history.points.begin(), history.points.end(), t_s,
                                        [](const testsupport::TrajectoryPoint& q, double t) { return q.time_us * 1e-6 < t; });
        return p == history.points.end() ? history.points.back() : *p;
    };
    const testsupport::TrajectoryPoint a = at(time_s - 1.0);
    const testsupport::TrajectoryPoint b = at(time_s);
    const double seconds = (b.time_us - a.time_us) * 1e-6;
    if (seconds <= 0.0) return 0.0;
    return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) / seconds * 3600.0;
}

// The demo's arrival on its roll, its records every 2 s from 124 kt down by 1.8 kt every second;
// the last at 32 s (65 kt), due 30 s later. Ten seconds on, it still rolls faster than a taxi.
TEST_F(RollAcrossAnOutage, RollsOnBrakingAsItsRecordsDidAndDoesNotStopOnTheRunway) {
    ScriptedFlight arrival;
    arrival.start = {.hexId = 0x4A1468, .callsign = "KLM1468", .time_s = 1.7e9, .lat_deg = kFieldLat,
                     .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = 124.0, .track_deg = kRunway_deg,
                     .airborne = false, .origin = "EGLL", .destination = "EDXX"};
    arrival.stretches = {{33.0, kRunway_deg, kRunway_deg, 124.0, 63.6}};
    arrival.recordEvery_s = 2.0;
    handEvery_s = 2.0;
    const std::vector<feed::LiveTrafficRecord> records = arrival.records();
    const double lastDue_s = records.back().recordTime_s - 1.7e9 + kFeedDelay_s;
    run({arrival}, static_cast<int>(lastDue_s) + 15);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_GT(lf_shownSpeed_kt(histories.front(), lastDue_s + 10.0), 30.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The demo's departure DLH150 (outage from 40 s for 30 s): its roll's records, gaining 3.75 kt
// every second, stopped at 94 kt; the next came 32 s later 459 ft up at 168.5 kt, climbing at
// 2,500 ft/min, some 11 s after its records had left the ground at 150-160 kt. Lifted off at that
// record's 168.5 kt, it rolled on 400 m beyond its records' lift-off, past SAS1468 still on the
// runway. Here: a roll to 150 kt in 40 s, a climb-out from 160 kt gaining 0.5 kt every second;
// the records from 24 s (90 kt) to 52 s (12 s into the climb, 500 ft up, 166 kt) cut.
TEST_F(RollAcrossAnOutage, ATakeOffRollWhoseRecordsComeBackHighInTheClimbLiftsOffAtItsRecordsSpeed) {
    ScriptedFlight departure;
    departure.start = {.hexId = 0x4A0150, .callsign = "KLM150", .time_s = 1.7e9, .lat_deg = kFieldLat,
                       .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = kRunway_deg,
                       .airborne = false, .origin = "EDXX", .destination = "EGLL"};
    departure.stretches = {{40.0, kRunway_deg, kRunway_deg, 0.0, 150.0},
                           {40.0, kRunway_deg, kRunway_deg, 160.0, 180.0, 2500.0, true}};
    departure.recordEvery_s = 2.0;
    handEvery_s = 2.0;
    std::vector<feed::LiveTrafficRecord> records = departure.records();
    std::erase_if(records, [](const feed::LiveTrafficRecord& r) {
        const double t = r.recordTime_s - 1.7e9;
        return t > 24.5 && t < 51.5;
    });
    runTracks({records}, 100);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    double liftOff_kt = -1.0;
    const auto& points = histories.front().points;
    for (std::size_t i = 1; i < points.size() && liftOff_kt < 0.0; ++i)
        if (checker.onGround(histories.front(), points[i - 1]) && !checker.onGround(histories.front(), points[i]))
            liftOff_kt = points[i].airspeed_kt;
    EXPECT_GE(liftOff_kt, 125.0);
    EXPECT_LE(liftOff_kt, 160.0);
    EXPECT_EQ(summary(violations()), "");
}

}  // namespace
}  // namespace traffictest
