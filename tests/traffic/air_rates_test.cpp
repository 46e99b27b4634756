// Rates in the air as a pilot watching an airliner reads them from the positions the simulator
// was sent, frame by frame: its pitch, its bank and its speed change at an airliner's rates, a
// single record its neighbours contradict moves nothing, past its last record it flies on as
// it was flying, and its touchdown hands the air motion to the landing roll without a hitch.
// Each flight is written from how airliners fly, its records every 2 s with the feed's delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "air_measures.h"
#include "motion_scenario.h"

namespace traffictest {
namespace {

constexpr double kDeg = core::kRadiansPerDegree;
// An airliner's rates, with the margin of a reading over half a second of frames.
constexpr double kRotationPitchRate_degps = 3.1;  // rotating: 2-3°/s
constexpr double kAirPitchRate_degps = 1.6;       // in flight more slowly still
constexpr double kRollRate_degps = 5.0;           // rolling into a turn: 3-5°/s
constexpr double kAirSpeedChange_kt = 4.0;        // within a second: it gains or loses 1-3 kt/s
// Measured from a few seconds after the creation: what the simulator shows before the first
// records are flown belongs to the creation.
constexpr double kAfterCreation_s = 5.0;

struct AirRun {
    testsupport::ObjectHistory history;
    AirMeasures measures;
    double lastRecordDue_s = 0.0;  // the simulator time the last record was due
    double createdAt_s = 0.0;
};

class AirRates : public MotionScenario {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        handEvery_s = 2.0;
        checkFeedDueTimes = true;
    }

    static ScriptedFlight flightFrom(const RecordSpec& start, std::vector<Stretch> stretches) {
        ScriptedFlight flight;
        flight.start = start;
        flight.stretches = std::move(stretches);
        flight.recordEvery_s = 2.0;
        return flight;
    }

