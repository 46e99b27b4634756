// The end-of-run report of the aircraft a run created in the simulated simulator.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/simconnect/sim_scenario.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulated_simulator.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SimObjectReport, TellsWhereEachCreatedAircraftWentAndWhetherItIsStillThere) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt",
                           "flight_running = false\nobject_report = objects.txt\ntrack_log = tracks.txt\n");
    {
        platform::SimulatedSimulatorSession session(work.path());
        auto& sim = session.simulator();
        HANDLE handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
        SimConnect_AddToDataDefinition(handle, 402, "Plane Latitude", "degree");
        SimConnect_AddToDataDefinition(handle, 402, "Plane Longitude", "degree");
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
    EXPECT_TRUE(tracks[1].starts_with("0\t52.000000000\t4.000000000\t3000.000\t")) << tracks[1];
    EXPECT_TRUE(tracks[2].starts_with("0\t52.100000000\t4.000000000\t")) << tracks[2];
    EXPECT_NE(tracks[3].find("\tKLM45\t"), std::string::npos) << tracks[3];
}

TEST(SimObjectReport, IsWrittenOnlyWhenTheScenarioAsks) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt", "flight_running = false\n");
    { platform::SimulatedSimulatorSession session(work.path()); }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
