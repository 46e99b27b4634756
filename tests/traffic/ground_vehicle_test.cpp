// Taxis as the feed shows them after gaps and outages, and what the simulator receives of them:
// every position on the ground one an airliner can taxi to. Its speed changes by at most 4 kt
// within a second below 40 kt (8 kt above), its nose points the way it moves, and it turns on
// no tighter a turn than some 15 m at the main gear: no stop dead, no jump of speed, no pivot on
// the spot, no slide sideways. Records every 2 s, handed with the feed's delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ground_measures.h"
#include "motion_scenario.h"
#include "profile_scenario.h"
#include "traffic/ground_vehicle.h"

namespace traffictest {
namespace {

constexpr double kGroundBelow_ft = kFieldElevation_ft + 30.0;
constexpr double kStart_s = 1.7e9;

RecordSpec lf_taxiStart(std::uint32_t hexId, const std::string& callsign, double track_deg, double speed_kt) {
    return {.hexId = hexId, .callsign = callsign, .time_s = kStart_s, .lat_deg = kFieldLat,
            .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = speed_kt, .track_deg = track_deg,
            .airborne = false, .origin = "EDXX", .destination = "EGLL"};
}

// The records of the flight, without those of the feed's times [from_s, to_s) after its start.
std::vector<feed::LiveTrafficRecord> lf_without(std::vector<feed::LiveTrafficRecord> records, double from_s, double to_s) {
    std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
        return r.recordTime_s > kStart_s + from_s + 1e-6 && r.recordTime_s < kStart_s + to_s - 1e-6;
    });
    return records;
}

class GroundAsAnAirliner : public MotionScenario {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        handEvery_s = 2.0;
    }

    GroundMeasures taxi(const std::vector<feed::LiveTrafficRecord>& records, int seconds) {
        const std::string callsign = records.front().callsign;
        runTracks({records}, seconds);
        takeAllOut();
        std::printf("  checker: %s\n", summary(checker.check(testsupport::gf_objectHistories(*link.sim))).c_str());
        for (const testsupport::ObjectHistory& h : testsupport::gf_objectHistories(*link.sim)) {
            if (h.atcId != callsign) continue;
            const GroundMeasures m = gf_groundMeasures(h, kGroundBelow_ft);
            std::printf("  %s: %s, top speed %.1f kt\n", callsign.c_str(), m.text().c_str(), m.maxSpeed_kt);
            return m;
        }
        ADD_FAILURE() << callsign << " never appeared";
        return {};
    }
};

// Records every 1-2 s of a taxi slowing evenly from 11 to 0.5 kt over 6 s, a moment's stop,
// then a left turn from 42° to 260° at 5 kt. The program stopped it from 10.6 kt within 0.8 s,
// then turned it at 4-5 kt with its nose up to 45° off the way it moved.
TEST_F(GroundAsAnAirliner, ATaxiSlowingEvenlyStopsAsEvenlyAndTurnsNoseFirst) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a01, "KLM1701", 42.0, 11.0);
    flight.recordEvery_s = 1.5;
    flight.stretches = {{20.0, 42.0, 42.0, 11.0, 11.0}, {6.0, 42.0, 42.0, 11.0, 0.5}, {3.0, 42.0, 42.0, 0.0, 0.0},
                        {5.0, 42.0, 42.0, 0.0, 5.0},    {30.0, 42.0, -100.0, 5.0, 5.0}, {20.0, -100.0, -100.0, 5.0, 5.0}};
    const GroundMeasures m = taxi(flight.records(), 120);
    EXPECT_LE(m.maxSpeedChange_kt, 4.0) << m.text();
    EXPECT_LE(m.maxNoseOff_deg, 10.0) << m.text();
    EXPECT_GE(m.minTurnRadius_m, 15.0) << m.text();
}

// Standing on 87°, then 9 s later a record 27 m away at 6 kt on 5°: a tight left turn from a
// standstill. The program slid it on a straight line toward 24° while its nose swung round.
TEST_F(GroundAsAnAirliner, ATurnFromAStandstillIsDrivenNoseFirst) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a02, "KLM1702", 87.0, 0.0);
    flight.recordEvery_s = 1.0;
    flight.stretches = {{20.0, 87.0, 87.0, 0.0, 0.0}, {9.0, 87.0, 5.0, 5.0, 6.5}, {40.0, 5.0, 5.0, 6.0, 6.0}};
    const GroundMeasures m = taxi(lf_without(flight.records(), 20.0, 29.0), 120);
    EXPECT_LE(m.maxSpeedChange_kt, 4.0) << m.text();
    EXPECT_LE(m.maxNoseOff_deg, 10.0) << m.text();
    EXPECT_GE(m.minTurnRadius_m, 15.0) << m.text();
}

