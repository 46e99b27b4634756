// The end-of-run report of the aircraft a run created in the simulated simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/simconnect/sim_object_report.h"
#include "platform/simconnect/sim_scenario.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulated_simulator.h"
#include "label_layout.h"
#include "stand_use.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A connection with definition 402 set to an object's latitude and longitude, to move it by.
HANDLE lf_openWithPositionDefinition() {
    HANDLE handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
    SimConnect_AddToDataDefinition(handle, 402, "Plane Latitude", "degree");
    SimConnect_AddToDataDefinition(handle, 402, "Plane Longitude", "degree");
    return handle;
}

TEST(SimObjectReport, TellsWhereEachCreatedAircraftWentAndWhetherItIsStillThere) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt",
                           "flight_running = false\nobject_report = objects.txt\ntrack_log = tracks.txt\n");
    {
        platform::SimulatedSimulatorSession session(work.path());
        auto& sim = session.simulator();
        HANDLE handle = lf_openWithPositionDefinition();
        ASSERT_NE(handle, nullptr);
        SimConnect_AICreateNonATCAircraft(handle, "Jet A", "DLH123", {52.0, 4.0, 3000, 0, 0, 90, 0, 250}, 104);
        SimConnect_AICreateNonATCAircraft(handle, "Jet B", "KLM45", {52.3, 4.7, 0, 0, 0, 0, 1, 0}, 104);
        sim.addForeignAircraft("Other Jet", "N1", 52.1, 4.1, 5000);
        const auto objects = sim.aiObjects();
        ASSERT_EQ(objects.size(), 3u);
        const double moved[2] = {52.1, 4.0};  // 6 nm north
        ASSERT_EQ(SimConnect_SetDataOnSimObject(handle, 402, objects[0].objectId, 0, 0, sizeof moved,
                                                const_cast<double*>(moved)),
                  S_OK);
        sim.advanceMs(2500);  // the removal's time is the simulator's
        SimConnect_AIRemoveObject(handle, objects[0].objectId, 105);
        SimConnect_CallDispatch(handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr);
    }
    const auto lines = linesOf(work / "objects.txt");
    ASSERT_EQ(lines.size(), 3u) << "the foreign aircraft is not the run's";
    EXPECT_EQ(lines[0], "2 aircraft created, 1 removed");
    EXPECT_NE(lines[1].find("DLH123   created at 52.0000,4.0000   3000 ft, last at 52.1000,4.0000"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find("moved   6.0 nm, removed at 2.5 s: Jet A"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("KLM45"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("moved   0.0 nm, still there: Jet B"), std::string::npos) << lines[2];

    // The track log: each created aircraft with its positions, the creation first.
    const auto tracks = linesOf(work / "tracks.txt");
    ASSERT_EQ(tracks.size(), 5u);
    EXPECT_TRUE(tracks[0].starts_with("object\t")) << tracks[0];
    EXPECT_NE(tracks[0].find("\tDLH123\t"), std::string::npos) << tracks[0];
    // The session's clock runs in real time: a slow machine (a sanitizer's build) may have moved
    // it on by some milliseconds between the calls, so the times are held to before the removal.
    const auto afterTime = [](const std::string& line) { return line.substr(line.find('\t') + 1); };
    const auto time_us = [](const std::string& line) { return std::stoll(line.substr(0, line.find('\t'))); };
    EXPECT_TRUE(afterTime(tracks[1]).starts_with("52.000000000\t4.000000000\t3000.000\t")) << tracks[1];
    EXPECT_TRUE(afterTime(tracks[2]).starts_with("52.100000000\t4.000000000\t")) << tracks[2];
    EXPECT_LE(time_us(tracks[1]), time_us(tracks[2]));
    EXPECT_LT(time_us(tracks[2]), 2'500'000);
    EXPECT_NE(tracks[3].find("\tKLM45\t"), std::string::npos) << tracks[3];
}

// The demo's park map from the report: of the aircraft last at a stand, the one that left last
// holds it; a static parked aircraft that left before a live one took its stand made place.
TEST(SimObjectReport, TellsTheParkMapWhoHoldsEachStandWhoMadePlaceAndWhoLeftEarly) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt", "flight_running = false\n");
    platform::SimulatedSimulatorSession session(work.path());
    auto& sim = session.simulator();
    HANDLE handle = lf_openWithPositionDefinition();
    ASSERT_NE(handle, nullptr);
    // Stands 0.001° of longitude (about 68 m) apart along 52 N.
    std::vector<parkmap::Stand> stands;
    for (const char* id : {"A1", "A2", "A3", "A4"})
        stands.push_back({id, 52.0, 4.0 + 0.001 * static_cast<double>(stands.size()), 20.0});
    const auto create = [&](const char* tail, double lon, DWORD request) {
        SimConnect_AICreateNonATCAircraft(handle, "Jet", tail, {52.0, lon, 0, 0, 0, 0, 1, 0}, request);
        return sim.aiObjects().back().objectId;
    };
    const auto moveTo = [&](DWORD object, double lon) {
        const double at[2] = {52.0, lon};
        SimConnect_SetDataOnSimObject(handle, 402, object, 0, 0, sizeof at, const_cast<double*>(at));
    };
    // The arrival comes first in the report: the order of leaving decides, not the list's.
    const DWORD arrival = create("KLM5312", 4.010, 1);   // taxis onto A1
    const DWORD madePlace = create("KLM9*", 4.000, 2);   // A1: made place for the arrival
    create("DLH1*", 4.001, 3);                            // A2: parked to the end
    const DWORD departed = create("BAW22", 4.002, 4);     // A3: left, then a parked one came
    create("DLH1607", 4.00115, 8);                        // a departure 10 m from A2 at the end
    const DWORD limited = create("KLM1112*", 4.003, 9);   // A4: removed at the stand limit
    sim.advanceMs(5000);
    SimConnect_AIRemoveObject(handle, madePlace, 5);
    SimConnect_AIRemoveObject(handle, departed, 6);
    SimConnect_AIRemoveObject(handle, limited, 10);
    sim.advanceMs(5000);
    moveTo(arrival, 4.000);
    create("EZY7*", 4.002, 7);
    SimConnect_CallDispatch(handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr);

    std::vector<parkmap::Aircraft> aircraft;
    std::istringstream report(platform::gf_simObjectReport(sim));
    for (std::string line; std::getline(report, line);)
        if (auto a = parkmap::gf_parseObjectLine(line)) aircraft.push_back(*a);
    ASSERT_EQ(aircraft.size(), 7u);
    ASSERT_EQ(aircraft[1].tail, "KLM9*");
    EXPECT_DOUBLE_EQ(aircraft[1].removedAt_s, 5.0);
    // Its track (as sim-tracks.txt gives it): taxiing past A2 when the run ended.
    ASSERT_EQ(aircraft[4].tail, "DLH1607");
    aircraft[4].standing = parkmap::gf_stoodStillAtTheEnd({8.0, 9.0, 10.0}, {{52.0, 4.0009}, {52.0, 4.0010}, {52.0, 4.00115}});
    // The arrival stopped on A1 half a second before the run ended holds it, parked there once
    // Log.txt says it arrived (the window counts it then); creeping toward it at 2 kt, it did not
    // yet.
    aircraft[0].standing = parkmap::gf_stoodStillAtTheEnd({8.0, 9.5, 10.0}, {{52.0, 3.99995}, {52.0, 4.000}, {52.0, 4.000}});
    ASSERT_TRUE(aircraft[0].standing);
    EXPECT_FALSE(parkmap::gf_stoodStillAtTheEnd({9.0, 9.5, 10.0}, {{52.0, 3.99997}, {52.0, 3.99998}, {52.0, 3.99999}}));
    {
        std::vector<parkmap::Stand> notYetLogged = stands;
        std::vector<parkmap::Aircraft> same = aircraft;
        parkmap::gf_assignStandUse(notYetLogged, same);
        EXPECT_EQ(notYetLogged[0].use, parkmap::Stand::Arriving) << "on A1's centre, its arrival not yet logged";
    }
    const parkmap::StandCounts counts =
        parkmap::gf_assignStandUse(stands, aircraft, {{}, {{"A1", "KLM5312"}}});
    EXPECT_EQ(stands[0].use, parkmap::Stand::Live);
    EXPECT_TRUE(stands[0].madePlace);
    EXPECT_TRUE(aircraft[1].madePlace);
    EXPECT_FALSE(aircraft[0].madePlace);
    EXPECT_EQ(stands[1].use, parkmap::Stand::Parked) << "a departure passing the stand holds nothing";
    EXPECT_EQ(stands[1].holder, "DLH1*");
    EXPECT_EQ(stands[0].holder, "KLM5312");
    EXPECT_EQ(stands[0].madePlaceBy, (std::vector<parkmap::MadePlace>{{"KLM9*", "KLM5312", 5.0}}));
    EXPECT_EQ(stands[2].use, parkmap::Stand::Parked) << "the parked aircraft came after the live one left";
    EXPECT_FALSE(stands[2].madePlace);
    EXPECT_EQ(stands[3].use, parkmap::Stand::Free);
    // Removed before the end for no arrival at its stand: no made-place mark, but said when.
    ASSERT_EQ(aircraft[5].tail, "KLM1112*");
    EXPECT_TRUE(aircraft[5].removedEarly);
    EXPECT_FALSE(aircraft[5].madePlace);
    EXPECT_FALSE(aircraft[1].removedEarly);
    EXPECT_FALSE(stands[3].madePlace);
    EXPECT_EQ(stands[3].removedTails, (std::vector<std::pair<std::string, double>>{{"KLM1112*", 5.0}}));
    EXPECT_TRUE(stands[0].removedTails.empty());
    EXPECT_EQ(counts.parked, 2);
    EXPECT_EQ(counts.live, 1);
    EXPECT_EQ(counts.madePlace, 1);
}

// Stands close together: each label near its own stand and joined to it by a leader line,
// none over another label, a stand's circle or a leader line (the demo's row of stands E8 to
// E12, 32 px apart, with labels of three lines 60 px wide).
TEST(ParkMapLabels, NoLabelOverlapsAnotherAndEachLeadsToItsOwnStand) {
    std::vector<parkmap::Circle> stands;
    for (int i = 0; i < 12; ++i) stands.push_back({300.0 + 32.0 * i, 300.0, 14.0});
    for (int i = 0; i < 12; ++i) stands.push_back({300.0 + 32.0 * i, 430.0, 14.0});  // a second row below
    std::vector<parkmap::LabelRequest> labels;
    for (const parkmap::Circle& c : stands) labels.push_back({c, 60.0, 42.0});
    const auto placed = parkmap::gf_placeLabels(labels, stands, {0, 0, 1600, 1000});
    ASSERT_EQ(placed.size(), labels.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(placed[i].has_value());
        const parkmap::Box& box = placed[i]->box;
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (j != i && placed[j]) {
                EXPECT_FALSE(box.overlaps(placed[j]->box, 0.0)) << j;
            }
        }
        for (const parkmap::Circle& c : stands) EXPECT_FALSE(parkmap::detail::lf_circleMeetsBox(c, box, 0.0));
        // Its leader ends on its own stand's rim, starts on its box and crosses no other label.
        const parkmap::Circle& own = stands[i];
        const parkmap::Segment& leader = placed[i]->leader;
        EXPECT_NEAR(std::hypot(leader.x1 - own.x, leader.y1 - own.y), own.r, 1e-6);
        EXPECT_TRUE(leader.x0 >= box.x0 - 1e-6 && leader.x0 <= box.x1 + 1e-6);
        EXPECT_TRUE(leader.y0 >= box.y0 - 1e-6 && leader.y0 <= box.y1 + 1e-6);
        EXPECT_LT(std::hypot(leader.x1 - leader.x0, leader.y1 - leader.y0), 150.0) << "near its stand";
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (j != i && placed[j]) {
                EXPECT_FALSE(parkmap::detail::lf_segmentMeetsBox(leader, placed[j]->box, 0.0)) << j;
            }
        }
    }
}

TEST(SimObjectReport, IsWrittenOnlyWhenTheScenarioAsks) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt", "flight_running = false\n");
    { platform::SimulatedSimulatorSession session(work.path()); }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
