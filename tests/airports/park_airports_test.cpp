/*
 * Checks the list of park airports: a text file and a third-party folder are read into a shared
 * list, sorted by distance from the user's aircraft, and changed entries are written back to the
 * text file. The list, the airport table, the loaded airport and the services are state shared by
 * the whole module, so the fixture sets them up before a test and resets most of them afterwards.
 * Tests put files into a working folder, call the module, then compare its snapshot, the file
 * text, the log and the main window flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/airport_list.h"
#include "airports/park_airport_services.h"
#include "airports/park_airports.h"
#include "core/main_window.h"
#include "support/log_capture.h"
#include "support/working_folder.h"

namespace {

using airports::ParkAirportEntry;

// XXXX, KJFK and ZZZZ are absent here, which is what makes them unknown airports in the tests. The
// coordinates decide the expected sort orders.
const char* const kAirports = R"(<airports>
	<airport code="EBBR" iata="BRU" lat="50.901389" lon="4.484444" alt="184" />
	<airport code="EGLL" iata="LHR" lat="51.4775" lon="-0.461389" alt="83" />
	<airport code="EHAM" iata="AMS" lat="52.308601" lon="4.763889" alt="-11" />
	<airport code="EHLE" iata="LEY" lat="52.460278" lon="5.527222" alt="-13" />
	<airport code="EHRD" iata="RTM" lat="51.956944" lon="4.437222" alt="-15" />
</airports>)";

// D7 and E9 are the stands known at EHAM, so Z1 counts as unknown there.
const char* const kEhamParking = "<parkpositions><parkpos id=\"D7\"/><parkpos id=\"E9\"/></parkpositions>";

// About 0.6 nm from EBBR, 85 nm from EHAM and 101 nm from EHLE.
const core::Position kNearBrussels{50.9, 4.5};
const core::Position kNearLelystad{52.46, 5.5};

class ParkAirports : public ::testing::Test {
protected:
    void SetUp() override {
        airports::detail::resetAirportLists();
        testsupport::writeFile(folder_ / "input/airports_msfs.xml", kAirports);
        ASSERT_TRUE(airports::gf_readAirportsFrom(folder_ / "input/airports_msfs.xml"));
        testsupport::writeFile(folder_ / "airports/archive/stock/EHAM.xml", kEhamParking);
        airports::ParkAirportServices services;
        // The lambda reads user_ when it is called, so a test can move the aircraft after SetUp by
        // assigning user_.
        services.userAircraftPosition = [this] { return user_; };
        airports::gf_setParkAirportServices(std::move(services));
        airports::gf_clearParkAirports();
        airports::gf_setLoadedParkAirport("");
    }
    void TearDown() override {
        airports::gf_clearParkAirports();
        // The stored lambda holds a pointer to this fixture, so it must be replaced before the
        // fixture is destroyed.
        airports::gf_setParkAirportServices({});
        airports::detail::resetAirportLists();
    }

    static std::vector<std::string> codes() {
        std::vector<std::string> list;
        // The comma is added even without a stand, so "EHLE," stands for EHLE with no stand.
        for (const ParkAirportEntry& e : airports::gf_parkAirportsSnapshot()) list.push_back(e.code + "," + e.stand);
        return list;
    }
    std::string file() const { return testsupport::readText(folder_ / "airports/my_park_airports.txt"); }

    testsupport::WorkingFolder folder_;
    core::Position user_ = kNearBrussels;
};

TEST_F(ParkAirports, ReadsTheFileAndTheThirdpartyFolderNearestFirst) {
    // Two lines survive: EHAM,D7 despite its CRLF ending, and "EBBR , Z99" once the blanks around
    // the comma are trimmed. Three fields, an unknown code and a second EHAM are dropped with a
    // log line.
    testsupport::writeFile(folder_ / "airports/my_park_airports.txt",
                           "EHAM,D7\r\n\n  \nEGLL,A12,B3\nXXXX\nEHAM\nEBBR , Z99\n");
    // Of these four files one adds an entry: EHLE.xml. The .txt file adds nothing more, EBBR is
    // already in the list, and ZZZZ is not a known airport.
    testsupport::writeFile(folder_ / "airports/my_thirdparty/EHLE.xml", "x");
    testsupport::writeFile(folder_ / "airports/my_thirdparty/EHLE.txt", "x");
    testsupport::writeFile(folder_ / "airports/my_thirdparty/EBBR.xml", "x");
    testsupport::writeFile(folder_ / "airports/my_thirdparty/ZZZZ.xml", "x");
    testsupport::LogCapture log;

    EXPECT_FALSE(airports::gf_readParkAirports(false));
    // Nearest first from Brussels; a reserved stand the parking file does not know is kept.
    EXPECT_EQ(codes(), (std::vector<std::string>{"EBBR,Z99", "EHAM,D7", "EHLE,"}));
    EXPECT_FALSE(core::g_mainWindow.parkAirportOk.load());
    const std::string text = log.text();
    for (const char* line : {"my_park_airports.txt:EGLL,A12,B3 wrong syntax, skipped", "airport XXXX is unknown",
                             "my_park_airports.txt:EHAM double, skipped", "EBBR stand Z99 is unknown",
                             "2 park airports read from \"my_park_airports.txt\"", "1 park airport added from"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    const auto first = airports::gf_parkAirportsSnapshot().front();
    // The distance kept in the entry must be the one from the user's position to the airport's own
    // coordinates.
    EXPECT_NEAR(first.distance_nm, core::gf_distanceNm(kNearBrussels, {first.latitude, first.longitude}), 1e-9);
    EXPECT_EQ(airports::gf_firstParkAirport(), (core::Position{50.901389, 4.484444}));
}

TEST_F(ParkAirports, ValidityOfTheList) {
    struct Case {
        const char* content;
        bool valid;
    };
    const Case cases[] = {
        {"EHAM,D7\n", true},
        {"EHAM\nEHAM,E9\n", true},         // a double line does not make the file invalid
        {"EGLL,A1,B2\nEHAM\n", true},      // nor does a wrong syntax
        {"EHAM,Z1\n", false},              // an unknown stand does
        {"EGLL,A1\n", false},              // (EGLL has no parking file)
        {"KJFK\nEHAM\n", false},           // and so does an unknown airport
    };
    // The return value and the main window flag must agree after a read, so both are compared with
    // the same expectation.
    for (const Case& c : cases) {
        testsupport::writeFile(folder_ / "airports/my_park_airports.txt", c.content);
        EXPECT_EQ(airports::gf_readParkAirports(false), c.valid) << c.content;
        EXPECT_EQ(core::g_mainWindow.parkAirportOk.load(), c.valid) << c.content;
    }
}

TEST_F(ParkAirports, ReReadAtTheSamePositionIsStillNearestFirst) {
    testsupport::writeFile(folder_ / "airports/my_park_airports.txt", "EGLL\nEHAM\nEHLE\n");
    // Must be set before the read, which asks the service for the position it sorts by.
    user_ = kNearLelystad;
    airports::gf_readParkAirports(false);
    EXPECT_EQ(codes(), (std::vector<std::string>{"EHLE,", "EHAM,", "EGLL,"}));
    // The file order is the exact reverse of the expected order, so a re-read that skipped sorting
    // because the position is unchanged would show up here.
    airports::gf_readParkAirports(false);  // the user has not moved
    EXPECT_EQ(codes(), (std::vector<std::string>{"EHLE,", "EHAM,", "EGLL,"}));
    // EGLL is roughly 228 nm away, so this also proves that the distances were filled in again by
    // the re-read.
    EXPECT_GT(airports::gf_parkAirportsSnapshot().back().distance_nm, 100.0);

    // Re-sorting an unchanged list happens only when the user moved, or when forced.
    EXPECT_FALSE(airports::gf_sortParkAirports(kNearLelystad, false));
    // Right beside EGLL, which turns the order round.
    EXPECT_TRUE(airports::gf_sortParkAirports({51.47, -0.45}, false));
    EXPECT_EQ(codes(), (std::vector<std::string>{"EGLL,", "EHAM,", "EHLE,"}));
    EXPECT_TRUE(airports::gf_sortParkAirports({51.47, -0.45}, true));
}

TEST_F(ParkAirports, WritingAnEntry) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        ParkAirportEntry entry;
        const char* after;
        const char* log;
    };
    const Case cases[] = {
        {"created", nullptr, {"EHAM", "D7"}, "EHAM,D7\n", "my_park_airports.txt created with EHAM,D7"},
        {"created without stand", nullptr, {"EHAM", ""}, "EHAM\n", "created with EHAM"},
        {"stand replaced", "EGLL\nEHAM,D7\n", {"EHAM", "E9"}, "EGLL\nEHAM,E9\n", "my_park_airports.txt:EHAM,E9 updated stand"},
        {"stand emptied keeps the comma", "EHAM,D7\n", {"EHAM", ""}, "EHAM,\n", "EHAM, updated stand"},
        {"new line, sorted, doubles dropped", "EHRD\r\nEGLL\nEGLL\n", {"EBBR", ""}, "EBBR\nEGLL\nEHRD\n",
         "my_park_airports.txt:EBBR new entry"},
        {"new line with stand", "EHAM,D7\n", {"EBBR", "A1"}, "EBBR,A1\nEHAM,D7\n", "EBBR,A1 new entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case has to go, otherwise "created without stand" would find a
        // file and update it.
        std::filesystem::remove(folder_ / "airports/my_park_airports.txt");
        if (c.before) testsupport::writeFile(folder_ / "airports/my_park_airports.txt", c.before);
        testsupport::LogCapture log;
        EXPECT_TRUE(airports::gf_writeParkAirports(c.entry));
        EXPECT_EQ(file(), c.after);
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
    }
}

TEST_F(ParkAirports, AFileThatCannotBeWrittenIsReportedAndKept) {
    // Works because the writer goes through a neighbouring .tmp file: a folder of that name cannot
    // be opened as a file, and the real file is not touched.
    std::filesystem::create_directories(folder_ / "airports/my_park_airports.txt.tmp");  // blocks the write
    testsupport::writeFile(folder_ / "airports/my_park_airports.txt", "EHAM,D7\n");
    testsupport::LogCapture log;
    EXPECT_FALSE(airports::gf_writeParkAirports({"EHAM", "E9"}));
    EXPECT_EQ(file(), "EHAM,D7\n");
    EXPECT_NE(log.text().find("could not be written"), std::string::npos) << log.text();
}

TEST_F(ParkAirports, UserStandIsStoredForTheLoadedFirstAirportOnly) {
    testsupport::writeFile(folder_ / "airports/my_park_airports.txt", "EHAM,D7\nEBBR\n");
    // Close to EHAM, so EHAM is the first entry and EBBR the second.
    user_ = {52.3, 4.76};
    airports::gf_readParkAirports(false);

    airports::gf_storeUserStand("E9");  // no park airport loaded: nothing
    EXPECT_EQ(file(), "EHAM,D7\nEBBR\n");

    airports::gf_setLoadedParkAirport("EBBR");  // loaded, but not the first entry
    airports::gf_storeUserStand("E9");
    EXPECT_EQ(file(), "EHAM,D7\nEBBR\n");

    airports::gf_setLoadedParkAirport("EHAM");
    airports::gf_storeUserStand("E9");
    // The file held EHAM before EBBR; writing sorts the lines by code even when just a stand is
    // replaced.
    EXPECT_EQ(file(), "EBBR\nEHAM,E9\n");
    // The list in memory gets the new stand too, and its first entry is still the nearest airport,
    // not the first line of the file.
    EXPECT_EQ(airports::gf_firstParkAirportEntry()->stand, "E9");
}

}  // namespace