// A departure taxiing at 8.8 kt on 17°, no record for 35 s, the next one on the runway at 43.5 kt
// on 121°: it turned onto the runway and began its roll in the gap. The program stopped it
// within a second, pivoted it on the spot and crawled it 25° off the runway.
TEST_F(GroundAsAnAirliner, ATakeOffRollAfterAGapInTheRecordsTurnsOntoTheRunwayAndRolls) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a03, "KLM1703", 17.0, 8.8);
    flight.recordEvery_s = 2.0;
    flight.stretches = {{40.0, 17.0, 17.0, 8.8, 8.8},      {12.0, 17.0, 17.0, 8.8, 8.8},  {10.0, 17.0, 121.0, 8.8, 8.0},
                        {3.0, 121.0, 121.0, 8.0, 0.0},     {3.0, 121.0, 121.0, 0.0, 0.0}, {12.0, 121.0, 121.0, 0.0, 43.5},
                        {30.0, 121.0, 121.0, 43.5, 150.0}, {40.0, 121.0, 121.0, 150.0, 170.0, 2000.0, true}};
    const GroundMeasures m = taxi(lf_without(flight.records(), 40.0, 75.0), 180);
    EXPECT_LE(m.maxSpeedChange_kt, 8.0) << m.text();
    EXPECT_LE(m.maxNoseOff_deg, 10.0) << m.text();
    EXPECT_GE(m.minTurnRadius_m, 15.0) << m.text();
}

// A taxi at 25 kt through an outage of the service: 20 s of records never come, and the first
// answer after it comes 10 s late. The program stood it, then set it off at 25 kt within a frame.
TEST_F(GroundAsAnAirliner, ATaxiThroughAnOutageChangesSpeedAsAnAirliner) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a04, "KLM1704", 90.0, 25.0);
    flight.recordEvery_s = 2.0;
    flight.stretches = {{30.0, 90.0, 90.0, 25.0, 25.0}, {20.0, 90.0, 180.0, 25.0, 20.0}, {40.0, 180.0, 180.0, 20.0, 25.0}};
    handLate_ticks = [](int batch) {
        const int hand_s = batch * 2;
        return hand_s >= 40 && hand_s < 50 ? (50 - hand_s) * 100 : 0;
    };
    const GroundMeasures m = taxi(lf_without(flight.records(), 20.0, 40.0), 130);
    EXPECT_LE(m.maxSpeedChange_kt, 4.0) << m.text();
    EXPECT_LE(m.maxNoseOff_deg, 10.0) << m.text();
    EXPECT_GE(m.minTurnRadius_m, 15.0) << m.text();
}

// The demo's E11 arrival taxiing at 30 kt on 328° when the service goes for 40 s: its next
// record, 42 s on, lies 560 m away on 39°. Its records silent, it goes on along its course at an
// ordinary taxi's pace before it holds, not at its speed: no farther than its braking to 15 kt
// and the silence's 9 s at it (some 127 m). It taxied on at 30 kt, stopped 220 m past its last
// record and came back across the grass, up to 190 m off the way between the records.
double lf_metresOffTheRecords(const std::vector<feed::LiveTrafficRecord>& records, double lat_deg, double lon_deg);
constexpr double kOnTheRecordsWayWithin_m = 25.0;  // the checker's track rule on the ground

TEST_F(GroundAsAnAirliner, ATaxiWhoseRecordsStopSlowsToHoldNearItsLastRecord) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a05, "KLM1705", 328.0, 30.0);
    flight.recordEvery_s = 2.0;
    flight.stretches = {{30.0, 328.0, 328.0, 30.0, 30.0}, {8.0, 328.0, 1.0, 30.0, 30.0}, {6.0, 1.0, 1.0, 30.0, 30.0},
                        {4.0, 1.0, 39.0, 30.0, 30.0},    {60.0, 39.0, 39.0, 30.0, 30.0}};
    const auto records = lf_without(flight.records(), 30.0, 72.0);
    const auto last = std::find_if(records.begin(), records.end(),
                                   [](const feed::LiveTrafficRecord& r) { return r.recordTime_s >= kStart_s + 30.0 - 1e-6; });
    ASSERT_NE(last, records.end());
    runTracks({records}, 110);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    const double course_rad = last->track_deg * core::kRadiansPerDegree;
    const double cosLat = std::cos(last->lat_deg * core::kRadiansPerDegree);
    double past_m = 0.0;  // the farthest it went on along its course past the record, off its records' way
    for (const testsupport::TrajectoryPoint& p : histories.front().points) {
        // Back on its records' way after the silence, it follows them wherever they go.
        if (lf_metresOffTheRecords(records, p.lat_deg, p.lon_deg) <= kOnTheRecordsWayWithin_m) continue;
        const double east_m = (p.lon_deg - last->lon_deg) * cosLat * 60.0 * core::kMetresPerNm;
        const double north_m = (p.lat_deg - last->lat_deg) * 60.0 * core::kMetresPerNm;
        past_m = std::max(past_m, east_m * std::sin(course_rad) + north_m * std::cos(course_rad));
    }
    EXPECT_LE(past_m, 127.0);
}

