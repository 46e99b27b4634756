// Live aircraft in the simulated simulator, each checked by the trajectory checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

TEST_F(MotionScenario, OverflightTurnsAndStaysOnItsTrack) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484001, .callsign = "KLM1001", .lat_deg = 49.95, .lon_deg = 8.35, .alt_ft = 12000.0,
                    .speed_kt = 300.0, .track_deg = 60.0};
    flight.stretches = {{60, 60, 60, 300, 300, 0, true},
                        {30, 60, 150, 300, 300, 0, true},
                        {60, 150, 150, 300, 280, -1500, true}};
    run({flight}, 160);
    const traffic::SimAircraft* aircraft = live("KLM1001");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAirborne);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
    // Every update carries the tick it was computed for, one tick per frame here.
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    const auto& points = histories[0].points;
    ASSERT_GT(points.size(), 1000u);
    std::size_t unstamped = 0;
    for (std::size_t i = 2; i < points.size(); ++i)
        if (points[i].tick != points[i - 1].tick + 1) ++unstamped;
    EXPECT_EQ(unstamped, 0u);
    EXPECT_GE(points[1].tick, 0);
}

// Level cruise with a right and a left turn, then a climb and a descent: banked to the side of
// each turn, level between them, the pitch steady on each steady stretch, the airspeed sent.
TEST_F(MotionScenario, CruiseTurnsBothWaysClimbsAndDescends) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484006, .callsign = "KLM1006", .lat_deg = 49.9, .lon_deg = 8.3, .alt_ft = 9000.0,
                    .speed_kt = 260.0, .track_deg = 90.0};
    flight.stretches = {{40, 90, 90, 260, 260, 0, true},     {40, 90, 180, 260, 260, 0, true},
                        {30, 180, 180, 260, 260, 0, true},   {40, 180, 90, 260, 260, 0, true},
                        {40, 90, 90, 260, 260, 1800, true},  {50, 90, 90, 260, 260, -1500, true}};
    double rightTurnBank = 0.0;
    double leftTurnBank = 0.0;
    double lowestAirspeed = 1e9;
    observe = [&](int tick) {
        const traffic::SimAircraft* a = live("KLM1006");
        if (a == nullptr || a->state != traffic::StateInSim) return;
        // With the feed's 30 s delay the right turn flies from 70 s to 110 s, the left from 140 s to 180 s.
        if (tick >= 8500 && tick < 10500) rightTurnBank = std::min(rightTurnBank, a->bank_rad);
        if (tick >= 15500 && tick < 17500) leftTurnBank = std::max(leftTurnBank, a->bank_rad);
        lowestAirspeed = std::min(lowestAirspeed, a->airspeedToSend_kt);
    };
    run({flight}, 265);
    const traffic::SimAircraft* aircraft = live("KLM1006");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    EXPECT_LT(rightTurnBank, -10.0 * core::kRadiansPerDegree);
    EXPECT_GT(leftTurnBank, 10.0 * core::kRadiansPerDegree);
    EXPECT_GT(lowestAirspeed, 200.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The feed falls silent for 45 s in cruise (the track is prolonged meanwhile), and the
// records come back noisy: repeated, out of order, with ±10 m of jitter and one speed spike.
TEST_F(MotionScenario, CruiseSurvivesAFeedGapAndNoisyRecords) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484005, .callsign = "KLM1005", .lat_deg = 49.95, .lon_deg = 8.35, .alt_ft = 11000.0,
                    .speed_kt = 280.0, .track_deg = 45.0};
    flight.stretches = {{200, 45, 45, 280, 280, 0, true}};
    std::vector<feed::LiveTrafficRecord> records = flight.records();
    std::vector<feed::LiveTrafficRecord> noisy;
    for (std::size_t i = 0; i < records.size(); ++i) {
        feed::LiveTrafficRecord r = records[i];
        const double t = r.recordTime_s - records.front().recordTime_s;
        if (t >= 60.0 && t < 105.0) continue;  // the gap
        if (t >= 105.0) {
            const core::Position jittered = core::gf_destinationPoint(
                core::Position{r.lat_deg, r.lon_deg}, static_cast<double>(i * 97 % 360) * core::kRadiansPerDegree, (i % 2 == 0 ? 10.0 : 6.0) / 0.3048);
            r.lat_deg = jittered.lat_deg;
            r.lon_deg = jittered.lon_deg;
            if (i % 7 == 0) r.groundSpeed_kt *= 10.0;  // a spike the redundancy test drops
        }
        noisy.push_back(r);
        if (t >= 105.0 && i % 5 == 0) noisy.push_back(r);  // repeated
        if (t >= 105.0 && i % 6 == 0 && i > 0) noisy.push_back(records[i - 1]);  // late
    }
    runTracks({noisy}, 225);
    const traffic::SimAircraft* aircraft = live("KLM1005");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    checker.setReportedTrack("KLM1005", [&] {
        std::vector<testsupport::ReportedPoint> track;
        for (const auto& r : records) track.push_back({r.lat_deg, r.lon_deg, r.groundSpeed_kt, r.airborne});
        return track;
    }());
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A 3° approach at 140 kt from 1500 ft, the landing roll, two turns on the taxiways and a stop
// at a stand; the stand lies where the feed's aircraft stops.
TEST_F(MotionScenario, ArrivalLandsTaxisAndParks) {
    ScriptedFlight flight;
    const core::Position start = core::gf_destinationPoint({kFieldLat, kFieldLon}, 270.0 * core::kRadiansPerDegree,
                                                           1500.0 / std::tan(3.0 * core::kRadiansPerDegree));
    flight.start = {.hexId = 0x484002, .callsign = "KLM1002", .lat_deg = start.lat_deg, .lon_deg = start.lon_deg,
                    .alt_ft = kFieldElevation_ft + 1500.0, .speed_kt = 140.0, .track_deg = 90.0,
                    .origin = "EGLL", .destination = "EDXX"};
    const double sink_fpm = -140.0 * core::kFeetPerNm / 60.0 * std::tan(3.0 * core::kRadiansPerDegree);
    flight.stretches = {{1500.0 / -sink_fpm * 60.0, 90, 90, 140, 140, sink_fpm, true},
                        {35, 90, 90, 130, 20, 0, false},
                        {10, 90, 180, 20, 15, 0, false},
                        {40, 180, 180, 15, 15, 0, false},
                        {10, 180, 270, 15, 15, 0, false},
                        {30, 270, 270, 15, 15, 0, false},
                        {10, 270, 270, 15, 3, 0, false},
                        {60, 270, 270, 0, 0, 0, false}};
    const auto records = flight.records();
    const auto& stop = records.back();
    openParkAirport({airports::Stand("A1", {}, stop.lat_deg, stop.lon_deg - 0.00005, 270.0 * core::kRadiansPerDegree,
                                     30.0, false, false, false)});
    run({flight}, 420);
    const traffic::SimAircraft* aircraft = live("KLM1002");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
    EXPECT_EQ(aircraft->standId, 1U);
    EXPECT_NEAR(core::gf_distanceNm(aircraft->position(), {airports::g_stands[0].latitude, airports::g_stands[0].longitude}) *
                    core::kMetresPerNm, 0.0, 2.0);
    EXPECT_NEAR(aircraft->heading_rad * core::kDegreesPerRadian, 270.0, 5.0);
    EXPECT_NE(logText().find("KLM1002  landed"), std::string::npos);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// Seen first at its stand; pushed back, tail to the west; taxis east, turns north onto the
// runway, rolls and climbs away.
TEST_F(MotionScenario, DepartureIsPushedBackTaxisAndTakesOff) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484003, .callsign = "KLM1003", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                    .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = 0.0, .airborne = false,
                    .origin = "EDXX", .destination = "EGLL"};
    flight.stretches = {{60, 0, 0, 0, 0, 0, false},
                        {50, 180, 180, 3, 3, 0, false},
                        {20, 180, 270, 3, 3, 0, false},
                        {40, 90, 90, 0, 0, 0, false},
                        {60, 90, 90, 15, 15, 0, false},
                        {10, 90, 0, 15, 15, 0, false},
                        {40, 0, 0, 15, 150, 0, false},
                        {60, 0, 0, 160, 160, 2000, true}};
    openParkAirport({airports::Stand("B7", {}, kFieldLat, kFieldLon, 0.0, 30.0, false, false, false)});
    std::vector<std::uint32_t> phases;
    observe = [&](int) {
        if (const traffic::SimAircraft* a = live("KLM1003"); a && (phases.empty() || phases.back() != a->phase))
            phases.push_back(a->phase);
    };
    run({flight}, 365);
    const traffic::SimAircraft* aircraft = live("KLM1003");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->state, traffic::StateInSim);
    using namespace traffic;
    const std::vector<std::uint32_t> expected{PhaseNew, PhaseAtStand, PhasePushBack, PhasePushedBack, PhaseTaxi,
                                              PhaseTakeOff, PhaseAirborne};
    EXPECT_EQ(phases, expected);
    EXPECT_NE(logText().find("B7      : KLM1003  push back"), std::string::npos);
    EXPECT_NE(logText().find("KLM1003  took-off"), std::string::npos);
    EXPECT_FALSE(airports::g_stands[0].occupied);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A taxi in that stops a few metres beside, short of, beyond or askew to where the simulator's
