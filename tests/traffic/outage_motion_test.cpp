// An airliner in the cruise through an outage of the traffic service: 20 s of its records never
// come, and the first answer after the outage comes late, so that the aircraft flies a silent
// track on (slowing by the prolonged samples' 5 %) before its records are back, ahead of it.
// It takes the gap up as an airliner changes speed: never more than the checker's 8 kt/s
// over 5 s. The records every 2 s as the service sends them, handed by driven ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

constexpr double kCruiseStart_s = 1.7e9;
constexpr int kOutageFrom_s = 40;   // after the first record
constexpr int kOutageLength_s = 20;  // no records of this time
constexpr int kAnswerLate_s = 15;    // the first answer after the outage

// A cruise at FL350 and 450 kt on 100°, records every 2 s.
std::vector<feed::LiveTrafficRecord> lf_cruise(int seconds) {
    ScriptedFlight cruise;
    cruise.start.hexId = 0x484e22;
    cruise.start.callsign = "KLM1522";
    cruise.start.time_s = kCruiseStart_s;
    cruise.start.lat_deg = 50.0;
    cruise.start.lon_deg = 8.3;
    cruise.start.alt_ft = 35000.0;
    cruise.start.speed_kt = 450.0;
    cruise.start.track_deg = 100.0;
    cruise.recordEvery_s = 2.0;
    cruise.stretches = {{static_cast<double>(seconds), 100.0, 100.0, 450.0, 450.0, 0.0, true}};
    return cruise.records();
}

TEST_F(MotionScenario, CruiseTakesUpTheGapAfterAnOutageAsAnAirlinerChangesSpeed) {
    const int seconds = 150;
    auto records = lf_cruise(seconds - kFeedDelay_s);
    std::erase_if(records, [](const feed::LiveTrafficRecord& r) {
        return r.recordTime_s >= kCruiseStart_s + kOutageFrom_s && r.recordTime_s < kCruiseStart_s + kOutageFrom_s + kOutageLength_s;
    });
    handEvery_s = 2.0;
    // The batches of the first 15 s after the outage come together, with the first answer.
    handLate_ticks = [](int batch) {
        const int hand_s = batch * 2;
        const int answered_s = kOutageFrom_s + kOutageLength_s + kAnswerLate_s;
        return hand_s >= kOutageFrom_s + kOutageLength_s && hand_s < answered_s ? (answered_s - hand_s) * 100 : 0;
    };
    runTracks({records}, seconds);
    const traffic::SimAircraft* aircraft = live("KLM1522");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAirborne);
    takeAllOut();
    // The airliner's rules (acceleration among them) and the jumps; not the feed's position at
    // each record's due time, which the silent track left behind.
    const testsupport::TrajectoryChecker asAnAirliner([](double, double) { return kFieldElevation_ft; });
    EXPECT_EQ(summary(asAnAirliner.check(testsupport::gf_objectHistories(*link.sim))), "");
}

}  // namespace
}  // namespace traffictest