// Stops the motion runs into at speed, each kept on the reported track (within 25 m, a turn
// round within its loop of the reversal), as the checker holds it:
// - a taxi at 15 kt that stops within a record (the feed's last records stand): its stop
//   records came within 15 s of its last moving one and were all skipped, and it taxied on
//   70 m past the stop;
// - a taxi at 15 kt whose records, after an outage, stand at the corner of a runway and then
//   roll down it: the vehicle overran the corner by 19 m and swung 25 m off the runway;
// - a taxi at 12 kt whose records reverse inside an outage: the motion crept 2 m in 28 s from
//   the last record before it, the vehicle overran that by 12 m and began its turn round there,
//   56 m beyond where the records reverse.
// Standing still on its stand within half a metre and a degree, the vehicle settles there; its
// nose turns onto the stand's heading no faster than a tick's turn. It swung round at once:
// an arrival that stood 1° off the stand's heading turned 0.9° within a frame.
TEST(GroundVehicleOnStand, SettlesItsNoseOntoTheStandAtATicksTurn) {
    traffic::TrackSample stand;
    stand.lat_deg = kFieldLat;
    stand.lon_deg = kFieldLon;
    stand.stationary = true;
    traffic::SimAircraft aircraft(stand, core::InjectedAircraft{}, kStart_s);
    aircraft.objectId = 7;
    aircraft.onGround = true;
    aircraft.setPhase(traffic::PhaseAtStand);
    aircraft.heading_rad = 90.0 * core::kRadiansPerDegree;
    aircraft.standId = 1;
    aircraft.standLat_deg = kFieldLat;
    aircraft.standLon_deg = kFieldLon;
    aircraft.standHeading_rad = aircraft.heading_rad;
    traffic::GroundVehicle& v = aircraft.vehicle;
    v.active = true;
    v.objectId = aircraft.objectId;
    v.lat_deg = kFieldLat - 0.3 / (60.0 * core::kMetresPerNm);  // 0.3 m short
    v.lon_deg = kFieldLon;
    v.heading_rad = 90.9 * core::kRadiansPerDegree;
    v.targetLat_deg = aircraft.lat_deg;
    v.targetLon_deg = aircraft.lon_deg;
    double heading_deg = 90.9;
    for (int tick = 0; tick < 50; ++tick) {
        traffic::lf_driveGroundVehicle(aircraft);
        const double sent_deg = traffic::lf_sentPose(aircraft).heading_rad / core::kRadiansPerDegree;
        EXPECT_LE(std::fabs(sent_deg - heading_deg), 0.26) << "tick " << tick;
        heading_deg = sent_deg;
    }
    EXPECT_NEAR(heading_deg, 90.0, 1e-6);
    const traffic::SentPose at = traffic::lf_sentPose(aircraft);
    EXPECT_NEAR(at.lat_deg, kFieldLat, 1e-9);
}

struct StopAhead {
    const char* name;
    std::vector<Stretch> stretches;
    double outageFrom_s;  // the records strictly between are never served
    double outageTo_s;
    int seconds;
};

class StopsAhead : public GroundAsAnAirliner, public ::testing::WithParamInterface<StopAhead> {};

