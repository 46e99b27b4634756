// Flight-plan files.
#include <gtest/gtest.h>

#include <sstream>

#include "core/paths.h"
#include "simlink/flight_plan.h"
#include "support/temp_folder.h"

namespace {

// getline drops the line ends, and a final newline adds no empty line. Eight lines are counted
// with or without it, which is why the document test checks the last character separately.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Sets just the three fields these tests vary; the rest keep their defaults.
core::InjectedAircraft aircraft(core::AircraftCategory category, std::string origin, std::string destination) {
    core::InjectedAircraft a;
    a.category = category;
    a.origin = std::move(origin);
    a.destination = std::move(destination);
    return a;
}

// Points the global data folder into a temporary one for each test, so that creating and removing
// the plan folder stays away from the real data.
class FlightPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDataFolder_ = core::g_dataFolder;
        core::g_dataFolder = folder_ / "data";
        // Must follow the assignment above, because the plan folder is placed below g_dataFolder
        // when it is created.
        simlink::gf_createFlightPlanFolder();
    }
    void TearDown() override {
        // The plan folder goes first, while the global still names the temporary location; then
        // the saved path is put back for later tests.
        simlink::gf_removeFlightPlanFolder();
        core::g_dataFolder = savedDataFolder_;
    }
    testsupport::TempFolder folder_;
    std::filesystem::path savedDataFolder_;
};

TEST_F(FlightPlanTest, WritesTheEightLineDocument) {
    EXPECT_EQ(simlink::g_flightPlanFolder, folder_ / "data" / "orig_dest");
    ASSERT_TRUE(std::filesystem::is_directory(simlink::g_flightPlanFolder));
    const auto path = simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(1234);
    EXPECT_EQ(path.filename(), "1234.pln");
    // The writer returns 1 when the file was written and 0 when it could not be opened.
    ASSERT_EQ(simlink::gf_writeFlightPlan(path, aircraft(core::Large, "EDDF", "EGLL")), 1);
    const std::string text = testsupport::readText(path);
    EXPECT_EQ(linesOf(text), (std::vector<std::string>{
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                 "<SimBase.Document Type=\"AceXML\" version=\"4,3\">",
                                 "<FlightPlan.FlightPlan>",
                                 "<FPType>IFR</FPType>",
                                 "<DepartureID>EDDF</DepartureID>",
                                 "<DestinationID>EGLL</DestinationID>",
                                 "</FlightPlan.FlightPlan>",
                                 "</SimBase.Document>",
                             }));
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(FlightPlanTest, FlightRulesFollowTheCategory) {
    // Light, HighPerf and Rotorcraft fly VFR, the other three IFR.
    const std::pair<core::AircraftCategory, const char*> cases[] = {
        {core::Light, "VFR"},    {core::Buzjets, "IFR"},  {core::Large, "IFR"},
        {core::Heavy, "IFR"},    {core::HighPerf, "VFR"}, {core::Rotorcraft, "VFR"}};
    for (const auto& [category, rules] : cases) {
        const auto lines = linesOf(simlink::gf_flightPlanText(aircraft(category, "KJFK", "KBOS")));
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[3], std::string("<FPType>") + rules + "</FPType>") << "category " << category;
    }
}

TEST_F(FlightPlanTest, CodesFromTheServiceCannotBreakTheDocument) {
    // The two codes contain all five characters XML reserves. With < and & side by side, a wrong
    // order of replacement would show: escaping & last would turn &lt; into &amp;lt;.
    const auto lines = linesOf(simlink::gf_flightPlanText(aircraft(core::Large, "A<&B", "\"X'")));
    EXPECT_EQ(lines[4], "<DepartureID>A&lt;&amp;B</DepartureID>");
    EXPECT_EQ(lines[5], "<DestinationID>&quot;X&apos;</DestinationID>");
}

TEST_F(FlightPlanTest, ASecondPlanReplacesTheFileAndAnUnopenableOneFails) {
    const auto path = simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(77);
    ASSERT_EQ(simlink::gf_writeFlightPlan(path, aircraft(core::Large, "EDDF", "EGLL")), 1);
    // The second write must truncate; appending would leave 16 lines and keep EDDF as the first
    // departure.
    ASSERT_EQ(simlink::gf_writeFlightPlan(path, aircraft(core::Light, "EDFE", "EDFM")), 1);
    const auto lines = linesOf(testsupport::readText(path));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "<DepartureID>EDFE</DepartureID>");
    // The folder "missing" was never created and the writer does not create it, so opening fails.
    EXPECT_EQ(simlink::gf_writeFlightPlan(folder_ / "missing" / "1.pln", aircraft(core::Large, "A", "B")), 0);
}

TEST_F(FlightPlanTest, TheFolderIsRemovedWithItsFiles) {
    // Puts a file into the folder first, so that removal has to work on a folder that is not
    // empty.
    simlink::gf_writeFlightPlan(simlink::g_flightPlanFolder / "5.pln", aircraft(core::Large, "EDDF", "EGLL"));
    simlink::gf_removeFlightPlanFolder();
    EXPECT_FALSE(std::filesystem::exists(simlink::g_flightPlanFolder));
    simlink::gf_removeFlightPlanFolder();  // again: nothing to do, nothing raised
}

}  // namespace
