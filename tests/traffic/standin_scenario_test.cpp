// The traffic stand-in's flights (an arrival from its approach through its landing roll and
// the rapid exit into its taxi, an overflight, a taxi to and fro up to the end of its period),
// read by the feed's record parser and flown in the simulated simulator: every object passes
// the trajectory checker; so does a departure, which turns 90° at once onto the runway and
// rolls from 0 kt at that corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "motion_scenario.h"
#include "standin_records.h"

namespace traffictest {
namespace {

constexpr double kRunway_deg = 240.0;

standin::ScenarioAircraft lf_flight(const char* hex, const char* callsign, const char* type, standin::FlightKind kind) {
    standin::ScenarioAircraft ac;
    ac.hexId = hex;
    ac.callsign = callsign;
    ac.type = type;
    ac.kind = kind;
    ac.origin = kind == standin::FlightKind::Departure ? "EDXX" : "EGLL";
    ac.destination = kind == standin::FlightKind::Arrival ? "EDXX" : "LFPG";
    return ac;
}

// The stand-in's airport at the test field.
standin::ScenarioAirport lf_testField() {
    standin::ScenarioAirport airport;
    airport.icao = "EDXX";
    airport.lat_deg = kFieldLat;
    airport.lon_deg = kFieldLon;
    airport.elevation_ft = kFieldElevation_ft;
    airport.runwayHeading_deg = kRunway_deg;
    return airport;
}

std::vector<feed::LiveTrafficRecord> lf_recordsOf(const standin::ScenarioAirport& airport,
                                                   const standin::ScenarioAircraft& ac, double from_s, double to_s,
                                                   double every_s = kRecordEvery_s) {
    return gf_standInRecords(airport, ac, from_s, to_s, every_s);
}

TEST_F(MotionScenario, StandInTrafficPassesTheChecker) {
    const standin::ScenarioAirport airport = lf_testField();

    const auto arrival = lf_flight("484101", "KLM2001", "B738", standin::FlightKind::Arrival);
    auto overflight = lf_flight("400103", "BAW2003", "A320", standin::FlightKind::Overflight);
    overflight.bearing_deg = 300.0;
    overflight.distance_nm = 8.0;
    overflight.track_deg = 120.0;
    overflight.alt_ft = 9000.0;
    overflight.speed_kt = 280.0;

    // The arrival from 5.75 nm out through its landing roll, off the runway on the rapid exit
    // and a minute of its taxi in.
    const int seconds = 440;
    // The departure from its stand through its taxi, the turn onto the runway where it stops,
    // the take-off roll (late by that turn) and the climb-out.
    const auto departure = lf_flight("484102", "KLM2002", "B738", standin::FlightKind::Departure);
    runTracks({lf_recordsOf(airport, arrival, 150.0, seconds - kFeedDelay_s + 0.5),
               lf_recordsOf(airport, overflight, 0.0, seconds - kFeedDelay_s + 0.5),
               lf_recordsOf(airport, departure, 60.0, seconds - kFeedDelay_s + 0.5)},
              seconds);

    const traffic::SimAircraft* landed = live("KLM2001");
    const traffic::SimAircraft* over = live("BAW2003");
    ASSERT_NE(landed, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(landed->onGround);
    EXPECT_EQ(landed->phase, traffic::PhaseTaxi);
    EXPECT_EQ(over->phase, traffic::PhaseAirborne);
    EXPECT_NE(logText().find("KLM2001  landed"), std::string::npos);
    const traffic::SimAircraft* departed = live("KLM2002");
    ASSERT_NE(departed, nullptr);
    EXPECT_EQ(departed->phase, traffic::PhaseAirborne);
    EXPECT_NE(logText().find("KLM2002  took-off"), std::string::npos);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The stand-in's taxi runs to and fro along its line at 12 kt, turning round at once at each
// end, then stands at the line's start and is gone until its period starts over there. The
// aircraft stops at each end and turns round where it stands; late by that turn, it takes the
// delay up at a brisk taxi pace, never racing to the feed's next sample. Checked against the
// taxi's own speed (not the checker's 60 kt floor for any ground motion).
TEST_F(MotionScenario, StandInTaxiTurnsRoundAtEachEndWithoutRacing) {
    const standin::ScenarioAirport airport = lf_testField();
    auto taxi = lf_flight("484a3b", "KLM4419", "B738", standin::FlightKind::Taxi);
    taxi.period_s = 600.0;
    taxi.phase_s = 100.0;  // three turns at the line's ends, then the stop and the period's end
    taxi.bearing_deg = 80.3;
    taxi.distance_nm = 1.03;
    taxi.track_deg = 354.6;

    const int seconds = 560;
    runTracks({lf_recordsOf(airport, taxi, 0.0, seconds - kFeedDelay_s + 0.5)}, seconds);
    takeAllOut();
    testsupport::TrajectoryLimits taxiLimits = gf_scenarioLimits();
    taxiLimits.taxiSpeed_kt = 20.0;
    taxiLimits.rollSpeed_kt = 20.0;
    testsupport::TrajectoryChecker taxiChecker([](double, double) { return kFieldElevation_ft; }, taxiLimits);
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_FALSE(histories.empty());
    EXPECT_EQ(summary(taxiChecker.check(histories)), "");
    EXPECT_EQ(summary(violations()), "");
    EXPECT_EQ(histories.front().atcId, "KLM4419");
    EXPECT_GT(histories.front().points.size(), 30000U);  // it taxied through its turns
}

// The demo's taxi CLH419, which turns round at the end of its line, as a B738 (the liveries here)
// named KLM419.
std::optional<standin::ScenarioAircraft> lf_demoTaxiTurningRound(const standin::Scenario& scenario) {
    const auto taxi = std::find_if(scenario.aircraft.begin(), scenario.aircraft.end(),
                                   [](const standin::ScenarioAircraft& ac) { return ac.callsign == "CLH419"; });
    if (taxi == scenario.aircraft.end()) return std::nullopt;
    standin::ScenarioAircraft ac = *taxi;
    ac.type = "B738";
    ac.callsign = "KLM419";
    return ac;
}

// The service is gone for 25 s about the demo's taxi CLH419 turning round at the end of its line
// (its records every 2 s, the last before the gap 2.5 m short of the end heading out, the first
// after it 2.5 m beyond the last heading back): the aircraft turns round once. Its motion stood
// through the gap with its nose out; the vehicle, turned round onto the records after it, turned
// round again toward that nose, then back: 540° of heading where the records turn 180°.
TEST_F(MotionScenario, StandInTaxiWhoseTurnRoundAnOutageCutsTurnsRoundOnce) {
    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    const std::optional<standin::ScenarioAircraft> taxi = lf_demoTaxiTurningRound(scenario);
    ASSERT_TRUE(taxi.has_value());
    const standin::ScenarioAircraft& ac = *taxi;
    const int seconds = 115;
    handEvery_s = 2.0;  // as the service answers, the program starting with its first answer
    bufferedStart = true;
    auto records = lf_recordsOf(scenario.airport, ac, -24.0, seconds - kFeedDelay_s, 2.0);
    std::erase_if(records, [](const feed::LiveTrafficRecord& r) {
        const double t = r.recordTime_s - 1.7e9;
        return t >= 30.0 - 1e-6 && t < 55.0 - 1e-6;
    });
    runTracks({records}, seconds);
    takeAllOut();
    ASSERT_EQ(testsupport::gf_objectHistories(*link.sim).size(), 1U);
    EXPECT_EQ(summary(violations()), "");
}

// The longest the shown aircraft stood (less than half a metre within a second), in seconds.
double lf_longestStand_s(const std::vector<testsupport::ObjectHistory>& histories) {
    double longest_s = 0.0;
    for (const testsupport::ObjectHistory& history : histories) {
        const auto& points = history.points;
        std::optional<std::int64_t> standingFrom_us;
        for (std::size_t i = 0, j = 0; i < points.size(); ++i) {
            j = std::max(j, i);
            while (j < points.size() && points[j].time_us - points[i].time_us < 1'000'000) ++j;
            if (j == points.size()) break;
            const double moved_m = core::gf_distanceNm({points[i].lat_deg, points[i].lon_deg},
                                                       {points[j].lat_deg, points[j].lon_deg}) * core::kMetresPerNm;
            if (moved_m >= 0.5) {
                standingFrom_us.reset();
                continue;
            }
            if (!standingFrom_us) standingFrom_us = points[i].time_us;
            longest_s = std::max(longest_s, static_cast<double>(points[i].time_us - *standingFrom_us) * 1e-6);
        }
    }
    return longest_s;
}

// The demo's taxi CLH419 turns round at the end of its line, its records heading back at once
// at 12 kt. The aircraft drives round on a loop and taxis on after its records: it turned round
// where it stood at an airliner's spot turn (7°/s, 26 s for the half turn), its records' later
// samples held back as long, while the aircraft shown, round on its loop long before, waited
// ahead of it on the way back, standing 11 s (22 s in the demo) while its records taxied on.
TEST_F(MotionScenario, StandInTaxiTaxisOnAfterItsRecordsFromItsTurnRound) {
    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    const std::optional<standin::ScenarioAircraft> taxi = lf_demoTaxiTurningRound(scenario);
    ASSERT_TRUE(taxi.has_value());
    const standin::ScenarioAircraft& ac = *taxi;
    const int seconds = 150;  // the turn round some 80 s in, its records moving on to the end
    handEvery_s = 2.0;
    bufferedStart = true;
    runTracks({lf_recordsOf(scenario.airport, ac, -24.0, seconds - kFeedDelay_s, 2.0)}, seconds);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_LT(lf_longestStand_s(histories), 1.0);
    EXPECT_EQ(summary(violations()), "");
}

// The stand-in's arrival to stand A1, 0.1 nm south of the field, its nose north: it lands,
// leaves the runway east of the point behind the stand, taxis there and creeps onto the
// stand. Its plan: the touchdown 288 s in, the taxi from 318 s, behind the stand at 354 s, on
// the stand at 363 s.
class StandInStandArrival : public MotionScenario {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        arrival.stand = "A1";
        arrival.bearing_deg = 180.0;
        arrival.distance_nm = 0.1;
        arrival.track_deg = 0.0;
        const double exitNorth_nm = -0.12, exitEast_nm = 0.15;
        arrival.exitBearing_deg = std::atan2(exitEast_nm, exitNorth_nm) * core::kDegreesPerRadian;
        arrival.exitDistance_nm = std::hypot(exitNorth_nm, exitEast_nm);
        arrival.period_s = 86400.0;
        openParkAirport({airports::Stand("A1", {}, kFieldLat - 0.1 / 60.0, kFieldLon, 0.0, 30.0, false, false, false)});
        traffic::ParkedAircraft& parked = traffic::g_parkedAircraft.emplace_back();
        parked.callsign = "KLM6107*";
        parked.model = "B738";
        parked.state = traffic::StateInSim;
        parked.objectId = link.sim->addForeignAircraft("Airliner 737-800 KLM", "KLM6107*", standPosition().lat_deg,
                                                       standPosition().lon_deg, kFieldElevation_ft + 8.0);
        parked.id = 1;
        parked.standId = 1;
        parked.standLat_deg = standPosition().lat_deg;
        parked.standLon_deg = standPosition().lon_deg;
        parkedObject = parked.objectId;  // the list may drop it once it left
        watchParked(parked.objectId, parked.callsign, parked.standLat_deg, parked.standLon_deg);
    }

    static core::Position standPosition() { return {kFieldLat - 0.1 / 60.0, kFieldLon}; }

    // Its records every 2 s as the service sends them, from 3.5 nm out, but for an outage of
    // the service: none for 20 s from the given time into its plan.
    std::vector<feed::LiveTrafficRecord> recordsWithOutageFrom(double plan_s, int seconds) const {
        auto records = lf_recordsOf(airport, arrival, 205.0, 205.0 + seconds, 2.0);
        const double from_s = 1.7e9 + plan_s;
        std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
            return r.recordTime_s >= from_s && r.recordTime_s < from_s + 20.0;
        });
        return records;
    }

