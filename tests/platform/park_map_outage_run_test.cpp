// The demo's park map after a run with an outage of the traffic service (fixtures/park-map/
// outage-run, from a run of the demo with "--outage 35,40"): the static parked aircraft made
// place for TRA5312 during the outage and came back once the service answered again, TRA5312
// was parked on E11 but stood still 52 m beyond its centre, and as the exit began two of the
// service's aircraft were still on their way into the simulator: KLM1901 appeared on E1 and was
// removed 2 s after the exit's removals, DAL1201 was still there when the report was written.
// The map shows the airport as the run left it, as the window's parking band counts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run_files.h"
#include "stand_use.h"

namespace {

const std::filesystem::path kRun = std::filesystem::path(VURN_FIXTURES) / "park-map" / "outage-run";

std::string lf_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// E1 and E8-E12 as the demo's parking file has them.
std::vector<parkmap::Stand> lf_eStands() {
    return {{"E1", 52.3078, 4.759900, 36.0},  {"E8", 52.3078, 4.766420, 24.0},  {"E9", 52.3078, 4.767112, 18.0},
            {"E10", 52.3078, 4.767716, 18.0}, {"E11", 52.3078, 4.768319, 18.0}, {"E12", 52.3078, 4.769099, 30.0}};
}

const parkmap::Stand& lf_stand(const std::vector<parkmap::Stand>& stands, const std::string& id) {
    for (const parkmap::Stand& s : stands)
        if (s.id == id) return s;
    throw std::out_of_range(id);
}

const parkmap::Aircraft& lf_object(const std::vector<parkmap::Aircraft>& aircraft, unsigned long id) {
    for (const parkmap::Aircraft& a : aircraft)
        if (a.objectId == id) return a;
    throw std::out_of_range(std::to_string(id));
}

// The report without the lines of the objects given.
std::string lf_without(const std::string& report, const std::vector<std::string>& objects) {
    std::istringstream in(report);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        bool drop = false;
        for (const std::string& id : objects) drop = drop || line.starts_with(id + " ");
        if (!drop) kept += line + "\n";
    }
    return kept;
}