TEST_P(StopsAhead, AStopTheMotionRunsIntoAtSpeedKeepsItOnItsTrack) {
    const StopAhead& c = GetParam();
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a10, "KLM1710", c.stretches.front().courseFrom_deg, c.stretches.front().speedFrom_kt);
    flight.recordEvery_s = 2.0;
    flight.stretches = c.stretches;
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    runTracks({lf_without(flight.records(), c.outageFrom_s, c.outageTo_s)}, c.seconds);
    takeAllOut();
    const std::vector<testsupport::ObjectHistory> histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_FALSE(histories.empty());
    EXPECT_GT(histories.front().points.size(), 1000u);
    EXPECT_EQ(summary(checker.check(histories)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Taxis, StopsAhead,
    ::testing::Values(
        StopAhead{"StopsWithinARecord", {{30.0, 283.0, 283.0, 15.0, 15.0}, {10.0, 283.0, 283.0, 0.0, 0.0}}, 0.0, 0.0, 80},
        StopAhead{"StandsAtARunwaysCornerAfterAnOutageThenRolls",
                  {{60.0, 328.0, 328.0, 15.0, 15.0}, {30.0, 238.0, 238.0, 0.0, 112.0}}, 34.0, 60.0, 125},
        StopAhead{"ReversesInsideAnOutage", {{42.0, 90.0, 90.0, 12.0, 12.0}, {60.0, 270.0, 270.0, 12.0, 12.0}}, 28.0, 56.0,
                  110}),
    [](const auto& info) { return std::string(info.param.name); });

// The demo's KLM1366, an arrival taxiing at 30 kt on 283° whose records stop for 32 s and come
// back on 38.6°: the way on from its last record and the way back from the first new one meet
// at a corner 185 m on, where the real taxi turned 115° right. The aircraft taxis on to that
// corner, turns there at a taxi's rates and follows the new records, as the checker's track
// across a gap on the ground has it. The motion went on 72 m slowing to 7 kt, held, then drove
// straight for the new record at 15 kt, cutting the corner by up to 103 m, 25 m off the track
// for 35 s.
TEST_F(GroundAsAnAirliner, ATaxiWhoseRecordsComeBackPastACornerTurnsAtTheCorner) {
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a06, "KLM1706", 283.0, 30.0);
    flight.recordEvery_s = 2.0;
    flight.stretches = {{48.0, 283.0, 283.0, 30.0, 30.0}, {5.0, 283.0, 398.6, 30.0, 30.0}, {60.0, 38.6, 38.6, 30.0, 30.0}};
    const auto records = lf_without(flight.records(), 40.0, 72.0);
    const auto after = std::find_if(records.begin(), records.end(),
                                    [](const feed::LiveTrafficRecord& r) { return r.recordTime_s > kStart_s + 40.0 + 1e-6; });
    ASSERT_TRUE(after != records.begin() && after != records.end());
    const feed::LiveTrafficRecord& last = *(after - 1);
    // The corner, in metres east and north of the last record: last + a·course = after − c·track.
    const double cosLat = std::cos(last.lat_deg * core::kRadiansPerDegree);
    const double metresPerDegree = 60.0 * core::kMetresPerNm;
    const auto east_m = [&](double lon_deg) { return (lon_deg - last.lon_deg) * cosLat * metresPerDegree; };
    const auto north_m = [&](double lat_deg) { return (lat_deg - last.lat_deg) * metresPerDegree; };
    const double course = last.track_deg * core::kRadiansPerDegree;
    const double track = after->track_deg * core::kRadiansPerDegree;
    const double det = std::cos(course) * std::sin(track) - std::sin(course) * std::cos(track);
    const double a_m = (north_m(after->lat_deg) * std::sin(track) - east_m(after->lon_deg) * std::cos(track)) / det;
    ASSERT_NEAR(a_m, 185.0, 5.0);
    const double cornerEast_m = a_m * std::sin(course);
    const double cornerNorth_m = a_m * std::cos(course);

    checkFeedDueTimes = true;
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    runTracks({records}, 130);
    takeAllOut();
    const std::vector<testsupport::ObjectHistory> histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    // Its way, as the checker's track rule holds it (late on its records after the gap, it
    // catches up as a taxi does: that is the position rule's, as in any outage).
    std::vector<testsupport::Violation> found = checker.check(histories);
    std::erase_if(found, [](const testsupport::Violation& v) { return v.rule != "track"; });
    EXPECT_EQ(summary(found), "");
    // Round the corner on a taxi's turn: its curve passes some 16 m inside a 115° corner.
    double nearest_m = 1e9;
    for (const testsupport::TrajectoryPoint& p : histories.front().points)
        nearest_m = std::min(nearest_m, std::hypot(east_m(p.lon_deg) - cornerEast_m, north_m(p.lat_deg) - cornerNorth_m));
    EXPECT_LE(nearest_m, 20.0);
}

// A taxi whose records stop and come back on another taxiway: the aircraft taxis on the last
// record's course to where the two ways meet and turns there, as the checker's track across a
// gap on the ground has it. Two from the demo's outage sweep, the record after a 22 s gap queued
// while the aircraft still taxied to the last one before it (the feed runs 30 s ahead): KLM1901
// at 15 kt on 278°, back on 328° past a corner 62 m on; KLM1366 at 30 kt on 328°, its records
// turning onto 001° and 039° within the gap. Planned only once the aircraft had reached its last
// record, the taxi had already curved from it toward the record after the gap (its next sample
// but one): 30 m and 46 m off the way through the corner. And the demo's KLM1366 with the
// service gone for 30 s, its records back 32 s on, after it passed its last record: that record
// had just turned from 283° onto 328°, the aircraft was still joining that course (its nose on
// 301°), and it cut the corner 146 m on, 25-32 m off the way through it for 5 s. And the demo's
// DAL1201 at 15 kt on 283°, its records back 30 s later on 333°, 50 m past a corner 182 m on,
// just as it reached its last record: with the way on from the corner shorter than a wide turn's,
// it swung round on one curve from its last record and cut the corner 25 m inside.
struct CornerAcrossAGap {
    const char* name;
    std::vector<Stretch> stretches;
    double cutFrom_s;  // no records between these times of the feed
    double cutTo_s;
};
void PrintTo(const CornerAcrossAGap& c, std::ostream* os) { *os << c.name; }

class TaxiCornerAcrossAGap : public GroundAsAnAirliner, public ::testing::WithParamInterface<CornerAcrossAGap> {};