// stand lies (the real stand and the scenery's are seldom quite the same): what the simulator
// last shows is the aircraft on the stand's heading, brought there as an airliner taxis, not slid
// nor turned where it stands, and on the stand's centre where the way in leaves the room to line
// up (the stand is known once the records stop, some 10 m before it: 6 m sideways on 10 m is no
// airliner's turn; it stops beside the centre, along the stand). In the demo the arrivals stood
// 3-8 m off their stands' centres and 2-4 degrees askew; where the stand lay 8 m beyond the
// records' stop, the arrival stood 22 m short of it, and never took it.
struct StandOffset {
    const char* name;
    double east_m;  // the stand, from where the records stop
    double north_m;
    double heading_deg;
    double endsWithin_m;  // of the stand's centre
    bool brakesLate = false;  // taxis in at 12 kt and stops within 3 s
    // As the demo's stand-in serves its arrivals, a record every 2 s: 30 kt to a corner 75 m
    // behind the stand, at once 10 kt round it, 5 kt for the last 22 m.
    bool cornersAt30kt = false;
};

class StandArrival : public MotionScenario, public ::testing::WithParamInterface<StandOffset> {
protected:
    // How far the aircraft moved after it first stood for a second near its stand (within 10 m).
    static double metresMovedAfterItStood(const std::vector<testsupport::TrajectoryPoint>& points, const core::Position& stand) {
        auto metres = [](const testsupport::TrajectoryPoint& a, const testsupport::TrajectoryPoint& b) {
            return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) * core::kMetresPerNm;
        };
        for (std::size_t i = 0; i + 100 < points.size(); ++i) {
            if (core::gf_distanceNm({points[i].lat_deg, points[i].lon_deg}, stand) * core::kMetresPerNm > 10.0) continue;
            if (metres(points[i], points[i + 100]) > 0.01) continue;
            double moved_m = 0.0;
            for (std::size_t j = i + 1; j < points.size(); ++j) moved_m += metres(points[j - 1], points[j]);
            return moved_m;
        }
        return 0.0;
    }
};

TEST_P(StandArrival, EndsOnTheStandsCentreAndHeading) {
    const StandOffset& c = GetParam();
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484007, .callsign = "KLM1007", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                    .alt_ft = kFieldElevation_ft, .speed_kt = 15.0, .track_deg = 90.0, .airborne = false,
                    .origin = "EGLL", .destination = "EDXX"};
    // Along a taxilane, then a turn into the stand that ends some 25 m before the stop.
    flight.stretches = {{30, 90, 90, 15, 15, 0, false},
                        {12, 90, 0, 12, 8, 0, false},
                        {6, 0, 0, 8, 4, 0, false},
                        {6, 0, 0, 4, 0, 0, false},
                        {60, 0, 0, 0, 0, 0, false}};
    if (c.cornersAt30kt) {
        flight.recordEvery_s = 2.0;
        flight.stretches = {{24, 90, 90, 30, 30, 0, false},
                            {0.2, 90, 0, 30, 10, 0, false},
                            {10.4, 0, 0, 10, 10, 0, false},
                            {8.6, 0, 0, 5, 5, 0, false},
                            {60, 0, 0, 0, 0, 0, false}};
    }
    if (c.brakesLate)
        flight.stretches = {{30, 90, 90, 15, 15, 0, false},
                            {12, 90, 0, 12, 12, 0, false},
                            {4, 0, 0, 12, 12, 0, false},
                            {3, 0, 0, 12, 0, 0, false},
                            {60, 0, 0, 0, 0, 0, false}};
    const auto records = flight.records();
    const core::Position stop{records.back().lat_deg, records.back().lon_deg};
    constexpr double kFeetPerMetre = core::kFeetPerNm / core::kMetresPerNm;
    const core::Position stand = core::gf_destinationPoint(
        core::gf_destinationPoint(stop, core::kPi / 2.0, c.east_m * kFeetPerMetre), 0.0, c.north_m * kFeetPerMetre);
    openParkAirport({airports::Stand("A1", {}, stand.lat_deg, stand.lon_deg, c.heading_deg * core::kRadiansPerDegree, 30.0,
                                     false, false, false)});
    run({flight}, 150);
    const traffic::SimAircraft* aircraft = live("KLM1007");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    const testsupport::TrajectoryPoint& shown = histories[0].points.back();
    EXPECT_LT(core::gf_distanceNm({shown.lat_deg, shown.lon_deg}, stand) * core::kMetresPerNm, c.endsWithin_m);
    EXPECT_NEAR(core::gf_angleDifference(shown.heading_rad, c.heading_deg * core::kRadiansPerDegree) * core::kDegreesPerRadian,
                0.0, 1.0);
    EXPECT_LT(metresMovedAfterItStood(histories[0].points, stand), 0.6) << "it drives on from where it stood";
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

