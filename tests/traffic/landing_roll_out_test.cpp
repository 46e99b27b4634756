// A landing roll cut by an outage of the service: the demo's E11 arrival loses its records on the
// runway at some 70 kt and gets them back 30 s later taxiing off it, as the demo's DAL1201 (an
// A333 cut at 71.6 kt, back 32 s later on a taxiway 470 m on). Its records silent, the aircraft
// rolls out as they were rolling out and goes on down the runway toward its exit: it braked to a
// stop on the runway within 12 s, stood there, then taxied down the runway at 15 kt far behind
// its records until a departure rolled through it at 140 kt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "motion_scenario.h"
#include "standin_records.h"

namespace traffictest {
namespace {

constexpr double kOutage_s = 30.0;
constexpr double kOffTheRunway_deg = 5.0;   // its nose off the runway's direction: turning off
constexpr double kCrawl_kt = 10.0;          // slower on the runway: held up on it

struct RollOutMeasures {
    double crawlOnRunway_s = 0.0;     // below a crawl on the runway, from the touchdown until it turns off
    double regained_kt = 0.0;         // gained back above a taxi once slowed below it
    double behind_m = 0.0;            // the most it lags where its records are, once they are back
};

class LandingRollThroughAnOutage : public MotionScenario, public ::testing::WithParamInterface<double> {
protected:
    // The speed over the half second up to point i (knots).
    static double speedAt_kt(const std::vector<testsupport::TrajectoryPoint>& p, std::size_t i) {
        return core::gf_distanceNm({p[i - 50].lat_deg, p[i - 50].lon_deg}, {p[i].lat_deg, p[i].lon_deg}) /
               (static_cast<double>(p[i].time_us - p[i - 50].time_us) / 3.6e9);
    }

    // Where the records put it at a feed time: between the two records around it.
    static core::Position recordsAt(const std::vector<feed::LiveTrafficRecord>& records, double time_s) {
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (records[i].recordTime_s < time_s) continue;
            const auto& a = records[i - 1];
            const auto& b = records[i];
            const double share = (time_s - a.recordTime_s) / (b.recordTime_s - a.recordTime_s);
            return {a.lat_deg + share * (b.lat_deg - a.lat_deg), a.lon_deg + share * (b.lon_deg - a.lon_deg)};
        }
        return {records.back().lat_deg, records.back().lon_deg};
    }

    RollOutMeasures measure(const std::vector<feed::LiveTrafficRecord>& records, double back_s) {
        const auto histories = testsupport::gf_objectHistories(*link.sim);
        RollOutMeasures m;
        if (histories.size() != 1U) {
            ADD_FAILURE() << histories.size() << " objects";
            return m;
        }
        const auto& p = histories.front().points;
        const double start_s = records.front().recordTime_s;
        bool landed = false, turnedOff = false;
        double touchdown_rad = 0.0, slowest_kt = 1e9;
        for (std::size_t i = 50; i < p.size(); i += 10) {
            const double kt = speedAt_kt(p, i);
            if (!landed && p[i].alt_ft < kFieldElevation_ft + 15.0 && kt > 60.0) {
                landed = true;
                touchdown_rad = p[i].heading_rad;
            }
            if (!landed) continue;
            turnedOff = turnedOff || std::fabs(std::remainder(p[i].heading_rad - touchdown_rad, core::kTwoPi)) >
                                         kOffTheRunway_deg * core::kRadiansPerDegree;
            if (!turnedOff && kt < kCrawl_kt) m.crawlOnRunway_s += 0.1;
            slowest_kt = std::min(slowest_kt, kt);
            if (slowest_kt < 30.0) m.regained_kt = std::max(m.regained_kt, kt - std::max(slowest_kt, 30.0));
            // The feed's time shown now: each record is due the feed's delay after its time.
            const double feed_s = start_s + static_cast<double>(p[i].time_us) / 1e6 - kFeedDelay_s;
            if (feed_s >= back_s && feed_s <= back_s + 20.0)
                m.behind_m = std::max(m.behind_m, core::gf_distanceNm({p[i].lat_deg, p[i].lon_deg}, recordsAt(records, feed_s)) *
                                                      core::kMetresPerNm);
        }
        EXPECT_TRUE(landed);
        return m;
    }
};

// The stand-in's records brake at 3.7 kt/s from 130 kt at the touchdown and turn off at 28 s;
// the outage cuts them from 16 or 18 s (the last record before it at 79 or 71 kt) for 30 s, and
// they come back past the exit's two turns. The aircraft braked at 7 kt/s to 9 kt, crawled on
// the runway for 6-7 s and was up to 200 m behind its records once they were back.
TEST_P(LandingRollThroughAnOutage, RollsOutTowardItsExitInsteadOfStoppingOnTheRunway) {
    standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    auto arrival = std::find_if(scenario.aircraft.begin(), scenario.aircraft.end(),
                                [](const standin::ScenarioAircraft& ac) { return ac.callsign == "KLM1366"; });
    ASSERT_NE(arrival, scenario.aircraft.end());
    arrival->type = "B738";  // the liveries here
    const int seconds = 150;
    const double first_s = 288.0 - arrival->phase_s - 8.0;
    auto records = gf_standInRecords(scenario.airport, *arrival, first_s, first_s + seconds - kFeedDelay_s, 2.0);
    const auto touchdown = std::find_if(records.begin(), records.end(),
                                        [](const feed::LiveTrafficRecord& r) { return !r.airborne; });
    ASSERT_NE(touchdown, records.end());
    const double from_s = touchdown->recordTime_s + GetParam();
    std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
        return r.recordTime_s >= from_s && r.recordTime_s < from_s + kOutage_s;
    });
    const auto last = std::find_if(records.begin(), records.end(),
                                   [&](const feed::LiveTrafficRecord& r) { return r.recordTime_s >= from_s; });
    ASSERT_NE(last, records.end());
    std::printf("  last record before the outage at %.1f kt, first after it at %.1f kt on %.0f°\n",
                (last - 1)->groundSpeed_kt, last->groundSpeed_kt, last->track_deg);
    runTracks({records}, seconds);
    takeAllOut();
    const RollOutMeasures m = measure(records, last->recordTime_s);
    std::printf("  %.1f s below %.0f kt on the runway, regained %.1f kt, %.0f m behind its records once back\n",
                m.crawlOnRunway_s, kCrawl_kt, m.regained_kt, m.behind_m);
    EXPECT_LE(m.crawlOnRunway_s, 0.5);
    EXPECT_LE(m.regained_kt, 2.0);
    EXPECT_LE(m.behind_m, 150.0);
    EXPECT_EQ(summary(checker.check(testsupport::gf_objectHistories(*link.sim))), "");
}

INSTANTIATE_TEST_SUITE_P(Outages, LandingRollThroughAnOutage, ::testing::Values(16.0, 18.0));

}  // namespace
}  // namespace traffictest
