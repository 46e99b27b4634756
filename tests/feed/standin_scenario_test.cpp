// The stand-in's traffic scenarios, which the demo shows: every aircraft moves consistently from
// one answer to the next, as the traffic manager expects of the real service.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/geo.h"
#include "feed/live_record_parser.h"
#include "scenario.h"

namespace {

double distanceNm(const standin::AircraftState& a, const standin::AircraftState& b) {
    return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg});
}

// Two answers in a row that both list the aircraft: it moved no faster than its ground speed.
// Over two whole periods, so across the end of one: no aircraft jumps where its plan starts over.
TEST(StandInScenario, AircraftMoveAtTheirGroundSpeedBetweenAnswers) {
    for (const std::string name : {"eddf.json", "eham.json"}) {
        SCOPED_TRACE(name);
        const standin::Scenario scenario = standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/" + name);
        ASSERT_FALSE(scenario.aircraft.empty());
        constexpr double kStep_s = 2.0;  // the service's usual interval
        for (const auto& aircraft : scenario.aircraft) {
            SCOPED_TRACE(aircraft.callsign);
            const double start_s = aircraft.period_s * std::floor(1.7e9 / aircraft.period_s) - aircraft.phase_s;
            // A second off the plans' even seconds, where their stages change.
            for (double t = start_s + 1.0; t + kStep_s < start_s + 2.0 * aircraft.period_s; t += kStep_s) {
                const auto before = standin::gf_stateAt(scenario.airport, aircraft, t);
                const auto after = standin::gf_stateAt(scenario.airport, aircraft, t + kStep_s);
                if (!before.reported || !after.reported) continue;
                const double fastest_kt = std::max(before.groundSpeed_kt, after.groundSpeed_kt);
                ASSERT_LE(distanceNm(before, after), fastest_kt * kStep_s / 3600.0 * 1.05 + 1e-4) << t - start_s;
                ASSERT_GE(before.alt_ft, scenario.airport.elevation_ft) << t - start_s;
                ASSERT_TRUE(before.onGround || before.alt_ft > scenario.airport.elevation_ft) << t - start_s;
            }
        }
    }
}

// Where a plan starts over far from where it ended, the aircraft is gone long enough for the
// program to take it out (a silent track on the ground is prolonged for 30 s, in the air for
// 64 s): it comes back as a new aircraft. A taxi starts over where it stopped.
TEST(StandInScenario, AnAircraftIsGoneBeforeItsPlanStartsOverElsewhere) {
    const standin::Scenario scenario = standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    for (const auto& aircraft : scenario.aircraft) {
        SCOPED_TRACE(aircraft.callsign);
        const double end_s = aircraft.period_s * std::floor(1.7e9 / aircraft.period_s) - aircraft.phase_s;
        const auto last = standin::gf_stateAt(scenario.airport, aircraft, end_s - 0.5);
        const auto first = standin::gf_stateAt(scenario.airport, aircraft, end_s);
        ASSERT_TRUE(first.reported);
        if (distanceNm(last, first) < 1e-6) continue;
        double gone_s = 0.0;
        for (double t = end_s - 0.5; t > end_s - aircraft.period_s; t -= 0.5) {
            if (standin::gf_stateAt(scenario.airport, aircraft, t).reported) break;
            gone_s += 0.5;
        }
        EXPECT_GE(gone_s, 100.0);
    }
}

// The service sends the pressure altitude; read with the airport's QNH, as the program reads
// it, an arrival is where the stand-in flies it, down to its last record in the air.
TEST(StandInScenario, AnArrivalReadWithTheAirportsQnhIsAtItsAltitude) {
    const standin::Scenario scenario = standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    ASSERT_NE(scenario.airport.qnh_hPa, 1013);
    standin::ScenarioAircraft arrival;
    arrival.hexId = "484000";
    arrival.callsign = "TRA1691";
    arrival.type = "B738";
    arrival.kind = standin::FlightKind::Arrival;
    feed::LiveFilter filter;
    filter.rangeCentre = {scenario.airport.lat_deg, scenario.airport.lon_deg};
    filter.range_nm = 40.0;
    filter.qnh_hPa = scenario.airport.qnh_hPa;
    filter.parkElevation_ft = scenario.airport.elevation_ft;
    filter.parkAirport = core::Position{scenario.airport.lat_deg, scenario.airport.lon_deg};
    feed::BlockState block;
    int airborne = 0;
    for (double t = 0.0; t < 300.0; t += 5.0) {
        const auto state = standin::gf_stateAt(scenario.airport, arrival, t);
        feed::LineEffects effects;
        const auto record = feed::processLine(standin::gf_liveTrafficArray(arrival, state, 1.7e9 + t), filter, block, effects);
        ASSERT_TRUE(record.has_value()) << t;
        if (state.onGround || state.alt_ft < scenario.airport.elevation_ft + 5.0) continue;
        ++airborne;
        EXPECT_TRUE(record->airborne) << t;
        EXPECT_NEAR(record->alt_ft, state.alt_ft, 1.0) << t;
    }
    EXPECT_GT(airborne, 50);
}

TEST(StandInScenario, TheLiveArrayIsIndexedAsTheServiceSendsIt) {
    const standin::Scenario scenario = standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eddf.json");
    const auto& aircraft = scenario.aircraft.front();
    const auto state = standin::gf_stateAt(scenario.airport, aircraft, 1.7e9);
    const nlohmann::json array = standin::gf_liveTrafficArray(aircraft, state, 1.7e9 + 0.25);
    ASSERT_EQ(array.size(), 29u);
    EXPECT_EQ(array[0], aircraft.hexId);
    EXPECT_TRUE(array[1].is_number_float());
    EXPECT_TRUE(array[2].is_number_float());
    EXPECT_TRUE(array[10].is_number_float());
    EXPECT_EQ(array[13], aircraft.callsign);
    EXPECT_EQ(array[17], "adsb_icao");
}

}  // namespace