// With the exit's removals at 103.8 s, whatever came into the simulator during the exit (and left
// later, or never) is no part of the airport the run left: the static parked aircraft the exit
// removed still hold their stands, KLM1901 holds no stand, and the counts are the window's.
TEST(ParkMapOutageRun, TheMapShowsTheAirportAsTheRunLeftIt) {
    const std::string report = lf_text(kRun / "sim-objects.txt");
    const struct {
        const char* name;
        std::string report;
    } cases[]{
        {"as the run left it", report},
        {"without DAL1201, still there", lf_without(report, {"1035"})},
        {"without KLM1901 and DAL1201, that came during the exit", lf_without(report, {"1034", "1035"})},
    };
    std::ifstream logFile(kRun / "Log.txt"), trackLog(kRun / "sim-tracks.txt");
    const parkmap::RunLog log = parkmap::gf_readRunLog(logFile);
    ASSERT_TRUE(log.trafficTakenOut);
    const std::vector<parkmap::Track> tracks = parkmap::gf_readTrackLog(trackLog);
    ASSERT_EQ(tracks.size(), 4u);
    // The window's parking band at the exit: what the map must count.
    std::smatch band;
    const std::string logText = lf_text(kRun / "Log.txt");
    const std::regex bandCounts(R"(# stands (\d+), parked live (\d+), parked static (\d+))");
    ASSERT_TRUE(std::regex_search(logText, band, bandCounts));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.report);
        std::vector<parkmap::Aircraft> aircraft = parkmap::gf_readObjectReport(in);
        parkmap::gf_placeOnTracks(aircraft, tracks);
        std::vector<parkmap::Stand> stands = lf_eStands();
        const parkmap::StandCounts counts = parkmap::gf_assignStandUse(stands, aircraft, log);

        EXPECT_EQ(std::to_string(stands.size()), band[1].str());
        EXPECT_EQ(std::to_string(counts.live), band[2].str());
        EXPECT_EQ(std::to_string(counts.parked), band[3].str());
        for (const auto& [id, holder] : {std::pair{"E8", "EZY1367*"}, std::pair{"E9", "EZY1681*"},
                                         std::pair{"E10", "EZY1155*"}, std::pair{"E12", "KLM1112*"}}) {
            EXPECT_EQ(lf_stand(stands, id).use, parkmap::Stand::Parked) << id;
            EXPECT_EQ(lf_stand(stands, id).holder, holder) << id;
            EXPECT_TRUE(lf_stand(stands, id).removedTails.empty()) << id << ": the exit removed nothing early";
        }
        for (const unsigned long id : {1013UL, 1030UL, 1031UL, 1032UL}) {
            EXPECT_FALSE(lf_object(aircraft, id).removedEarly) << id;
            EXPECT_FALSE(lf_object(aircraft, id).madePlace) << id;
        }
        // Parked on E11 by the program, standing still 52 m north of its centre.
        const parkmap::Stand& e11 = lf_stand(stands, "E11");
        EXPECT_EQ(e11.use, parkmap::Stand::Live);
        EXPECT_EQ(e11.holder, "TRA5312");
        EXPECT_NEAR(e11.holderFromCentre_m, 52.4, 0.5);
        EXPECT_TRUE(parkmap::gf_heldFromOutside(e11));
        EXPECT_EQ(counts.liveBeyondTheCircle, 1);
        // During the outage E12 and E9 made place for TRA5312; the stand limit took KLM903* off E1.
        EXPECT_EQ(counts.madePlace, 2);
        EXPECT_EQ(lf_stand(stands, "E12").madePlaceBy,
                  (std::vector<parkmap::MadePlace>{{"KLM1112*", "TRA5312", 66.9}}));
        EXPECT_EQ(lf_stand(stands, "E9").madePlaceBy, (std::vector<parkmap::MadePlace>{{"EZY1681*", "TRA5312", 74.3}}));
        const parkmap::Stand& e1 = lf_stand(stands, "E1");
        EXPECT_EQ(e1.use, parkmap::Stand::Free) << e1.holder;
        EXPECT_EQ(e1.removedTails, (std::vector<std::pair<std::string, double>>{{"KLM903*", 91.5}}));
        for (const parkmap::Aircraft& a : aircraft) EXPECT_EQ(a.cameAfterTheEnd, a.objectId >= 1034) << a.tail;
    }
}

// Log.txt read in its order: an arrival that left its stand again (pushed back or pulled out)
// is parked nowhere, one towed on is parked where it arrived last; the exit's parking band tells
// that the exit took the traffic out. Lines may end in CR.
TEST(ParkMapOutageRun, ReadsTheLogInItsOrder) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, std::string>> arrived;  // stand, callsign
        bool trafficTakenOut;
    } cases[]{
        {"arrived", "E11     : TRA5312  arrived at stand 21:59:18\n", {{"E11", "TRA5312"}}, false},
        {"pushed back since",
         "E11     : TRA5312  arrived at stand 21:59:18\nE11     : TRA5312  push back 22:10:02\n", {}, false},
        {"pulled out since",
         "E11     : TRA5312  arrived at stand 21:59:18\nE11     : TRA5312  pull out 22:10:02\n", {}, false},
        {"towed on", "E11     : TRA5312  arrived at stand 21:59:18\nE4      : TRA5312  arrived at stand 22:20:40\n",
         {{"E4", "TRA5312"}}, false},
        {"another's push back",
         "E11     : TRA5312  arrived at stand 21:59:18\nE2      : KLM601   push back 22:10:02\n",
         {{"E11", "TRA5312"}}, false},
        {"the exit's band, CRLF",
         "E11     : TRA5312  arrived at stand 21:59:18\r\nExiting: USER CLOSED SIM\r\n"
         "Parking at EHAM: # stands 39, parked live 1, parked static 15\r\n",
         {{"E11", "TRA5312"}}, true},
        {"no band", "Exiting: USER CLOSED SIM\nUser closed Vurn\n", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        const parkmap::RunLog log = parkmap::gf_readRunLog(in);
        std::vector<std::pair<std::string, std::string>> arrived;
        for (const parkmap::ArrivedLine& line : log.arrived) arrived.emplace_back(line.stand, line.callsign);
        EXPECT_EQ(arrived, c.arrived);
        EXPECT_EQ(log.trafficTakenOut, c.trafficTakenOut);
    }
}

}  // namespace