    // Flies the records for the time; the one aircraft's positions and what they show.
    AirRun fly(const std::vector<feed::LiveTrafficRecord>& records, int seconds) {
        runTracks({records}, seconds);
        takeAllOut();
        AirRun run;
        const auto histories = testsupport::gf_objectHistories(*link.sim);
        EXPECT_EQ(histories.size(), 1u) << "created again";
        if (histories.empty()) return run;
        run.history = histories.front();
        run.createdAt_s = static_cast<double>(run.history.points.front().time_us) / 1e6;
        const auto due = checker.dueTrack(records.front().callsign);
        if (!due.empty()) run.lastRecordDue_s = static_cast<double>(due.back().due_us) / 1e6;
        run.measures = gf_airMeasures(run.history, [](double, double) { return kFieldElevation_ft; },
                                      run.createdAt_s + kAfterCreation_s);
        return run;
    }
};

RecordSpec lf_onTheRunway(std::uint32_t hexId, const std::string& callsign) {
    return {.hexId = hexId, .callsign = callsign, .lat_deg = kFieldLat, .lon_deg = kFieldLon,
            .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = 0.0, .airborne = false,
            .origin = "EDXX", .destination = "EGLL"};
}

RecordSpec lf_inTheAir(std::uint32_t hexId, const std::string& callsign, double alt_ft, double speed_kt,
                       double track_deg) {
    return {.hexId = hexId, .callsign = callsign, .lat_deg = kFieldLat - 0.1, .lon_deg = kFieldLon - 0.1,
            .alt_ft = alt_ft, .speed_kt = speed_kt, .track_deg = track_deg, .airborne = true};
}

// A departure rotating at 150 kt, climbing out at 2,500 ft/min and levelling off at some
// 3,000 ft above the field, its records going on level: it rotates at 2-3°/s and lowers its
// nose to the level-off more slowly still. Its attitude stepped to each target within a second,
// climb-outs pitched at 5.5-9.1°/s (the demo's DLH150 at 8.8°/s).
TEST_F(AirRates, AClimbOutPitchesAtAnAirlinersRate) {
    const auto records = flightFrom(lf_onTheRunway(0x4A0101, "KLM4101"),
                                    {{30, 0, 0, 0, 0, 0, false},
                                     {34, 0, 0, 0, 150, 0, false},
                                     {72, 0, 0, 155, 200, 2500, true},
                                     {40, 0, 0, 200, 210, 0, true}})
                             .records();
    const AirRun run = fly(records, 220);
    SCOPED_TRACE(run.measures.text());
    EXPECT_LE(run.measures.maxPitchRate_degps, kRotationPitchRate_degps);
    // Well after the climb-out: the level-off.
    const AirMeasures levelOff = gf_airMeasures(run.history, [](double, double) { return kFieldElevation_ft; },
                                                run.lastRecordDue_s - 50.0);
    EXPECT_LE(levelOff.maxPitchRate_degps, kAirPitchRate_degps) << levelOff.text();
    EXPECT_EQ(summary(violations()), "");
}

// A cruise at 250 kt rolling into a turn of 3°/s (25° of bank) and out of it again, in both
// directions: it rolls in at an airliner's 3-5°/s. A real departure rolled from 0 to 21.9° of
// bank within a second.
TEST_F(AirRates, ATurnRollsInAtAnAirlinersRate) {
    const auto records = flightFrom(lf_inTheAir(0x4A0102, "KLM4102", 6000.0, 250.0, 90.0),
                                    {{30, 90, 90, 250, 250, 0, true},
                                     {30, 90, 180, 250, 250, 0, true},
                                     {20, 180, 180, 250, 250, 0, true},
                                     {30, 180, 90, 250, 250, 0, true},
                                     {20, 90, 90, 250, 250, 0, true}})
                             .records();
    const AirRun run = fly(records, 170);
    SCOPED_TRACE(run.measures.text());
    EXPECT_LE(run.measures.maxBankRate_degps, kRollRate_degps);
    EXPECT_LE(run.measures.maxPitchRate_degps, kAirPitchRate_degps);
    EXPECT_EQ(summary(violations()), "");
}

// A climb-out whose records end at 2,500 ft, climbing at 2,500 ft/min at 190 kt: past its last
// record it flies on as it was flying, climbing at its speed, its nose where it was. Three
// real climb-outs pitched from 11.8° to 3° within a second at their last record, turned their
// climb into a descent of 1,180 ft/min and lost 11-16 kt within a second.
TEST_F(AirRates, PastItsLastRecordAClimbFliesOnAsItWasFlying) {
    const auto records = flightFrom(lf_onTheRunway(0x4A0103, "KLM4103"),
                                    {{30, 0, 0, 0, 0, 0, false},
                                     {34, 0, 0, 0, 150, 0, false},
                                     {60, 0, 0, 155, 190, 2500, true}})
                             .records();
    const AirRun run = fly(records, 190);
    const auto terrain = [](double, double) { return kFieldElevation_ft; };
    const AirMeasures past = gf_airMeasures(run.history, terrain, run.lastRecordDue_s - 2.0);
    SCOPED_TRACE(past.text());
    EXPECT_LE(past.maxPitchRate_degps, kAirPitchRate_degps);
    EXPECT_LE(past.maxSpeedChange_kt, kAirSpeedChange_kt);
    // Climbing on: 20 s past its last record it is higher than 10 s past it.
    const auto altitudeAt = [&](double t_s) {
        for (const auto& p : run.history.points)
            if (static_cast<double>(p.time_us) / 1e6 >= t_s) return p.alt_ft;
        return run.history.points.back().alt_ft;
    };
    EXPECT_GT(altitudeAt(run.lastRecordDue_s + 20.0), altitudeAt(run.lastRecordDue_s + 10.0) + 250.0);
}

// A departure whose roll gains 5.4 kt a second (0 to 150 kt in 28 s), more than the aircraft's
// roll may: it lifts off late and catches up with its records in the climb, gaining and losing
// speed at an airliner's 1-3 kt a second once the roll's vehicle has handed it to the air motion
// (how fast the lift-off itself catches up is the roll's). Flown leg by leg at one speed each, a
// departure caught up from 158 to 194 kt within 6 s, and another stepped by 13 kt within a second.
TEST_F(AirRates, ALateLiftOffCatchesUpAtAnAirlinersRate) {
    const auto records = flightFrom(lf_onTheRunway(0x4A0104, "KLM4104"),
                                    {{30, 0, 0, 0, 0, 0, false},
                                     {28, 0, 0, 0, 150, 0, false},
                                     {10, 0, 0, 155, 160, 2500, true},
                                     {60, 0, 0, 160, 180, 2500, true}})
                             .records();
    const AirRun run = fly(records, 160);
    const auto airborne = std::find_if(run.history.points.begin(), run.history.points.end(),
                                       [](const auto& p) { return p.alt_ft > kFieldElevation_ft + 100.0; });
    ASSERT_NE(airborne, run.history.points.end());
    constexpr double kHandedToTheAir_s = 8.0;  // from 100 ft up
    const AirMeasures climb = gf_airMeasures(run.history, [](double, double) { return kFieldElevation_ft; },
                                             static_cast<double>(airborne->time_us) / 1e6 + kHandedToTheAir_s);
    SCOPED_TRACE(climb.text());
    EXPECT_LE(climb.maxSpeedChange_kt, kAirSpeedChange_kt);
}

// A descent at 210 kt and 1,500 ft/min whose records come every 4 s (the service reports some
// flights less often) and whose positions glitch once: one record's latitude 279 m off. The
// records either side of it agree with each other and not with it: it moves nothing. A real
// descent slid 36° off its nose for 6 s toward such a record, going from 214 to 196 to 229 kt
// (+37.6 kt within a second).
TEST_F(AirRates, ADescentsOneGlitchedRecordMovesNothing) {
    ScriptedFlight flight = flightFrom(lf_inTheAir(0x4A0105, "KLM4105", 9000.0, 210.0, 135.0),
                                       {{80, 135, 135, 210, 210, -1500, true}});
    flight.recordEvery_s = 4.0;
    auto records = flight.records();
    records[records.size() / 2].lat_deg += 279.0 / core::kMetresPerNm / 60.0;
    const AirRun run = fly(records, 120);
    // Up to a few seconds before the last record: what comes past it is another case.
    testsupport::ObjectHistory along = run.history;
    std::erase_if(along.points, [&](const auto& p) { return static_cast<double>(p.time_us) / 1e6 > run.lastRecordDue_s - 4.0; });
    const AirMeasures m = gf_airMeasures(along, [](double, double) { return kFieldElevation_ft; },
                                         run.createdAt_s + kAfterCreation_s);
    SCOPED_TRACE(m.text());
    EXPECT_LE(m.maxSpeedChange_kt, kAirSpeedChange_kt);
    EXPECT_LE(m.maxNoseOff_deg, 5.0);
}

// An arrival whose records on the runway lie 8 m beside its approach's line, as a real feed's
// may: the air motion hands over to the landing roll without a hitch, the roll's nose turning
// onto the runway's line as an airliner's does at 130 kt (a few degrees a second), moving along
// its nose, its speed falling within the brakes' rates. At the demo's SAS1468's touchdown one
// frame moved 27.7° off the nose, its heading went 238.0, 240.3, 235.8° and its speed 127.5,
// 118.7, 126 kt within 0.4 s.
TEST_F(AirRates, ATouchdownHandsOverToTheRollWithoutAHitch) {
    constexpr double kCourse_deg = 238.0;
    constexpr double kHeight_ft = 600.0;
    const double sink_fpm = -140.0 * core::kFeetPerNm / 60.0 * std::tan(3.0 * kDeg);
    const core::Position start = core::gf_destinationPoint({kFieldLat, kFieldLon}, (kCourse_deg + 180.0) * kDeg,
                                                           kHeight_ft / std::tan(3.0 * kDeg));
    const RecordSpec onFinal{.hexId = 0x4A0106, .callsign = "KLM4106", .lat_deg = start.lat_deg,
                             .lon_deg = start.lon_deg, .alt_ft = kFieldElevation_ft + kHeight_ft, .speed_kt = 140.0,
                             .track_deg = kCourse_deg, .airborne = true, .origin = "EGLL", .destination = "EDXX"};
    auto records = flightFrom(onFinal, {{kHeight_ft / -sink_fpm * 60.0, kCourse_deg, kCourse_deg, 140, 130, sink_fpm, true},
                                        {30, kCourse_deg, kCourse_deg, 127, 30, 0, false},
                                        {20, kCourse_deg, kCourse_deg, 30, 20, 0, false}})
                       .records();
    for (auto& r : records) {
        if (r.airborne) continue;
        const core::Position beside = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, (kCourse_deg + 90.0) * kDeg, 8.0 / 0.3048);
        r.lat_deg = beside.lat_deg;
        r.lon_deg = beside.lon_deg;
    }
    const AirRun run = fly(records, 140);
    const auto& p = run.history.points;
    ASSERT_FALSE(p.empty());
    double lowest_ft = 1e9;
    for (const auto& point : p) lowest_ft = std::min(lowest_ft, point.alt_ft);
    const auto touchdown = static_cast<std::size_t>(
        std::find_if(p.begin(), p.end(), [&](const auto& point) { return point.alt_ft <= lowest_ft + 0.01; }) - p.begin());
    ASSERT_GT(touchdown, 50u);
    const auto metres = [&](std::size_t a, std::size_t b) {
        return core::gf_distanceNm({p[a].lat_deg, p[a].lon_deg}, {p[b].lat_deg, p[b].lon_deg}) * core::kMetresPerNm;
    };
    const auto seconds = [&](std::size_t a, std::size_t b) { return static_cast<double>(p[b].time_us - p[a].time_us) / 1e6; };
    constexpr std::size_t kTenth = 10;  // frames in a tenth of a second
    double turn_degps = 0.0;
    double noseOff_deg = 0.0;
    double speedChange_kt = 0.0;
    for (std::size_t i = touchdown - 5 * kTenth; i < std::min(p.size(), touchdown + 50 * kTenth); ++i) {
        turn_degps = std::max(turn_degps, std::fabs(std::remainder(p[i].heading_rad - p[i - kTenth].heading_rad, core::kTwoPi)) /
                                              kDeg / seconds(i - kTenth, i));
        if (metres(i - 1, i) >= 0.3) {
            const double way = core::gf_initialBearing({p[i - 1].lat_deg, p[i - 1].lon_deg}, {p[i].lat_deg, p[i].lon_deg});
            noseOff_deg = std::max(noseOff_deg, std::fabs(std::remainder(way - p[i].heading_rad, core::kTwoPi)) / kDeg);
        }
        const auto speed_kt = [&](std::size_t k) { return metres(k - kTenth, k) / seconds(k - kTenth, k) * 3600.0 / core::kMetresPerNm; };
        speedChange_kt = std::max(speedChange_kt, std::fabs(speed_kt(i) - speed_kt(i - 4 * kTenth)));
    }
    EXPECT_LE(turn_degps, 5.0);
    EXPECT_LE(noseOff_deg, 3.0);
    EXPECT_LE(speedChange_kt, 4.0) << "within 0.4 s";
}

}  // namespace
}  // namespace traffictest
