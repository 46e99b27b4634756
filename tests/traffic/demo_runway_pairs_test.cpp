// Pairs of the demo's flights that came nearer than half their two wingspans on the runway, flown
// again from the demo's scenario on the test field at the moment of the demo's own run: its
// service's first answer at the same point of the scenario's 900 s period, the flights that count
// from the service's start (KLM1366) 4 s into theirs, the outage's records cut as they were. Only
// the pair, as the liveries here fly them (KLM's, numbered as the flights).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "motion_scenario.h"
#include "standin_records.h"

namespace traffictest {
namespace {

struct DemoRun {
    const char* name;
    double firstAnswer_s;  // the feed's time of the service's first answer (the epoch's seconds)
    std::vector<std::string> pair;
    double cutFrom_s;  // the records cut by the outage, after the first answer; none when equal
    double cutTo_s;
    int seconds;
};

void PrintTo(const DemoRun& run, std::ostream* os) { *os << run.name; }

// The flights that count from the service's start, at their point when its first answer came.
constexpr double kFromStartAtFirstAnswer_s = 3.98;

class DemoRunwayPairs : public MotionScenario, public ::testing::WithParamInterface<DemoRun> {
protected:
    std::vector<std::vector<feed::LiveTrafficRecord>> pairRecords(const DemoRun& run) const {
        std::vector<std::vector<feed::LiveTrafficRecord>> tracks;
        for (standin::ScenarioAircraft ac : scenario.aircraft) {
            if (std::find(run.pair.begin(), run.pair.end(), ac.callsign) == run.pair.end()) continue;
            ac.phase_s += ac.fromStart ? kFromStartAtFirstAnswer_s : std::fmod(run.firstAnswer_s, ac.period_s);
            ac.type = "B738";
            std::string digits;
            for (const char c : ac.callsign)
                if (c >= '0' && c <= '9') digits += c;
            ac.callsign = "KLM" + digits;
            auto records = gf_standInRecords(scenario.airport, ac, -24.0, run.seconds - kFeedDelay_s, 2.0);
            std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
                const double t = r.recordTime_s - 1.7e9;
                return t >= run.cutFrom_s - 1e-6 && t < run.cutTo_s - 1e-6;
            });
            tracks.push_back(std::move(records));
        }
        return tracks;
    }

    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
};

TEST_P(DemoRunwayPairs, KeepHalfTheirTwoWingspansApartOnTheGround) {
    const DemoRun& run = GetParam();
    handEvery_s = 2.0;
    bufferedStart = true;
    const auto tracks = pairRecords(run);
    ASSERT_EQ(tracks.size(), 2U);
    runTracks(tracks, run.seconds);
    takeAllOut();
    EXPECT_EQ(testsupport::gf_objectHistories(*link.sim).size(), 2U);
    EXPECT_EQ(summary(violations()), "");
}

// The plain 100 s run: BAW1301 rolled out 6.7 s ahead of its records, KLM1366 landed before it.
// The 100 s run with the outage from 50 s for 30 s: DAL1201 rolled out behind KLM1366 so. The
// 100 s run with the outage from 40 s for 30 s: SAS1468's landing roll and DLH150's take-off roll
// behind it on the same runway, both cut by the outage; SAS1468 stopped on the runway, and DLH150
// lifted off at its first record after the outage (459 ft up, 168.5 kt) and rolled past it 11.2 m off.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoRunwayPairs,
    ::testing::Values(DemoRun{"PlainRun", 856.031, {"BAW1301", "KLM1366"}, 0.0, 0.0, 70},
                      DemoRun{"OutageFrom50sFor30s", 1427.277, {"DAL1201", "KLM1366"}, 0.0, 0.0, 70},
                      DemoRun{"OutageFrom40sFor30s", 1320.984, {"SAS1468", "DLH150"}, 35.0, 66.0, 105}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest
