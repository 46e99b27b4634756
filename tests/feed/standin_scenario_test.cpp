// The stand-in's traffic scenarios, which the demo shows: every aircraft moves consistently from
// one answer to the next, as the traffic manager expects of the real service.
#include <atomic>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/geo.h"
#include "feed/live_record_parser.h"
#include "platform/net/http_client.h"
#include "rt_standin.h"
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

// An airport at 52 N with its runway on 240, and an arrival to the stand 0.1 nm south of it
// (heading north), whose runway exit lies east of the point behind the stand.
standin::Scenario lf_standArrivalScenario() {
    const double exitNorth_nm = -0.12, exitEast_nm = 0.15;
    return standin::gf_parseScenario(nlohmann::json{
        {"airport", {{"icao", "EHAM"}, {"lat", 52.0}, {"lon", 4.8}, {"elevation_ft", -11}, {"runway_heading", 240}}},
        {"aircraft",
         nlohmann::json::array(
             {{{"hex", "484d1e"}, {"callsign", "TRA5312"}, {"type", "B738"}, {"kind", "arrival"},
               {"stand", "E10"}, {"bearing", 180.0}, {"distance_nm", 0.1}, {"track", 0.0},
               {"exit_bearing", std::atan2(exitEast_nm, exitNorth_nm) * 180.0 / 3.141592653589793},
               {"exit_distance_nm", std::hypot(exitNorth_nm, exitEast_nm)}, {"from_start", true},
               {"period_s", 86400}, {"phase_s", 200}},
              {{"hex", "484c4d"}, {"callsign", "TRA6107"}, {"type", "B738"}, {"kind", "parked"}, {"stand", "E10"},
               {"live", false}, {"bearing", 180.0}, {"distance_nm", 0.1}, {"track", 0.0}, {"period_s", 3600}}})}});
}

// Final approach, a landing roll of 30 s to the exit, taxi at 15 kt to the point 22 m behind
// the stand, onto the stand at 5 kt on its heading, and parked there for good.
TEST(StandInScenario, AnArrivalToAStandLandsTaxisInAndParksOnItsStand) {
    const standin::Scenario scenario = lf_standArrivalScenario();
    const standin::ScenarioAirport& airport = scenario.airport;
    const standin::ScenarioAircraft& arrival = scenario.aircraft[0];
    ASSERT_TRUE(arrival.fromStart);
    const core::Position stand{52.0 - 0.1 / 60.0, 4.8};  // the stand-in's offsets: a minute of latitude per nm
    const auto at = [&](double planTime_s) { return standin::gf_stateAt(airport, arrival, planTime_s - arrival.phase_s); };
    const auto metresTo = [](const standin::AircraftState& s, core::Position p) {
        return core::gf_distanceNm({s.lat_deg, s.lon_deg}, p) * core::kMetresPerNm;
    };

    EXPECT_FALSE(at(287.0).onGround);
    EXPECT_GT(at(287.0).alt_ft, airport.elevation_ft);
    const auto rolling = at(300.0);
    EXPECT_TRUE(rolling.onGround);
    EXPECT_DOUBLE_EQ(rolling.track_deg, 240.0);
    EXPECT_LT(rolling.groundSpeed_kt, 130.0);
    // Off the runway at its exit after 30 s, taxiing.
    const core::Position exit{52.0 - 0.12 / 60.0, 4.8 + 0.15 / 60.0 / std::cos(52.0 * core::kRadiansPerDegree)};
    EXPECT_LT(metresTo(at(318.0), exit), 1.0);
    EXPECT_DOUBLE_EQ(at(320.0).groundSpeed_kt, 15.0);

    // The last moving answers come from behind the stand, on its heading, at 5 kt.
    double leadIn_s = -1.0;
    for (double t = 318.0; t < 600.0; t += 0.1)
        if (at(t).groundSpeed_kt == 5.0) {
            leadIn_s = t;
            break;
        }
    ASSERT_GT(leadIn_s, 0.0);
    EXPECT_NEAR(metresTo(at(leadIn_s), stand), 0.012 * core::kMetresPerNm, 1.0);
    EXPECT_DOUBLE_EQ(at(leadIn_s).track_deg, 0.0);
    const double parked_s = leadIn_s + 0.012 / 5.0 * 3600.0;
    for (const double t : {parked_s + 0.5, parked_s + 3600.0, 80000.0}) {
        const auto parked = at(t);
        EXPECT_LT(metresTo(parked, stand), 0.5) << t;
        EXPECT_EQ(parked.groundSpeed_kt, 0.0) << t;
        EXPECT_DOUBLE_EQ(parked.track_deg, 0.0) << t;
        EXPECT_TRUE(parked.onGround) << t;
    }
}

// With a route, the taxi from the runway exit turns at each of its points (bearing and distance
// from the airport) and goes at the aircraft's own taxi speed, or from a turn on at the turn's
// own, then onto the stand as before.
TEST(StandInScenario, AnArrivalToAStandTaxisAlongItsRouteAtItsTaxiSpeed) {
    nlohmann::json json = nlohmann::json::parse(R"({
        "airport": {"lat": 52.0, "lon": 4.8, "elevation_ft": -11, "runway_heading": 240},
        "aircraft": [{"hex": "484d1e", "callsign": "TRA5312", "type": "B738", "kind": "arrival", "stand": "E10",
                      "bearing": 180.0, "distance_nm": 0.1, "track": 0.0, "exit_bearing": 240.0,
                      "exit_distance_nm": 0.3, "route": [{"bearing": 200.0, "distance_nm": 0.35, "taxi_kt": 10}],
                      "taxi_kt": 30, "from_start": true, "period_s": 86400, "phase_s": 0}]})");
    const standin::Scenario scenario = standin::gf_parseScenario(json);
    const standin::ScenarioAircraft& arrival = scenario.aircraft[0];
    const core::Position turn = core::gf_destinationPoint({52.0, 4.8}, 200.0 * core::kRadiansPerDegree, 0.35 * core::kFeetPerNm);
    double nearestTurn_m = 1e9;
    std::vector<double> speeds;
    for (double t = 318.0; t < 600.0; t += 0.05) {
        const auto s = standin::gf_stateAt(scenario.airport, arrival, t);
        if (s.groundSpeed_kt == 5.0) break;  // onto the stand
        if (speeds.empty() || speeds.back() != s.groundSpeed_kt) speeds.push_back(s.groundSpeed_kt);
        nearestTurn_m = std::min(nearestTurn_m, core::gf_distanceNm({s.lat_deg, s.lon_deg}, turn) * core::kMetresPerNm);
    }
    EXPECT_EQ(speeds, (std::vector<double>{30.0, 10.0}));
    // The stand-in's flat-earth offsets against the great circle: within a few metres.
    EXPECT_LT(nearestTurn_m, 5.0);
}

// At an airport with its runway's point apart from its own, arrivals touch down there and
// departures start their roll there; without one, the airport's point is the runway's.
TEST(StandInScenario, ArrivalsTouchDownAndDeparturesRollFromTheRunwayPoint) {
    nlohmann::json json = nlohmann::json::parse(R"({
        "airport": {"lat": 52.0, "lon": 4.8, "elevation_ft": -11, "runway_heading": 240,
                    "runway_lat": 51.99, "runway_lon": 4.81},
        "aircraft": [{"hex": "484000", "callsign": "TRA1", "type": "B738", "kind": "arrival", "period_s": 900},
                     {"hex": "484001", "callsign": "TRA2", "type": "B738", "kind": "departure", "period_s": 900}]})");
    for (const bool withRunway : {true, false}) {
        if (!withRunway) json["airport"].erase("runway_lat");
        const standin::Scenario scenario = standin::gf_parseScenario(json);
        const core::Position runway = withRunway ? core::Position{51.99, 4.81} : core::Position{52.0, 4.8};
        const auto metresFromRunway = [&](const standin::AircraftState& s) {
            return core::gf_distanceNm({s.lat_deg, s.lon_deg}, runway) * core::kMetresPerNm;
        };
        const auto touchdown = standin::gf_stateAt(scenario.airport, scenario.aircraft[0], 288.0);
        EXPECT_TRUE(touchdown.onGround);
        EXPECT_LT(metresFromRunway(touchdown), 1.0) << withRunway;
        const auto rollStart = standin::gf_stateAt(scenario.airport, scenario.aircraft[1], 300.0);
        EXPECT_LT(metresFromRunway(rollStart), 1.0) << withRunway;
        EXPECT_DOUBLE_EQ(rollStart.track_deg, 240.0);
    }
}