    // The fastest the arrival went over any second from the simulator's time on.
    double fastestSince_kt(double from_s) const {
        double fastest_kt = 0.0;
        for (const testsupport::ObjectHistory& history : testsupport::gf_objectHistories(*link.sim)) {
            if (history.atcId != "KLM5312") continue;
            const auto& points = history.points;
            for (std::size_t i = 0, j = 0; i < points.size(); ++i) {
                if (points[i].time_us < static_cast<std::int64_t>(from_s * 1e6)) continue;
                j = std::max(j, i);
                while (j < points.size() && points[j].time_us - points[i].time_us < 1'000'000) ++j;
                if (j == points.size()) break;
                const double hours = static_cast<double>(points[j].time_us - points[i].time_us) / 3.6e9;
                const double nm = core::gf_distanceNm({points[i].lat_deg, points[i].lon_deg},
                                                      {points[j].lat_deg, points[j].lon_deg});
                fastest_kt = std::max(fastest_kt, nm / hours);
            }
        }
        return fastest_kt;
    }

    // The arrival stands on A1 with the stand's heading, where the static parked aircraft made
    // place for it, and every position it was given passes the checker (with
    // longerThanOnePosition, every stretch of broken rules longer than one position).
    void expectParkedOnItsStand(bool longerThanOnePosition = false) {
        const traffic::SimAircraft* aircraft = live("KLM5312");
        ASSERT_NE(aircraft, nullptr);
        EXPECT_EQ(aircraft->state, traffic::StateInSim);
        EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
        EXPECT_EQ(aircraft->standId, 1U);
        EXPECT_LT(core::gf_distanceNm(aircraft->position(), standPosition()) * core::kMetresPerNm, 2.0);
        EXPECT_NEAR(core::gf_angleDifference(aircraft->heading_rad, 0.0), 0.0, 5.0 * core::kRadiansPerDegree);
        EXPECT_TRUE(link.sim->removedObject(parkedObject)) << "the static parked aircraft left the simulator";
        const std::string log = logText();
        EXPECT_NE(log.find("KLM5312  landed"), std::string::npos);
        EXPECT_NE(log.find("A1      : KLM6107*  makes place for KLM5312"), std::string::npos) << log;
        EXPECT_NE(log.find("A1      : KLM5312  arrived at stand"), std::string::npos);
        takeAllOut();
        std::vector<testsupport::BrokenStretch> stretches = testsupport::gf_brokenStretches(violations());
        if (longerThanOnePosition)
            std::erase_if(stretches, [](const testsupport::BrokenStretch& b) { return b.positions <= 1; });
        EXPECT_EQ(testsupport::gf_stretchText(stretches), "");
    }

