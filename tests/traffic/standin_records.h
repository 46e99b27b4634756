#pragma once
// The traffic stand-in's flights as the feed hands them to the program: its states read by the
// feed's record parser, on the test field of the motion scenarios.
#include <algorithm>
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

// The demo's first arrival (KLM1366, a B738 here for the test liveries) on the test field: its
// records for `seconds` of a run from 8 s before its touchdown (the end of the stand-in's 288 s
// final approach, 10 s before the scenario's time 0), those from `cutAfterTouchdown_s` after its
// first record on the runway cut for `outage_s` (an outage of the service on its landing roll).
inline std::vector<feed::LiveTrafficRecord> gf_demoArrivalCutOnItsRoll(int seconds, double cutAfterTouchdown_s,
                                                                       double outage_s) {
    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    const auto arrival = std::find_if(scenario.aircraft.begin(), scenario.aircraft.end(),
                                      [](const standin::ScenarioAircraft& ac) { return ac.callsign == "KLM1366"; });
    if (arrival == scenario.aircraft.end()) return {};
    standin::ScenarioAircraft b738 = *arrival;
    b738.type = "B738";
    const double first_s = 288.0 - b738.phase_s - 8.0;
    auto records = gf_standInRecords(scenario.airport, b738, first_s, first_s + seconds - kFeedDelay_s, 2.0);
    const auto touchdown =
        std::find_if(records.begin(), records.end(), [](const feed::LiveTrafficRecord& r) { return !r.airborne; });
    if (touchdown == records.end()) return {};
    const double from_s = touchdown->recordTime_s + cutAfterTouchdown_s;
    std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
        return r.recordTime_s >= from_s && r.recordTime_s < from_s + outage_s;
    });
    return records;
}

}  // namespace traffictest