INSTANTIATE_TEST_SUITE_P(Offsets, StandArrival,
                         ::testing::Values(StandOffset{"WhereTheRecordsStop", 0.0, 0.0, 0.0, 1.0},
                                           StandOffset{"AskewByEight", 0.0, 0.0, 8.0, 1.0},
                                           StandOffset{"EightMetresAhead", 0.0, 8.0, 0.0, 1.0},
                                           StandOffset{"EightMetresAheadAndTwoBeside", 2.0, 8.0, 0.0, 1.0},
                                           StandOffset{"TwoMetresBeside", 2.0, 0.0, 0.0, 2.0},
                                           StandOffset{"ThreeMetresShortAndTwoBeside", 2.0, -3.0, 0.0, 2.0},
                                           StandOffset{"SixMetresBeside", 6.0, 0.0, 0.0, 6.0},
                                           StandOffset{"FourMetresBesideAndAskew", -4.0, 3.0, 15.0, 5.5},
                                           StandOffset{"BrakingLateWhereTheRecordsStop", 0.0, 0.0, 0.0, 1.0, true},
                                           StandOffset{"BrakingLateTwoMetresBeside", 2.0, 0.0, 0.0, 2.0, true},
                                           StandOffset{"CorneringAt30ktIntoItsWay", 0.0, 0.0, 0.0, 1.0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Towed from one stand to another at 5 kt: pulled out forward, around a corner, and parked.
TEST_F(MotionScenario, TowedAircraftParksAtAnotherStand) {
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484004, .callsign = "KLM1004", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                    .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = 0.0, .airborne = false,
                    .origin = "", .destination = ""};
    flight.stretches = {{60, 0, 0, 0, 0, 0, false},
                        {20, 0, 0, 5, 5, 0, false},
                        {15, 0, 90, 5, 5, 0, false},
                        {50, 90, 90, 5, 5, 0, false},
                        {10, 90, 90, 5, 1, 0, false},
                        {60, 90, 90, 0, 0, 0, false}};
    const auto records = flight.records();
    const auto& stop = records.back();
    openParkAirport({airports::Stand("A1", {}, kFieldLat, kFieldLon, 0.0, 30.0, false, false, false),
                     airports::Stand("C3", {}, stop.lat_deg, stop.lon_deg + 0.00005, 90.0 * core::kRadiansPerDegree,
                                     30.0, false, false, false)});
    std::vector<std::uint32_t> phases;
    observe = [&](int) {
        if (const traffic::SimAircraft* a = live("KLM1004"); a && (phases.empty() || phases.back() != a->phase))
            phases.push_back(a->phase);
    };
    run({flight}, 250);
    const traffic::SimAircraft* aircraft = live("KLM1004");
    ASSERT_NE(aircraft, nullptr);
    using namespace traffic;
    const std::vector<std::uint32_t> expected{PhaseNew, PhaseAtStand, PhaseTaxi, PhaseToStand, PhaseAtStand};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(aircraft->standId, 2U);
    EXPECT_FALSE(airports::g_stands[0].occupied);
    EXPECT_NE(logText().find("A1      : KLM1004  pull out"), std::string::npos);
    EXPECT_NE(logText().find("towed aircraft KLM1004 parks"), std::string::npos);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

constexpr double kCreationsStart_s = 1.7e9;

// What the simulator shows of a live aircraft from the frame it appears: it moves as its records
// do from its creation pose on, and one removed for a jump of the feed is created again as its
// records then are. The positions the simulated simulator received, the creation pose included.

// How the simulator showed an object over a stretch of seconds after its creation: its speed
// and vertical speed from the positions, the creation pose included.
struct ShownMotion {
    double speed_kt = 0.0;
    double verticalSpeed_fpm = 0.0;
};

const testsupport::TrajectoryPoint& lf_shownAt(const testsupport::ObjectHistory& history, double since_s) {
    const std::int64_t at_us = history.points.front().time_us + static_cast<std::int64_t>(std::lround(since_s * 1e6));
    const testsupport::TrajectoryPoint* shown = &history.points.front();
    for (const testsupport::TrajectoryPoint& p : history.points) {
        if (p.time_us > at_us) break;
        shown = &p;
    }
    return *shown;
}

ShownMotion lf_shownBetween(const testsupport::ObjectHistory& history, double from_s, double to_s) {
    const testsupport::TrajectoryPoint& a = lf_shownAt(history, from_s);
    const testsupport::TrajectoryPoint& b = lf_shownAt(history, to_s);
    const double seconds = std::max(static_cast<double>(b.time_us - a.time_us) * 1e-6, 1e-3);
    const double moved_m = core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) * core::kMetresPerNm;
    return {moved_m / seconds * 3600.0 / core::kMetresPerNm, (b.alt_ft - a.alt_ft) / seconds * 60.0};
}

// One flight first seen moving: on a taxiway, on its take-off roll, climbing out.
struct SeenMoving {
    const char* name;
    std::vector<Stretch> stretches;
    double alt_ft;       // above the field, in the air
    double speed_kt;     // the records' speed where it appears
    double climb_fpm;    // the records' vertical rate there
};

class CreationMotion : public MotionScenario, public ::testing::WithParamInterface<SeenMoving> {};

// The records every 2 s as the service sends them. From its creation frame the aircraft moves
// at its records' speed, and climbs at their rate: in each quarter of a second of its first two
// within a fifth of them. It stood still 2 s where it appeared (the light event's wait), then
// was at full speed within a frame: a taxi from 0 to 30 kt, a take-off roll to 145 kt, a
// climb-out from level to 2,463 ft/min.
TEST_P(CreationMotion, MovesAsItsRecordsDoFromTheFrameItAppears) {
    const SeenMoving& c = GetParam();
    ScriptedFlight flight;
    flight.start = {.hexId = 0x484160, .callsign = "KLM1607", .time_s = kCreationsStart_s, .lat_deg = kFieldLat,
                    .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft + c.alt_ft, .speed_kt = c.speed_kt,
                    .track_deg = 240.0, .airborne = c.alt_ft > 0.0};
    flight.recordEvery_s = 2.0;
    flight.stretches = c.stretches;
    handEvery_s = 2.0;
    run({flight}, kFeedDelay_s + 8);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    for (double from_s = 0.0; from_s < 2.0; from_s += 0.25) {
        const ShownMotion shown = lf_shownBetween(histories[0], from_s, from_s + 0.25);
        EXPECT_NEAR(shown.speed_kt, c.speed_kt, 0.2 * c.speed_kt) << c.name << " from " << from_s << " s";
        EXPECT_NEAR(shown.verticalSpeed_fpm, c.climb_fpm, 0.2 * c.climb_fpm + 100.0) << c.name << " from " << from_s << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FirstSeen, CreationMotion,
    ::testing::Values(SeenMoving{"Taxi", {{60, 240, 240, 30, 30, 0, false}}, 0.0, 30.0, 0.0},
                      SeenMoving{"TakeOffRoll", {{12, 240, 240, 100, 140, 0, false}}, 0.0, 100.0, 0.0},
                      SeenMoving{"ClimbOut", {{60, 240, 240, 160, 170, 2500, true}}, 1500.0, 160.0, 2500.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A taxi at 15 kt whose feed jumps 600 m on along the ground just as the service goes silent;
// when its records come back the aircraft is climbing out at 2,500 ft/min. It leaves the
// simulator at the jump and is created again in the air, as its records then are, and climbs on
// with them from its first frame. Created again with the old object's ground state, a departure
// appeared climbing 165 ft above the runway, stood 2 s, was then put on the runway in one frame
// (-37,953 ft/min), rolled from 1.5 to 159.5 kt within a second and lifted off again.
TEST_F(MotionScenario, AnAircraftCreatedAgainAfterAJumpIsCreatedAsItsRecordsAreThen) {
    // The records after the outage, from the taxi's start: they come after the jump (its sample
    // due 68 s after the first), and before the aircraft is created again (70 s).
    constexpr double kBackAfter_s = 69.0;
    ScriptedFlight taxi;
    taxi.start = {.hexId = 0x484706, .callsign = "KLM706", .time_s = kCreationsStart_s, .lat_deg = kFieldLat,
                  .lon_deg = kFieldLon, .alt_ft = kFieldElevation_ft, .speed_kt = 15.0, .track_deg = 90.0,
                  .airborne = false};
    taxi.recordEvery_s = 2.0;
    taxi.stretches = {{40, 90, 90, 15, 15, 0, false}};
    std::vector<feed::LiveTrafficRecord> records = taxi.records();
    // The feed's last record before the outage has it 600 m on, at a taxi's speed.
    RecordSpec jumped = {.hexId = 0x484706, .callsign = "KLM706", .time_s = records.back().recordTime_s + 2.0,
                         .lat_deg = records.back().lat_deg, .lon_deg = records.back().lon_deg, .alt_ft = 0.0,
                         .speed_kt = 25.0, .track_deg = 90.0, .airborne = false};
    const core::Position aside = core::gf_destinationPoint({jumped.lat_deg, jumped.lon_deg}, core::kPi / 2.0,
                                                           600.0 / core::kMetresPerNm * core::kFeetPerNm);
    jumped.lat_deg = aside.lat_deg;
    jumped.lon_deg = aside.lon_deg;
    records.push_back(gf_record(jumped));
    ScriptedFlight climb;
    const core::Position on = core::gf_destinationPoint(aside, core::kPi / 2.0, 2500.0 / core::kMetresPerNm * core::kFeetPerNm);
    climb.start = {.hexId = 0x484706, .callsign = "KLM706", .time_s = kCreationsStart_s + kBackAfter_s,
                   .lat_deg = on.lat_deg, .lon_deg = on.lon_deg, .alt_ft = kFieldElevation_ft + 165.0,
                   .speed_kt = 160.0, .track_deg = 90.0, .airborne = true};
    climb.recordEvery_s = 2.0;
    climb.stretches = {{40, 90, 90, 160, 170, 2500, true}};
    for (const feed::LiveTrafficRecord& r : climb.records()) records.push_back(r);
    handEvery_s = 1.0;
    runTracks({records}, static_cast<int>(kBackAfter_s) + kFeedDelay_s + 15);
    EXPECT_NE(logText().find("KLM706   jumped"), std::string::npos);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 2u);
    const testsupport::ObjectHistory& again = histories[1];
    // Created in the air, where its records climb, and never back on the runway.
    EXPECT_GT(again.points.front().alt_ft - kFieldElevation_ft, 100.0);
    double lowest_ft = 1e9;
    for (const testsupport::TrajectoryPoint& p : again.points) lowest_ft = std::min(lowest_ft, p.alt_ft - kFieldElevation_ft);
    EXPECT_GT(lowest_ft, 100.0) << "put back on the runway";
    // Climbing on at its records' speed from its first frame.
    for (double from_s = 0.0; from_s < 2.0; from_s += 0.5) {
        const ShownMotion shown = lf_shownBetween(again, from_s, from_s + 0.5);
        EXPECT_GT(shown.speed_kt, 130.0) << from_s;
        EXPECT_GT(shown.verticalSpeed_fpm, 1000.0) << from_s;
    }
}

}  // namespace
}  // namespace traffictest