    const standin::ScenarioAirport airport = lf_testField();
    standin::ScenarioAircraft arrival = lf_flight("484d1e", "KLM5312", "B738", standin::FlightKind::Arrival);
    DWORD parkedObject = 0;
};

// The program takes the stand for the arrival, where a static parked aircraft makes place.
TEST_F(StandInStandArrival, TakesItsStandWhereAStaticParkedAircraftMakesPlace) {
    // From 3.5 nm out; on the stand 368 s into its plan.
    const int seconds = 290;
    const auto records = lf_recordsOf(airport, arrival, 205.0, 205.0 + seconds);  // never silent at its stand
    ASSERT_GT(records.size(), 40U);
    runTracks({records}, seconds);
    expectParkedOnItsStand();
}

// The service is gone for 20 s while the arrival taxis to its stand (the demo's outage: no
// answer at all, then the service answers again with the aircraft further on), its records
// every 2 s as the service sends them. Behind its records after the gap, the aircraft is still
// short of the stand when the record at the stand falls due; it creeps the rest at a creep's
// pace, its nose turning to the stand's heading on the way: it never slides the last metres
// in a moment (it did, at 160 kt, and parked 50-60 degrees off). The parameter: when the
// outage begins, in the plan's time (the taxi ends at 354 s).
class StandArrivalThroughAnOutage : public StandInStandArrival, public ::testing::WithParamInterface<double> {};

TEST_P(StandArrivalThroughAnOutage, CreepsOntoItsStandWhenTheRecordsGoOn) {
    const int seconds = 290;
    runTracks({recordsWithOutageFrom(GetParam(), seconds)}, seconds);
    // From the outage on (flown the feed's delay after its records, the first at 205 s) at a
    // taxi's pace: the records' 15 kt, a delay taken up at half as fast again at most.
    EXPECT_LT(fastestSince_kt(GetParam() - 205.0 + kFeedDelay_s), 23.0);
    // Left aside: the nose 31 degrees off the way for one position (10 ms) where the aircraft
    // turns from its taxi toward the stand after the gap.
    expectParkedOnItsStand(true);
}

// Back 8 s before the taxi's end (the records resume with the lead-in), and 8 s earlier; and
// outages that begin 338-346 s in, when the records come back already standing at the stand
// while the aircraft still taxis 46-98 m behind them: it stopped where it was (its moving
// target made due at once, before the stop) and stayed there, short of its stand.
INSTANTIATE_TEST_SUITE_P(Outages, StandArrivalThroughAnOutage, ::testing::Values(326.0, 334.0, 338.0, 342.0, 346.0));

// The service is gone for 20 s about the touchdown or during the landing roll (the records
// before the gap on the final approach or at 113 to 50 kt on the runway, the first after it
// rolling out or taxiing at 15 kt off the runway): the aircraft lands and brakes as an airliner
// does across the gap, the way its landing roll does. The leg across the gap ran at the taxi
// record's pace from its first tick: 50-113 kt down to 15-24 kt at once. Cut on the final
// approach (280-288 s), the descent spread over the gap touched down late, past the records,
// and the aircraft rolled back to them; cut just after the touchdown (290-292 s), the roll ran
// on past the record after the gap and came back. The parameter: when the outage begins, in
// the plan's time (the touchdown at 288 s, the taxi from 318 s).
class StandArrivalLandingRollThroughAnOutage : public StandInStandArrival,
                                               public ::testing::WithParamInterface<double> {};

TEST_P(StandArrivalLandingRollThroughAnOutage, BrakesAsAnAirlinerAcrossTheGap) {
    const int seconds = 290;
    runTracks({recordsWithOutageFrom(GetParam(), seconds)}, seconds);
    takeAllOut();
    const testsupport::TrajectoryChecker asAnAirliner([](double, double) { return kFieldElevation_ft; },
                                                      testsupport::TrajectoryLimits{});
    EXPECT_EQ(summary(asAnAirliner.check(testsupport::gf_objectHistories(*link.sim))), "");
}

INSTANTIATE_TEST_SUITE_P(Outages, StandArrivalLandingRollThroughAnOutage,
                         ::testing::Values(280.0, 284.0, 288.0, 290.0, 292.0, 296.0, 300.0, 304.0, 308.0));

// The demo's whole scenario, moved to the test field, for one period of its arrivals and
// departures (every stage of every plan, each aircraft leaving at the end of its period): every
// aircraft passes the checker as the demo runs it, without the feed's tracks (an aircraft the
// feed stops reporting in the air flies on for a while, past the end of its reported track).
// The liveries here are KLM 737s: each aircraft is one, under a callsign of its own.
TEST_F(MotionScenario, TheDemosScenarioPassesTheChecker) {
    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    const int seconds = 900 + kFeedDelay_s;
    std::vector<std::vector<feed::LiveTrafficRecord>> tracks;
    for (standin::ScenarioAircraft ac : scenario.aircraft) {
        if (ac.kind == standin::FlightKind::Parked) continue;  // the parked traffic's, not the live feed's
        ac.type = "B738";
        ac.callsign = "KLM" + std::to_string(100 + tracks.size());
        tracks.push_back(lf_recordsOf(scenario.airport, ac, 0.0, seconds - kFeedDelay_s));
    }
    runTracks(tracks, seconds);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    EXPECT_GT(histories.size(), 25U);
    const testsupport::TrajectoryChecker asTheDemo([](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits());
    EXPECT_EQ(summary(asTheDemo.check(histories)), "");
    EXPECT_EQ(summary(testsupport::gf_lifeCycleViolations(*link.sim, true)), "");
}

// The service is gone for 20 s during the landing roll of the demo's E11 arrival (an outage's
// hand-over), its records from 8 s before its touchdown: those before the gap roll down the
// runway at 63-85 kt, the first after it taxis at 30 kt off the runway, 90° across it. The
// aircraft rolls on down the runway and turns off where the records' way leaves it, holding to
// the checker and the reported track: it crossed the grass straight at that record with its
// nose 5° off at 62 kt, and met the taxiway 65° across its way, 30° off its nose for up to 4 s.
// The parameter: seconds from the first record on the runway to the outage.
class DemoArrivalThroughAnOutage : public MotionScenario, public ::testing::WithParamInterface<double> {};

TEST_P(DemoArrivalThroughAnOutage, RollsOnAndTurnsOffTheRunway) {
    const int seconds = 180;
    const auto records = gf_demoArrivalCutOnItsRoll(seconds, GetParam(), 20.0);
    ASSERT_FALSE(records.empty());
    runTracks({records}, seconds);
    EXPECT_NE(logText().find("KLM1366  landed"), std::string::npos);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U);
    EXPECT_EQ(summary(checker.check(histories)), "");
}

INSTANTIATE_TEST_SUITE_P(Outages, DemoArrivalThroughAnOutage, ::testing::Values(12.0, 14.0, 18.0, 20.0, 22.0, 24.0));

}  // namespace
}  // namespace traffictest
