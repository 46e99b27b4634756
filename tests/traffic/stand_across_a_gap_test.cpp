// An arrival taxiing toward its stand when the service goes silent: its records come back with
// the aircraft standing on its stand, off the nose of its last course. The way it taxied there is
// the way from its last record to the stand, as the checker's track rule holds it (within 25 m).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

constexpr double kStart_s = 1.7e9;
constexpr double kLastRecord_s = 32.0;  // the records stop after this one (every 2 s)

// The taxi, its silence, and where its stand lies from its last record.
struct StandAcross {
    const char* name;
    double taxi_kt;
    double standOffTheNose_deg;  // left of the last record's course (right negative)
    double standOn_m;            // from the last record
    double backAfter_s;          // the first record on the stand, after the last moving one
};

void PrintTo(const StandAcross& c, std::ostream* os) { *os << c.name; }

class StandAcrossASilence : public MotionScenario, public ::testing::WithParamInterface<StandAcross> {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        handEvery_s = 2.0;
    }
};

// The demo's TRA5312 (a B738), an arrival taxiing at 30 kt on 36.9° whose service went for 30 s:
// its records came back 32 s on, standing at its stand 86 m on, 35° left of its course. The
// aircraft ran on past its last record at 30 kt, slowing at 3 kt/s, then turned left at 20 kt
// toward the stand when its record came: 25.1 m off its records' way for 1.7 s. Here it overran
// its motion (held 23 m past the record) by 35 m, 29 m off the way, waited there for it and crept
// up beside the stand. A pilot taxiing who has lost his clearance slows promptly, and toward a
// stand well off his nose turns on a taxi's radius at a taxi's pace. Its neighbours: 15 and
// 30 kt, the stand 30-75° off either side, 50-120 m on (its lead-in along the way to it).
// Open: 60° off 42-45 m on, or 50 m on with its record back 4 s later (the taxi standing at its
// silence's run-on end by then), not even a creep's turn gets it onto the stand's line: it stands
// 15-17 m beside the stand, or on it 77° askew after 18 s 25 m off its records' way, as before.
TEST_P(StandAcrossASilence, TaxisToTheStandNearItsRecordsWay) {
    const StandAcross& c = GetParam();
    constexpr double kCourse_deg = 36.9;
    ScriptedFlight taxi;
    taxi.start = {.hexId = 0x484a51, .callsign = "KLM5312", .time_s = kStart_s, .lat_deg = kFieldLat,
                  .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = c.taxi_kt, .track_deg = kCourse_deg,
                  .airborne = false, .origin = "LEPA", .destination = "EDXX"};
    taxi.recordEvery_s = 2.0;
    taxi.stretches = {{kLastRecord_s + 1.0, kCourse_deg, kCourse_deg, c.taxi_kt, c.taxi_kt}};
    std::vector<feed::LiveTrafficRecord> records = taxi.records();
    const feed::LiveTrafficRecord last = records.back();
    ASSERT_NEAR(last.recordTime_s, kStart_s + kLastRecord_s, 1e-6);
    const double way_deg = kCourse_deg - c.standOffTheNose_deg;
    const core::Position stand = core::gf_destinationPoint(
        {last.lat_deg, last.lon_deg}, way_deg * core::kRadiansPerDegree, c.standOn_m / core::kMetresPerNm * core::kFeetPerNm);
    // Standing there, as the service reports a parked aircraft: no speed, no track.
    for (double t_s = kLastRecord_s + c.backAfter_s; t_s <= kLastRecord_s + c.backAfter_s + 60.0; t_s += 2.0) {
        feed::LiveTrafficRecord r = last;
        r.recordTime_s = kStart_s + t_s;
        r.lat_deg = stand.lat_deg;
        r.lon_deg = stand.lon_deg;
        r.groundSpeed_kt = 0.0;
        r.track_deg = 0.0;
        records.push_back(r);
    }
    openParkAirport({airports::Stand("E10", {}, stand.lat_deg, stand.lon_deg, way_deg * core::kRadiansPerDegree, 18.0,
                                     false, false, false)});
    // Every rule the demo's check holds a run to.
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, testsupport::TrajectoryLimits{});
    checkFeedDueTimes = true;
    runTracks({records}, static_cast<int>(kLastRecord_s + c.backAfter_s) + kFeedDelay_s + 40);
    takeAllOut();
    const std::vector<testsupport::ObjectHistory> histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_EQ(summary(checker.check(histories)), "");
    // And onto the stand, not beside it: the demo's stood 17 m beside the stand, parallel to its
    // line. A stand 60-75° off 50 m on, its line through the last record, which the taxi had run
    // 10-20 m past before the stand's record came: turned onto the way straight to the stand, the
    // taxi came up 18-24 m beside the line 25 m short of the stand, where no taxi's turn lines it
    // up, and stood 1-12 m beside the stand (75° off, 25 m off its records' way). It turns onto
    // the line as soon as that record comes, creeping on a tighter turn where a taxi's is too wide.
    const testsupport::TrajectoryPoint& shown = histories.front().points.back();
    EXPECT_LT(core::gf_distanceNm({shown.lat_deg, shown.lon_deg}, stand) * core::kMetresPerNm, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Taxis, StandAcrossASilence,
    ::testing::Values(StandAcross{"TheDemosAt30ktThirtyFiveOffEightySixOn", 30.0, 34.7, 85.7, 32.1},
                      StandAcross{"At30ktSixtyOffFiftyOn", 30.0, 60.0, 50.0, 32.0},
                      StandAcross{"At30ktThirtyOffOneHundredTwentyOn", 30.0, 30.0, 120.0, 32.0},
                      StandAcross{"At30ktFortyFiveOffSeventyOnLaterBack", 30.0, 45.0, 70.0, 40.0},
                      StandAcross{"At15ktSixtyOffFiftyOn", 15.0, 60.0, 50.0, 32.0},
                      StandAcross{"At15ktThirtyFiveOffEightySixOn", 15.0, 35.0, 86.0, 32.0},
                      StandAcross{"At15ktSixtyRightFiftyOn", 15.0, -60.0, 50.0, 32.0},
                      StandAcross{"At15ktSeventyFiveOffFiftyOn", 15.0, 75.0, 50.0, 32.0},
                      StandAcross{"At15ktFortyFiveOffSixtyOn", 15.0, 45.0, 60.0, 32.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest
