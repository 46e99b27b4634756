#pragma once
// The traffic stand-in's flights as the feed hands them to the program: its states read by the
// feed's record parser, on the test field of the motion scenarios.
#include <string>
#include <vector>

#include "feed/live_record_parser.h"
#include "motion_scenario.h"
#include "scenario.h"

namespace traffictest {

// The records the feed hands for the aircraft over the time, every 5 s (or as given).
inline std::vector<feed::LiveTrafficRecord> gf_standInRecords(const standin::ScenarioAirport& airport,
                                                              const standin::ScenarioAircraft& ac, double from_s,
                                                              double to_s, double every_s = kRecordEvery_s) {
    feed::LiveFilter filter;
    filter.rangeCentre = {50.0, 8.5};
    filter.range_nm = 40.0;
    filter.qnh_hPa = airport.qnh_hPa;
    filter.parkElevation_ft = kFieldElevation_ft;  // as when the park airport is read
    filter.parkAirport = core::Position{kFieldLat, kFieldLon};
    std::vector<feed::LiveTrafficRecord> out;
    feed::BlockState block;
    for (double t = from_s; t < to_s; t += every_s) {
        feed::LineEffects effects;
        const auto state = standin::gf_stateAt(airport, ac, t);
        if (!state.reported) continue;
        if (auto record = feed::processLine(standin::gf_liveTrafficArray(ac, state, 1.7e9 + t), filter, block, effects))
            out.push_back(*record);
    }
    return out;
}

// The demo's scenario moved to the test field: the runway moves with the airport, the same way
// from the airport's point.
inline standin::Scenario gf_demoScenarioOnTheTestField() {
    standin::Scenario scenario = standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    if (scenario.airport.runwayLat_deg && scenario.airport.runwayLon_deg) {
        *scenario.airport.runwayLat_deg += kFieldLat - scenario.airport.lat_deg;
        *scenario.airport.runwayLon_deg += kFieldLon - scenario.airport.lon_deg;
    }
    scenario.airport.lat_deg = kFieldLat;
    scenario.airport.lon_deg = kFieldLon;
    scenario.airport.elevation_ft = kFieldElevation_ft;
    return scenario;
}

}  // namespace traffictest