TEST_P(TaxiCornerAcrossAGap, TurnsAtTheCornerWhereTheWaysMeet) {
    ScriptedFlight flight;
    const Stretch& first = GetParam().stretches.front();
    flight.start = lf_taxiStart(0x484a07, "KLM1707", first.courseFrom_deg, first.speedFrom_kt);
    flight.recordEvery_s = 2.0;
    flight.stretches = GetParam().stretches;
    checkFeedDueTimes = true;
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    runTracks({lf_without(flight.records(), GetParam().cutFrom_s, GetParam().cutTo_s)}, 150);
    takeAllOut();
    std::vector<testsupport::Violation> found = checker.check(testsupport::gf_objectHistories(*link.sim));
    std::erase_if(found, [](const testsupport::Violation& v) { return v.rule != "track"; });
    EXPECT_EQ(summary(found), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, TaxiCornerAcrossAGap,
    ::testing::Values(
        CornerAcrossAGap{"AheadAtFifteenKnotsTurningFifty",
                         {{47.0, 278.0, 278.0, 15.0, 15.0}, {2.0, 278.0, 328.0, 15.0, 15.0}, {60.0, 328.0, 328.0, 15.0, 15.0}},
                         40.0,
                         62.0},
        CornerAcrossAGap{"AheadAtThirtyKnotsTurningSeventyAtTwoCorners",
                         {{41.0, 328.0, 328.0, 30.0, 30.0},
                          {2.0, 328.0, 361.0, 30.0, 30.0},
                          {3.0, 1.0, 1.0, 30.0, 30.0},
                          {2.0, 1.0, 38.6, 30.0, 30.0},
                          {60.0, 38.6, 38.6, 30.0, 30.0}},
                         40.0,
                         62.0},
        CornerAcrossAGap{"PassedWhileJoiningTheLastRecordsCourse",
                         {{47.0, 283.0, 283.0, 30.0, 30.0},
                          {1.0, 283.0, 328.0, 30.0, 30.0},
                          {6.0, 328.0, 328.0, 30.0, 30.0},
                          {2.0, 328.0, 361.0, 30.0, 30.0},
                          {3.0, 1.0, 1.0, 30.0, 30.0},
                          {2.0, 1.0, 38.6, 30.0, 30.0},
                          {60.0, 38.6, 38.6, 30.0, 30.0}},
                         48.0,
                         80.0},
        CornerAcrossAGap{"ReachedItsLastRecordAsTheRecordAfterTheGapCame",
                         {{63.0, 283.0, 283.0, 15.0, 15.0}, {2.0, 283.0, 333.0, 15.0, 15.0}, {60.0, 333.0, 333.0, 15.0, 15.0}},
                         40.0,
                         70.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A taxi whose records creep about a turn round (2-4 kt, positions within 5 m, as a real arrival's
// that stopped and turned round at 4.3 kt or less): the aircraft turns round no more than the
// records do, at their pace, near their way. The program held 10 kt and tied knots: right to
// 125°, left round to 55°, right round through 350° and back, 546° of heading, 43 m off the
// records' way. The records turn on a curve, or reverse on the spot.
struct CreepingTurnRound {
    const char* name;
    std::vector<Stretch> stretches;
    double creepFrom_s;  // the records creep from and until these times of the feed
    double creepTo_s;
    double offAtMost_m;  // an airliner's smallest turn round is 34 m across
};

void PrintTo(const CreepingTurnRound& c, std::ostream* out) { *out << c.name; }

class CreepingTurnRounds : public GroundAsAnAirliner, public ::testing::WithParamInterface<CreepingTurnRound> {};

// The way the records of a flight give, as a line through their positions.
double lf_metresOffTheRecords(const std::vector<feed::LiveTrafficRecord>& records, double lat_deg, double lon_deg) {
    double best = 1e9;
    const double northPerDegree = 60.0 * core::kMetresPerNm;
    const double eastPerDegree = northPerDegree * std::cos(lat_deg * core::kRadiansPerDegree);
    for (std::size_t k = 1; k < records.size(); ++k) {
        const double ax = (records[k - 1].lon_deg - lon_deg) * eastPerDegree;
        const double ay = (records[k - 1].lat_deg - lat_deg) * northPerDegree;
        const double dx = (records[k].lon_deg - lon_deg) * eastPerDegree - ax;
        const double dy = (records[k].lat_deg - lat_deg) * northPerDegree - ay;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0.0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    return best;
}

TEST_P(CreepingTurnRounds, TurnsRoundNoMoreThanTheRecordsAtTheirPace) {
    const CreepingTurnRound& c = GetParam();
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a20, "KLM1720", c.stretches.front().courseFrom_deg, c.stretches.front().speedFrom_kt);
    flight.recordEvery_s = 2.0;
    flight.stretches = c.stretches;
    std::vector<feed::LiveTrafficRecord> records = flight.records();
    // The feed's positions within 5 m, the same on every platform (mt19937 is specified to the bit).
    std::mt19937 scatter(12345);
    const auto uniform = [&scatter](double high) { return high * (static_cast<double>(scatter()) / 4294967296.0); };
    for (feed::LiveTrafficRecord& r : records) {
        const double bearing_rad = uniform(core::kTwoPi);
        const double distance_m = uniform(5.0);
        const core::Position p = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, bearing_rad, distance_m / 0.3048);
        r.lat_deg = p.lat_deg;
        r.lon_deg = p.lon_deg;
    }
    taxi(records, 180);
    const std::vector<testsupport::ObjectHistory> histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    const auto& p = histories.front().points;
    double turned_deg = 0.0;
    double creepSpeed_kt = 0.0;
    double creepSpeedAt_s = 0.0;
    double off_m = 0.0;
    for (std::size_t i = 50; i < p.size(); i += 50) {
        turned_deg += std::fabs(std::remainder(p[i].heading_rad - p[i - 50].heading_rad, core::kTwoPi)) / core::kRadiansPerDegree;
        const double s = static_cast<double>(p[i].time_us) / 1e6 - kFeedDelay_s;  // the feed's time shown
        const double kt = core::gf_distanceNm({p[i - 50].lat_deg, p[i - 50].lon_deg}, {p[i].lat_deg, p[i].lon_deg}) /
                          (static_cast<double>(p[i].time_us - p[i - 50].time_us) / 3.6e9);
        if (s > c.creepFrom_s && s < c.creepTo_s && kt > creepSpeed_kt) {
            creepSpeed_kt = kt;
            creepSpeedAt_s = s;
        }
        off_m = std::max(off_m, lf_metresOffTheRecords(records, p[i].lat_deg, p[i].lon_deg));
    }
    const std::string text = "turned " + std::to_string(turned_deg) + "°, creeping at up to " +
                             std::to_string(creepSpeed_kt) + " kt (" + std::to_string(creepSpeedAt_s) + " s), " +
                             std::to_string(off_m) + " m off the records";
    std::printf("  %s\n", text.c_str());
    EXPECT_LE(turned_deg, 180.0 + 120.0) << text;
    EXPECT_LE(creepSpeed_kt, 6.5) << text;
    EXPECT_LE(off_m, c.offAtMost_m) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Taxis, CreepingTurnRounds,
    ::testing::Values(
        CreepingTurnRound{"RoundOnACurve",
                          {{30, 97, 97, 15, 15}, {8, 97, 97, 15, 3}, {40, 97, 97, 3, 2}, {15, 97, 277, 2, 3},
                           {40, 277, 277, 3, 4}, {8, 277, 277, 4, 15}, {20, 277, 277, 15, 15}, {6, 277, 277, 15, 0},
                           {20, 277, 277, 0, 0}},
                          45.0, 128.0, 25.0},
        CreepingTurnRound{"ReversingOnTheSpot",
                          {{30, 97, 97, 15, 15}, {8, 97, 97, 15, 3}, {20, 97, 97, 3, 2}, {4, 97, 97, 2, 0},
                           {0.5, 97, 277, 0, 0}, {20, 277, 277, 2, 4}, {8, 277, 277, 4, 15}, {20, 277, 277, 15, 15},
                           {6, 277, 277, 15, 0}, {20, 277, 277, 0, 0}},
                          45.0, 80.0, 34.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A taxi at 12 kt on 90° whose records stop and come back after an outage heading 270° at 12 kt,
// behind its last record: it turned round in the silence. It turns round once, at a taxi's pace
// and radius, near its records' way, and follows them: it never circles. The demo's CLH419 (a
// CRJ9, 32 s without records, back 160 m behind its last one: it turned round some 18 m on) was
// driven round the loop about a reversal on the spot (60° right, 300° left, 60° right): 410° of
// heading within 30 s, up to 62 m past its last record and 25 m off its track.
// After 46 s without records the taxi holds some 3 m past its last one; records back inside the
// 15 m that tell a turn round from records reversing on the spot (10 or 5 m behind its hold, 3 m
// ahead of it, or back before it held) were driven round that loop: 420-494° of heading, and the
// track rule broken. Back beside its hold (4 m to a side) it turns round toward them.
struct ReversedBehind {
    const char* name;
    double turnsRoundAt_s;  // the records go on at 90° so long, then back
    double outageFrom_s;    // the records strictly between are never served
    double outageTo_s;
    double besideAfter_m = 0.0;  // the records after the outage this far to the right of the way out
    int runFor_s = 110;          // long enough for the records after the outage to be shown
};

void PrintTo(const ReversedBehind& c, std::ostream* out) { *out << c.name; }

class RecordsComeBackReversed : public GroundAsAnAirliner, public ::testing::WithParamInterface<ReversedBehind> {};

TEST_P(RecordsComeBackReversed, TurnsRoundOnceNearItsWayAndFollowsThem) {
    const ReversedBehind& c = GetParam();
    ScriptedFlight flight;
    flight.start = lf_taxiStart(0x484a20, "KLM1720", 90.0, 12.0);
    flight.recordEvery_s = 2.0;
    flight.stretches = {{c.turnsRoundAt_s, 90.0, 90.0, 12.0, 12.0}, {60.0, 270.0, 270.0, 12.0, 12.0}};
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    std::vector<feed::LiveTrafficRecord> records = lf_without(flight.records(), c.outageFrom_s, c.outageTo_s);
    for (feed::LiveTrafficRecord& r : records) {
        if (r.recordTime_s < kStart_s + c.outageTo_s - 1e-6) continue;
        const core::Position p = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, core::kPi, c.besideAfter_m / 0.3048);
        r.lat_deg = p.lat_deg;
        r.lon_deg = p.lon_deg;
    }
    runTracks({records}, c.runFor_s);
    takeAllOut();
    const std::vector<testsupport::ObjectHistory> histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_EQ(summary(checker.check(histories)), "");
    const auto& p = histories.front().points;
    double turned_deg = 0.0;  // either way summed: 180° round, and the turns back onto the way
    for (std::size_t i = 1; i < p.size(); ++i)
        turned_deg += std::fabs(std::remainder(p[i].heading_rad - p[i - 1].heading_rad, 2.0 * core::kPi)) / core::kRadiansPerDegree;
    std::printf("  turned %.0f° of heading\n", turned_deg);
    EXPECT_LT(turned_deg, 300.0);
}

INSTANTIATE_TEST_SUITE_P(Taxis, RecordsComeBackReversed,
                         ::testing::Values(ReversedBehind{"TurnedRoundJustPastItsLastRecord", 41.5, 40.0, 72.0},
                                           ReversedBehind{"BackAboutItsLastRecord", 56.0, 40.0, 72.0},
                                           ReversedBehind{"BackAfterALongerSilence", 44.0, 40.0, 86.0},
                                           ReversedBehind{"BackAfterAShorterSilence", 41.0, 40.0, 60.0},
                                           ReversedBehind{"BackTenMetresBehindItsHold", 63.9, 40.0, 86.0, 0.0, 150},
                                           ReversedBehind{"BackTenMetresBehindItsHoldAndBesideIt", 63.9, 40.0, 86.0, 4.0, 150},
                                           ReversedBehind{"BackFiveMetresBehindItsHold", 64.3, 40.0, 86.0, 0.0, 150},
                                           ReversedBehind{"BackFiveMetresBehindItsHoldAndBesideIt", 64.3, 40.0, 86.0, -4.0, 150},
                                           ReversedBehind{"BackAtItsHold", 64.7, 40.0, 86.0, 0.0, 150},
                                           ReversedBehind{"BackBesideItsHoldToTheRight", 64.7, 40.0, 86.0, 4.0, 150},
                                           ReversedBehind{"BackBesideItsHoldToTheLeft", 64.7, 40.0, 86.0, -4.0, 150},
                                           ReversedBehind{"BackThreeMetresAheadOfItsHold", 65.0, 40.0, 86.0, 0.0, 150},
                                           ReversedBehind{"BackAheadOfItsHoldAndBesideIt", 65.0, 40.0, 86.0, 4.0, 150},
                                           ReversedBehind{"BackBehindItBeforeItHeld", 57.0, 40.0, 72.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Landed and braking, an airliner never speeds up again until it is down to a taxi: lagging its
// target by 11 m on a fast runway exit, the vehicle caught up by going from 48 to 53 kt in the
// turn off the runway (a real arrival's from 79 to 85 kt).
class LandingRoll : public ProfileScenario {};

TEST_F(LandingRoll, NeverSpeedsUpAgainAboveATaxi) {
    const auto& profiles = gf_motionProfiles();
    const auto exit = std::find_if(profiles.begin(), profiles.end(), [](const MotionProfile& p) { return p.name == "FastRunwayExit"; });
    ASSERT_NE(exit, profiles.end());
    const ProfileRun run = runProfile(*exit);
    ASSERT_EQ(run.histories.size(), 1U);
    const auto& p = run.histories.front().points;
    double slowest_kt = 1e9;
    double regained_kt = 0.0;
    bool rolling = false;
    for (std::size_t i = 50; i < p.size(); ++i) {
        const double kt = core::gf_distanceNm({p[i - 50].lat_deg, p[i - 50].lon_deg}, {p[i].lat_deg, p[i].lon_deg}) /
                          (static_cast<double>(p[i].time_us - p[i - 50].time_us) / 3.6e9);
        rolling = rolling || p[i].alt_ft < exit->groundElevation_ft(p[i].lat_deg, p[i].lon_deg) + 15.0;
        if (!rolling) continue;
        if (kt < 40.0) break;
        slowest_kt = std::min(slowest_kt, kt);
        regained_kt = std::max(regained_kt, kt - slowest_kt);
    }
    EXPECT_LT(slowest_kt, 50.0);
    EXPECT_LE(regained_kt, 1.0);
}

// A taxi whose records come back after an outage on another way, well off its nose, with no
// corner ahead that the taxi can have turned at (the way round through where the ways meet is
// longer than the records' pace covers in the gap), at 30 kt on both sides. It turns toward the
// record at a taxi's turn and closes on the way to it, as the checker's track across a gap on
// the ground has it (the straight way between the records):
// - the demo's KLM1366 on 283°, silent 32 s, back 417 m away on 38.6°: its record at 30 kt was
//   taken for a take-off roll, the motion swung round on a curve through the two ways' meeting
//   185 m on at the silence's 15 kt, and the aircraft ran 25-100 m off its records' way for 35 s;
// - the same just turned off its landing roll onto 283°, silent 20 s, back 258 m north on 38.6°
//   (its records went 283° -> 328° -> 001° -> 038.6° through corners in the gap), the service's
//   answer with that record coming only as the aircraft reached its last one (the demo replayed
//   with the service gone at 50 s or 60 s for 30 s): come at 29 kt, it turned 30 m wide of the
//   way between the records, closed on it with its nose swung on to 43° and swung back on
//   331-348° across it, 25.1 m off its records' track; that answer coming 14 s after it passed
//   its last record, held past it, it turned from the hold as wide.
struct BackOnAnotherWay {
    const char* name;
    double lastRecord_s;  // the last record before the silence, on 283° at 30 kt from the start
    double backAfter_s;   // the first after it, on 38.62° at 30 kt
    double backNorth_m;   // where that one lies from the last before it
    double backEast_m;
    double backHandedLate_s = 0.0;  // the service's answers since the last come this late (an outage)
};
void PrintTo(const BackOnAnotherWay& c, std::ostream* os) { *os << c.name; }

class RecordsComeBackOnAnotherWay : public GroundAsAnAirliner, public ::testing::WithParamInterface<BackOnAnotherWay> {};

TEST_P(RecordsComeBackOnAnotherWay, TurnsTowardThemAtATaxisTurnAndClosesOnTheirWay) {
    const BackOnAnotherWay& c = GetParam();
    ScriptedFlight before;
    before.start = lf_taxiStart(0x484a21, "KLM1721", 283.0, 30.0);
    before.recordEvery_s = 2.0;
    before.stretches = {{c.lastRecord_s + 1.0, 283.0, 283.0, 30.0, 30.0}};
    std::vector<feed::LiveTrafficRecord> records = before.records();
    const feed::LiveTrafficRecord last = records.back();
    ASSERT_NEAR(last.recordTime_s, kStart_s + c.lastRecord_s, 1e-6);
    const core::Position back =
        core::gf_destinationPoint({last.lat_deg, last.lon_deg}, std::atan2(c.backEast_m, c.backNorth_m),
                                  std::hypot(c.backEast_m, c.backNorth_m) / core::kMetresPerNm * core::kFeetPerNm);
    ScriptedFlight after;
    after.start = lf_taxiStart(0x484a21, "KLM1721", 38.62, 30.0);
    after.start.lat_deg = back.lat_deg;
    after.start.lon_deg = back.lon_deg;
    after.startAfter_s = c.backAfter_s;
    after.recordEvery_s = 2.0;
    after.stretches = {{60.0, 38.62, 38.62, 30.0, 30.0}};
    for (const feed::LiveTrafficRecord& r : after.records()) records.push_back(r);
    handLate_ticks = [&c, every_s = handEvery_s](int batch) {
        const double hand_s = batch * every_s;
        return hand_s > c.lastRecord_s && hand_s < c.backAfter_s + c.backHandedLate_s
                   ? static_cast<int>(std::lround((c.backAfter_s + c.backHandedLate_s - hand_s) * 100.0))
                   : 0;
    };
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    runTracks({records}, static_cast<int>(c.backAfter_s) + 78);
    takeAllOut();
    std::vector<testsupport::Violation> found = checker.check(testsupport::gf_objectHistories(*link.sim));
    // Late on its records after the gap, it catches up as a taxi does: that is the position
    // rule's, as in any outage.
    std::erase_if(found, [](const testsupport::Violation& v) { return v.rule != "track"; });
    EXPECT_EQ(summary(found), "");
}

INSTANTIATE_TEST_SUITE_P(Gaps, RecordsComeBackOnAnotherWay,
                         ::testing::Values(BackOnAnotherWay{"FarOffAfterThirtyTwoSeconds", 40.0, 72.0, 402.8, 108.6},
                                           BackOnAnotherWay{"NorthAfterTwentySecondsJustOffTheRunway", 22.0, 42.0, 257.6, -7.4, 10.0},
                                           BackOnAnotherWay{"NorthAfterTwentySecondsHeldPastItsLastRecord", 22.0, 42.0, 257.6, -7.4, 24.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest
