// The demo's traffic at Schiphol (tools/rt-standin/scenarios/eham.json) against the demo's
// parking file (demo/work/airports): the runway and the taxi routes lie where Schiphol's do,
// clear of the stands. Every aircraft on the ground or low over it (landing, taking off) keeps
// from every stand its radius (the largest aircraft it takes) and half its own wingspan, but for
// the stand an arrival parks on. A runway laid through the stand rows landed aircraft over parked
// ones at 14-26 ft and taxied them 8-15 m past their wing tips.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "closest_pass.h"
#include "core/geo.h"
#include "scenario.h"
#include "start_clearance.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(VURN_FIXTURES) / ".." / "..";
constexpr double kLow_ft = 200.0;  // as the closest pass counts a pass low over a parked aircraft

struct DemoStand {
    std::string id;
    core::Position position;
    double radius_m = 0.0;
};

// The stands of the archive's parking file and of its learned twin.
std::vector<DemoStand> lf_demoStands() {
    std::vector<DemoStand> stands;
    for (const char* folder : {"archive", "learned"}) {
        pugi::xml_document document;
        const fs::path file = kRoot / "demo" / "work" / "airports" / folder / "stock" / "EHAM.xml";
        EXPECT_TRUE(document.load_file(file.c_str())) << file;
        for (const pugi::xpath_node& node : document.select_nodes("//parkpos")) {
            const pugi::xml_node s = node.node();
            stands.push_back({s.attribute("id").as_string(),
                              {s.attribute("latitude").as_double(), s.attribute("longitude").as_double()},
                              s.attribute("radius").as_double()});
        }
    }
    return stands;
}

TEST(StandInDemoLayout, TheRunwayAndTheTaxiRoutesKeepClearOfEveryStand) {
    const standin::Scenario scenario =
        standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    const std::vector<DemoStand> stands = lf_demoStands();
    ASSERT_GT(stands.size(), 30u);
    const trajectorycheck::Wingspans spans =
        trajectorycheck::gf_readWingspans(kRoot / "demo" / "sources" / "dbase.source.xml");
    int checked = 0;
    for (const standin::ScenarioAircraft& aircraft : scenario.aircraft) {
        if (aircraft.kind == standin::FlightKind::Parked || aircraft.kind == standin::FlightKind::Overflight) continue;
        SCOPED_TRACE(aircraft.callsign);
        const double halfSpan_m = trajectorycheck::gf_wingspanOfTitle(spans, aircraft.type) / 2.0;
        // Its whole plan: a period, or the first half hour of one that parks for the day.
        const double length_s = std::min(aircraft.period_s, 1800.0);
        std::string closest;
        double closestRoom_m = 1e9;
        for (double plan_s = 0.0; plan_s < length_s; plan_s += 0.5) {
            const auto state = standin::gf_stateAt(scenario.airport, aircraft, plan_s - aircraft.phase_s);
            if (!state.reported || (!state.onGround && state.alt_ft > scenario.airport.elevation_ft + kLow_ft)) continue;
            ++checked;
            for (const DemoStand& stand : stands) {
                if (stand.id == aircraft.stand) continue;
                const double room_m = core::gf_distanceNm({state.lat_deg, state.lon_deg}, stand.position) *
                                          core::kMetresPerNm -
                                      stand.radius_m - halfSpan_m;
                if (room_m < closestRoom_m) {
                    closestRoom_m = room_m;
                    closest = fmt::format("{:.1f} m from {} at {:.1f} s of its plan ({:.0f} ft, {:.0f} kt)", room_m + stand.radius_m + halfSpan_m,
                                          stand.id, plan_s, state.alt_ft - scenario.airport.elevation_ft,
                                          state.groundSpeed_kt);
                }
            }
        }
        EXPECT_GT(closestRoom_m, 0.0) << "closest: " << closest << "; its half span " << halfSpan_m << " m";
    }
    EXPECT_GT(checked, 10000);
}

}  // namespace

namespace {

// No two flights of the demo on the ground, moving or standing, nearer to each other than half
// their two wingspans at any time, from the service's first answer (24 s before the start) on:
// its landing KLM1366 touched down 20 s before the start on the point where KLM1802 had begun its
// take-off roll 10 s before, and KLM1802 overtook it on the runway 21 m away; the arrivals
// without a stand all parked at the end of one taxi line, where the demo's TRA1691 taxied through
// KLM449 standing there, and the departures all parked on one spot (each now parks on a spot of
// its own). A parked aircraft on the stand an arrival takes is the program's to move (it makes
// place).
TEST(StandInDemoLayout, NoTwoFlightsOnTheGroundComeNearerThanHalfTheirTwoWingspans) {
    const standin::Scenario scenario =
        standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    const trajectorycheck::Wingspans spans =
        trajectorycheck::gf_readWingspans(kRoot / "demo" / "sources" / "dbase.source.xml");
    struct OnGround {
        const standin::ScenarioAircraft* aircraft;
        core::Position at;
        double span_m;
    };
    // Each type's wingspan looked up once, not for every pair at every half second (a search of
    // the whole table by words of the title: seconds of the test under AddressSanitizer).
    std::vector<double> spans_m;
    for (const standin::ScenarioAircraft& aircraft : scenario.aircraft)
        spans_m.push_back(trajectorycheck::gf_wingspanOfTitle(spans, aircraft.type));
    std::string closest;
    double closestRoom_m = 1e9;
    for (double t = -24.0; t < 3600.0; t += 0.5) {
        std::vector<OnGround> onGround;
        for (std::size_t k = 0; k < scenario.aircraft.size(); ++k) {
            const standin::ScenarioAircraft& aircraft = scenario.aircraft[k];
            const auto state = standin::gf_stateAt(scenario.airport, aircraft, t);
            if (state.reported && state.onGround)
                onGround.push_back({&aircraft, {state.lat_deg, state.lon_deg}, spans_m[k]});
        }
        for (std::size_t i = 0; i < onGround.size(); ++i)
            for (std::size_t j = i + 1; j < onGround.size(); ++j) {
                const standin::ScenarioAircraft& a = *onGround[i].aircraft;
                const standin::ScenarioAircraft& b = *onGround[j].aircraft;
                if (!a.stand.empty() && a.stand == b.stand) continue;
                if (a.kind == standin::FlightKind::Parked && b.kind == standin::FlightKind::Parked) continue;
                const double limit_m = (onGround[i].span_m + onGround[j].span_m) / 2.0;
                const double room_m = core::gf_distanceNm(onGround[i].at, onGround[j].at) * core::kMetresPerNm - limit_m;
                if (room_m < closestRoom_m) {
                    closestRoom_m = room_m;
                    closest = fmt::format("{} and {} at {:.1f} s: {:.1f} m apart (limit {:.1f} m)", a.callsign,
                                          b.callsign, t, room_m + limit_m, limit_m);
                }
            }
    }
    EXPECT_GT(closestRoom_m, 0.0) << "closest: " << closest;
}

}  // namespace

namespace {

// The flights counted from the stand-in's start against the periodic ones, for starts at every
// point of the periodic flights' common period: begun at one hour of the day, the demo's service
// landed KLM449 at 98 kt through KLM1366 rolling out at 42 kt ahead of it on the runway (0.7 m).
TEST(StandInDemoLayout, TheFlightsOfTheStartKeepClearOfThePeriodicOnesWhateverTheHourOfTheStart) {
    const standin::Scenario scenario =
        standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json");
    const trajectorycheck::Wingspans spans =
        trajectorycheck::gf_readWingspans(kRoot / "demo" / "sources" / "dbase.source.xml");
    std::vector<double> spans_m;  // each flight's, looked up once
    for (const standin::ScenarioAircraft& aircraft : scenario.aircraft)
        spans_m.push_back(trajectorycheck::gf_wingspanOfTitle(spans, aircraft.type));
    constexpr double kCommonPeriod_s = 1800.0;  // the arrivals' and departures' 900 s, the taxis' 600 s
    const double startOfDay_s = 1.7e9 - std::fmod(1.7e9, kCommonPeriod_s);
    std::string closest;
    double closestRoom_m = 1e9;
    for (double hour_s = 0.0; hour_s < kCommonPeriod_s; hour_s += 50.0) {
        const double start_s = startOfDay_s + hour_s;
        const double shift_s = standin::gf_periodicClockShift_s(scenario, start_s);
        for (double t = -100.0; t < 900.0; t += 0.5) {
            for (std::size_t i = 0; i < scenario.aircraft.size(); ++i) {
                const standin::ScenarioAircraft& own = scenario.aircraft[i];
                if (!own.fromStart) continue;
                const auto ownState = standin::gf_stateAt(scenario.airport, own, t);
                if (!ownState.reported || !ownState.onGround) continue;
                for (std::size_t j = 0; j < scenario.aircraft.size(); ++j) {
                    const standin::ScenarioAircraft& other = scenario.aircraft[j];
                    if (other.fromStart || other.kind == standin::FlightKind::Parked) continue;
                    const auto otherState = standin::gf_stateAt(scenario.airport, other, start_s + t + shift_s);
                    if (!otherState.reported || !otherState.onGround) continue;
                    const double limit_m = (spans_m[i] + spans_m[j]) / 2.0;
                    const double room_m = core::gf_distanceNm({ownState.lat_deg, ownState.lon_deg},
                                                              {otherState.lat_deg, otherState.lon_deg}) *
                                              core::kMetresPerNm -
                                          limit_m;
                    if (room_m < closestRoom_m) {
                        closestRoom_m = room_m;
                        closest = fmt::format("{} and {} at {:.1f} s of a start {:.0f} s into the period: {:.1f} m apart (limit {:.1f} m)",
                                              own.callsign, other.callsign, t, hour_s, room_m + limit_m, limit_m);
                    }
                }
            }
        }
    }
    EXPECT_GT(closestRoom_m, 0.0) << "closest: " << closest;
}

}  // namespace
