// The demo's outage of the traffic service at other times: the demo's scenario, moved to the
// test field with its stands and its parked aircraft, the program starting with the service's
// first answer and reading it every 2 s, the service gone for 20 or 25 s from 20, 25, ..., 60 s
// after the start. Every aircraft moves as an airliner through the outage and after it (the
// checker with every rule and the served tracks, as the demo's check holds it), and none passes
// a parked aircraft nearer than half their two wingspans. Run in the scenario's simulated time
// up to half a minute after the outage's records would have been flown (the outage and its
// aftermath, not the whole period), without the overflights far above, which would double its
// cost (a cruise through an outage is outage_motion_test's). In the demo, the outage at 30 s
// sent taxiing aircraft from 0 to 22-30 kt within a frame; at 45 s an arrival passed the parked
// aircraft on its stand at 10.7 m and never reached the stand; at 20 s an arrival braked at
// 8 kt/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "motion_scenario.h"
#include "standin_records.h"
#include "catalogue/aircraft_types.h"
#include "traffic/parked_aircraft.h"

namespace traffictest {
namespace {

// The parked aircraft are KLM 737s, as the live ones here (the closest pass takes their wingspan).
constexpr const char* kParkedTitle = "Airliner 737-800 KLM";
constexpr int kAftermath_s = 30;

// The outage: from so many seconds after the start, for so many.
struct Outage {
    int from_s;
    int length_s;
};

class DemoOutageSweep : public MotionScenario, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        openTheScenariosStands();
        parkTheScenariosParkedAircraft();
    }

    // The stands of the parked aircraft and of the arrivals, with their headings, at the park
    // airport (the scenario's airport at the test field).
    void openTheScenariosStands() {
        airports::g_airports.push_back(
            {scenario.airport.icao, "", kFieldLat, kFieldLon, static_cast<float>(kFieldElevation_ft)});
        airports::g_parkAirportCode = scenario.airport.icao;
        airports::g_parkAirportAltitude_ft = kFieldElevation_ft;
        airports::g_stands.clear();
        std::set<std::string> opened;
        for (const standin::ScenarioAircraft& ac : scenario.aircraft) {
            if (ac.stand.empty() || !opened.insert(ac.stand).second) continue;
            standin::ScenarioAircraft standing = ac;  // where it stands when parked: on its stand
            standing.kind = standin::FlightKind::Parked;
            const standin::AircraftState at = standin::gf_stateAt(scenario.airport, standing, 0.0);
            airports::g_stands.emplace_back(ac.stand, std::vector<airports::StandOption>{}, at.lat_deg, at.lon_deg,
                                            at.track_deg * core::kRadiansPerDegree, 30.0, false, false, false);
            airports::g_stands.back().number = static_cast<std::uint32_t>(airports::g_stands.size());
            standNumbers[ac.stand] = airports::g_stands.back().number;
        }
    }

    // The scenario's parked aircraft as static parked aircraft on their stands.
    void parkTheScenariosParkedAircraft() {
        std::uint32_t id = 0;
        for (const standin::ScenarioAircraft& ac : scenario.aircraft) {
            if (ac.kind != standin::FlightKind::Parked) continue;
            const airports::Stand& stand = airports::g_stands[standNumbers.at(ac.stand) - 1];
            traffic::ParkedAircraft& parked = traffic::g_parkedAircraft.emplace_back();
            parked.callsign = asKlm(ac.callsign) + "*";
            parked.model = "B738";
            parked.size = catalogue::gf_wingspanOf(parked.model);
            parked.state = traffic::StateInSim;
            parked.objectId = link.sim->addForeignAircraft(kParkedTitle, parked.callsign, stand.latitude, stand.longitude,
                                                           kFieldElevation_ft + kParkedCg_ft);
            watchParked(parked.objectId, parked.callsign, stand.latitude, stand.longitude);
            parked.id = ++id;
            parked.standId = stand.number;
            parked.standLat_deg = stand.latitude;
            parked.standLon_deg = stand.longitude;
            parked.standHeading_rad = stand.heading;
        }
    }

    // The liveries here are KLM's: each aircraft one, under its own number.
    static std::string asKlm(const std::string& callsign) {
        std::string digits;
        for (const char c : callsign)
            if (c >= '0' && c <= '9') digits += c;
        return "KLM" + digits;
    }

    // The live aircraft's records as the service serves them every 2 s, from the first answer's
    // oldest snapshot (24 s before the start) on, none while it is gone.
    std::vector<std::vector<feed::LiveTrafficRecord>> servedRecords(const Outage& outage, int seconds) const {
        std::vector<std::vector<feed::LiveTrafficRecord>> tracks;
        for (standin::ScenarioAircraft ac : scenario.aircraft) {
            if (ac.kind == standin::FlightKind::Parked) continue;  // the parked traffic's, not the live feed's
            if (ac.kind == standin::FlightKind::Overflight) continue;  // far above the outage's faults
            ac.type = "B738";
            ac.callsign = asKlm(ac.callsign);
            auto records = gf_standInRecords(scenario.airport, ac, -24.0, seconds - kFeedDelay_s, 2.0);
            std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
                const double t = r.recordTime_s - 1.7e9;
                return t >= outage.from_s - 1e-6 && t < outage.from_s + outage.length_s - 1e-6;
            });
            if (!records.empty()) tracks.push_back(std::move(records));
        }
        return tracks;
    }

    // "ground speed change: 12, nose: 3" of the broken-rule stretches: what there is to mend.
    static std::string stretchesByRule(const std::vector<testsupport::Violation>& broken) {
        std::map<std::string, int> counts;
        for (const testsupport::BrokenStretch& s : testsupport::gf_brokenStretches(broken)) ++counts[s.rule];
        std::string text;
        for (const auto& [rule, count] : counts) text += (text.empty() ? "" : ", ") + rule + ": " + std::to_string(count);
        return text;
    }

    // How many stretches began before the time: faults of the start, not of the outage.
    static std::size_t stretchesBefore(const std::vector<testsupport::Violation>& broken, int time_s) {
        const auto stretches = testsupport::gf_brokenStretches(broken);
        return static_cast<std::size_t>(std::count_if(stretches.begin(), stretches.end(), [&](const auto& s) {
            return s.first_us < std::int64_t{time_s} * 1'000'000;
        }));
    }

    // The tracks that move between the start and some seconds before the run's end (when their
    // records fall due): one standing all along (on its stand, or stopped there before the start)
    // is no live object, nor one first served moving as the run ends.
    static std::size_t movingWithinTheRun(const std::vector<std::vector<feed::LiveTrafficRecord>>& tracks,
                                          int seconds) {
        constexpr double kCreatedWithin_s = 10.0;
        return static_cast<std::size_t>(std::count_if(tracks.begin(), tracks.end(), [&](const auto& records) {
            return std::any_of(records.begin(), records.end(), [&](const feed::LiveTrafficRecord& r) {
                const double due_s = r.recordTime_s - 1.7e9 + kFeedDelay_s;
                return r.recordTime_s >= 1.7e9 && due_s <= seconds - kCreatedWithin_s &&
                       (r.airborne || r.groundSpeed_kt > 0.0);
            });
        }));
    }

    const standin::Scenario scenario = gf_demoScenarioOnTheTestField();
    std::map<std::string, std::uint32_t> standNumbers;
};

// Outages whose aftermath the motion does not yet hold within every rule: each names what it
// still breaks, so that the case runs again, and must pass, once its fault is mended.
const char* openFaultOf(const Outage& outage) {
    static const std::map<std::pair<int, int>, const char*> kOpen = {
    };
    const auto open = kOpen.find({outage.from_s, outage.length_s});
    return open == kOpen.end() ? nullptr : open->second;
}

TEST_P(DemoOutageSweep, EveryAircraftMovesAsAnAirlinerAndKeepsClearOfTheParkedOnes) {
    const Outage outage{std::get<0>(GetParam()), std::get<1>(GetParam())};
    if (const char* fault = openFaultOf(outage)) GTEST_SKIP() << "open fault: " << fault;
    // The records of the outage's end fall due the feed's delay later; half a minute after that.
    const int seconds = outage.from_s + outage.length_s + kFeedDelay_s + kAftermath_s;
    handEvery_s = 2.0;
    bufferedStart = true;
    checker = testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; });
    const auto tracks = servedRecords(outage, seconds);
    runTracks(tracks, seconds);
    takeAllOut();
    // Every live aircraft served moving is created (once at least: a removal may bring it back).
    EXPECT_GE(testsupport::gf_objectHistories(*link.sim).size(), movingWithinTheRun(tracks, seconds));
    const std::vector<testsupport::Violation> broken = violations();
    EXPECT_EQ(summary(broken), "") << stretchesByRule(broken) << "; "
                                   << stretchesBefore(broken, outage.from_s + kFeedDelay_s)
                                   << " of them before the first record missed fell due";
}

INSTANTIATE_TEST_SUITE_P(Outages, DemoOutageSweep,
                         ::testing::Combine(::testing::Values(20, 25, 30, 35, 40, 45, 50, 55, 60), ::testing::Values(20, 25)),
                         [](const auto& info) {
                             return "From" + std::to_string(std::get<0>(info.param)) + "sFor" +
                                    std::to_string(std::get<1>(info.param)) + "s";
                         });

}  // namespace
}  // namespace traffictest