// The stand-in's answers over HTTP: an aircraft planned from the start is where its plan puts it
// that many seconds after start(); one switched off at its stand is parked traffic only.
TEST(StandInScenario, APlanFromTheStartRunsFromTheStartAndASwitchedOffAircraftIsOnlyParked) {
    const standin::Scenario scenario = lf_standArrivalScenario();
    std::atomic<double> now_s{1.7e9 + 0.25};
    standin::RtStandIn service(scenario);
    service.setClock([&] { return now_s.load(); });
    service.start();
    platform::HttpClient http;
    const auto login = http.postForm(service.baseUrl() + "/v4/auth", {{"license", "key"}});
    ASSERT_TRUE(login.ok());
    const std::string guid = nlohmann::json::parse(login.body).at("GUID");
    const auto answer = [&](const std::string& queryType) {
        const auto result = http.postForm(service.baseUrl() + "/v4/traffic", {{"GUID", guid}, {"querytype", queryType}});
        EXPECT_TRUE(result.ok());
        return nlohmann::json::parse(result.body).at("data");
    };
    for (const double since_s : {0.0, 95.0}) {
        SCOPED_TRACE(since_s);
        now_s = 1.7e9 + 0.25 + since_s;
        const nlohmann::json live = answer("locationtraffic");
        ASSERT_TRUE(live.contains("484d1e"));
        EXPECT_FALSE(live.contains("484c4d"));
        const auto expected = standin::gf_stateAt(scenario.airport, scenario.aircraft[0], since_s);
        EXPECT_DOUBLE_EQ(live["484d1e"][1].get<double>(), expected.lat_deg);
        EXPECT_DOUBLE_EQ(live["484d1e"][2].get<double>(), expected.lon_deg);
        EXPECT_DOUBLE_EQ(live["484d1e"][10].get<double>(), now_s.load());  // stamped with the clock
        const nlohmann::json parked = answer("parkedtraffic");
        ASSERT_TRUE(parked.contains("484c4d"));
        EXPECT_EQ(parked["484c4d"][2], "E10");
        EXPECT_FALSE(parked.contains("484d1e"));
    }
    service.stop();
}

// The demo counts the scenario from the program's first login: services that took 11 s to
// start (or a slow start-up of the program) no longer put the arrival on its stand before the
// program has seen it land.
TEST(StandInScenario, APlanFromTheStartCanCountFromTheFirstLogin) {
    const standin::Scenario scenario = lf_standArrivalScenario();
    std::atomic<double> now_s{1.7e9 + 0.25};
    standin::RtStandIn service(scenario);
    service.setClock([&] { return now_s.load(); });
    service.countScenarioFromFirstLogin();
    service.start();
    platform::HttpClient http;
    const auto login = [&] {
        const auto result = http.postForm(service.baseUrl() + "/v4/auth", {{"license", "key"}});
        EXPECT_TRUE(result.ok());
        return nlohmann::json::parse(result.body).at("GUID").get<std::string>();
    };
    const auto latitudeOfArrival = [&](const std::string& guid) {
        const auto result =
            http.postForm(service.baseUrl() + "/v4/traffic", {{"GUID", guid}, {"querytype", "locationtraffic"}});
        EXPECT_TRUE(result.ok());
        return nlohmann::json::parse(result.body).at("data").at("484d1e")[1].get<double>();
    };
    now_s = 1.7e9 + 0.25 + 11.0;  // the program logs in 11 s after the stand-in started
    const std::string guid = login();
    now_s = 1.7e9 + 0.25 + 11.0 + 30.0;
    EXPECT_DOUBLE_EQ(latitudeOfArrival(guid), standin::gf_stateAt(scenario.airport, scenario.aircraft[0], 30.0).lat_deg);
    now_s = 1.7e9 + 0.25 + 200.0;  // a login again (a restart) does not move the clock
    EXPECT_DOUBLE_EQ(latitudeOfArrival(login()),
                     standin::gf_stateAt(scenario.airport, scenario.aircraft[0], 200.0 - 11.0).lat_deg);
    service.stop();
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
