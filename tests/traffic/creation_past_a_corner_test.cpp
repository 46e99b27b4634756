// An aircraft created past the corner its records turn at faces the way they go on. The demo's
// TRA1691, taxiing at 15 kt on 283°, had its creation held until its records had turned a corner
// onto 213°: its oldest records left were the one at the corner (on 283°) and the next, 2 s on
// past it on 213°, both within the feed's scatter of each other, and then the service was gone
// for 30 s. Created most of the way to the second record, it faced the first one's 283°, set off
// along its nose, ran some 20 m past the corner, and rejoined its records' way 25 m off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/geo.h"
#include "motion_scenario.h"
#include "standin_records.h"

namespace traffictest {
namespace {

// The demo's scenario time of its first answer in that run: the arrival's record at its corner
// 18 s on.
constexpr double kAnswerTime_s = 473.75;
constexpr double kCornerRecord_s = 18.0;
// The service gone from the answer after the record past the corner until the arrival was some
// 250 m on down 213°, a few seconds before it stopped on its stand.
constexpr double kGoneFrom_s = 21.0;
constexpr double kBackAt_s = 54.0;
constexpr int kSeconds = 80;
constexpr double kRecordsTurnOnto_deg = 213.0;

class CreationPastACorner : public MotionScenario {
protected:
    // The arrival's records every 2 s from its corner on, as the feed hands them, none while the
    // service is gone.
    static std::vector<feed::LiveTrafficRecord> arrivalRecords() {
        const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
        const auto arrival = std::find_if(scenario.aircraft.begin(), scenario.aircraft.end(),
                                          [](const standin::ScenarioAircraft& ac) { return ac.callsign == "TRA1691"; });
        if (arrival == scenario.aircraft.end()) return {};
        standin::ScenarioAircraft b738 = *arrival;
        b738.callsign = "KLM1691";  // the test liveries are KLM's
        const double from_s = kAnswerTime_s + kCornerRecord_s;
        auto records = gf_standInRecords(scenario.airport, b738, from_s, from_s + kSeconds, 2.0);
        std::erase_if(records, [](const feed::LiveTrafficRecord& r) {
            const double t = r.recordTime_s - 1.7e9 - kAnswerTime_s;
            return t >= kGoneFrom_s && t < kBackAt_s;
        });
        return records;
    }

    // How far the position lies off the records' way on past the corner: the line along 213°
    // through the first record on it.
    static double offTheWayOn_m(const feed::LiveTrafficRecord& onIt, const testsupport::TrajectoryPoint& p) {
        const core::Position from{onIt.lat_deg, onIt.lon_deg};
        const core::Position at{p.lat_deg, p.lon_deg};
        const double dist_m = core::gf_distanceNm(from, at) * core::kMetresPerNm;
        if (dist_m < 0.01) return 0.0;
        const double off_rad =
            core::gf_initialBearing(from, at) - kRecordsTurnOnto_deg * core::kRadiansPerDegree;
        return std::fabs(dist_m * std::sin(off_rad));
    }
};

// Its first answer late (the creation queue held it), the records reach the program as they turn
// the corner; the creation goes out once the record past the corner is due.
TEST_F(CreationPastACorner, FacesTheWayItsRecordsGoOnAndKeepsToIt) {
    const std::vector<feed::LiveTrafficRecord> records = arrivalRecords();
    ASSERT_GE(records.size(), 4u);
    ASSERT_NEAR(records[0].track_deg, 283.0, 1.0);
    ASSERT_NEAR(records[1].track_deg, kRecordsTurnOnto_deg, 1.0);
    handEvery_s = 2.0;
    handLate_ticks = [](int batch) { return batch == 0 ? 400 : 0; };
    runTracks({records}, kSeconds);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    const auto& points = histories.front().points;
    ASSERT_FALSE(points.empty());
    const double created_deg = points.front().heading_rad * core::kDegreesPerRadian;
    EXPECT_LE(std::fabs(std::remainder(created_deg - kRecordsTurnOnto_deg, 360.0)), 15.0)
        << "created facing " << created_deg << "°";
    double farthest_m = 0.0;
    for (const auto& p : points) farthest_m = std::max(farthest_m, offTheWayOn_m(records[1], p));
    EXPECT_LE(farthest_m, 5.0);
    const std::vector<testsupport::Violation> broken = violations();
    EXPECT_EQ(summary(broken), "");
}

}  // namespace
}  // namespace traffictest
