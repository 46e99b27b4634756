// The scenario of the simulated simulator.
#include <gtest/gtest.h>

#include "platform/simconnect/sim_scenario.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulated_simulator.h"
#include "support/temp_folder.h"

namespace {

// One text mixes good and bad lines, so the test also shows that a bad line does not stop the
// settings around it from being read. Spaces around the equals sign are optional, and text after #
// is dropped, even behind a value.
TEST(SimScenario, ReadsEverySettingAndReportsWhatItDoesNotUnderstand) {
    const auto scenario = platform::gf_parseSimScenario(
        "# demo\n"
        "generation = 2024\n"
        "user_position = 47.4647, 8.5492   # a stand\n"
        "user_altitude_ft = 1416\n"
        "ground_elevation_ft=1408\n"
        "frame_rate = 45.5\n"
        "flight_running = false\n"
        "zulu = 2025 32 3600\n"
        "installed_title = Airliner Blue\n"
        "installed_title = Cessna Red\n"
        "refused_title = Broken Jet\n"
        "user_title = Little Plane\n"
        "frame_rate = fast\n"
        "colour = green\n"
        "no equals sign\n");
    EXPECT_EQ(scenario.generation.applicationName, "SunRise");
    EXPECT_DOUBLE_EQ(scenario.userLat_deg, 47.4647);
    EXPECT_DOUBLE_EQ(scenario.userLon_deg, 8.5492);
    EXPECT_DOUBLE_EQ(scenario.userAlt_ft, 1416);
    EXPECT_DOUBLE_EQ(scenario.groundElevation_ft, 1408);
    // The later "frame_rate = fast" must leave this earlier good value in place.
    EXPECT_DOUBLE_EQ(scenario.frameRate, 45.5);
    EXPECT_FALSE(scenario.flightRunning);
    ASSERT_TRUE(scenario.zulu);
    EXPECT_EQ(scenario.zulu->dayOfYear, 32);
    // A repeated installed_title adds to the list in file order instead of replacing the title
    // before it.
    EXPECT_EQ(scenario.installedTitles, (std::vector<std::string>{"Airliner Blue", "Cessna Red"}));
    EXPECT_EQ(scenario.refusedTitles, (std::vector<std::string>{"Broken Jet"}));
    EXPECT_EQ(scenario.userTitle, "Little Plane");
    // Problems hold the offending lines whole and in file order, whether the value, the key or the
    // form was wrong.
    EXPECT_EQ(scenario.problems, (std::vector<std::string>{"frame_rate = fast", "colour = green", "no equals sign"}));
}

// The scenario file has to exist before the session is constructed, and the inner braces end the
// session so that the last open meets no simulator.
TEST(SimScenario, ASessionInstallsAStartedSimulatorFromTheWorkingFolder) {
    testsupport::TempFolder work;
    testsupport::writeFile(work / "SimScenario.txt", "generation = 2024\nuser_position = 10, 20\n");
    HANDLE handle = nullptr;
    {
        platform::SimulatedSimulatorSession session(work.path());
        EXPECT_EQ(session.simulator().user().lat_deg, 10);
        ASSERT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), S_OK);
        EXPECT_TRUE(session.simulator().flightRunning());
    }
    EXPECT_NE(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), S_OK) << "uninstalled with the session";
}

}  // namespace
