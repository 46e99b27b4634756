/*
 * Reads airport and airport name files into process-wide lists and checks lookup, display text,
 * error handling and the string hash. The airport list is filled once and then answers later reads
 * from memory, whereas each read of names adds to what is there. Tests that read must therefore
 * start from cleared lists, which the fixture sees to. Airport files that cannot be used end in a
 * user error, and name files that cannot be used only in a false result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "airports/airport_list.h"
#include "core/errors.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using airports::AirportRecord;

const fs::path kFixtures = fs::path(VURN_FIXTURES) / "airports";

// Each test starts with no airport list and no names.
class AirportList : public ::testing::Test {
protected:
    // A list left by an earlier test would make the next read return at once without opening its
    // file. Clearing again in TearDown keeps these airports from tests outside this fixture.
    void SetUp() override { airports::detail::resetAirportLists(); }
    void TearDown() override { airports::detail::resetAirportLists(); }
};

// The order is by character code, so the lower-case ehgg comes after KJFK. The two EHAM records
// keep their file order, AMS before XXX, which decides the one a lookup gives.
TEST_F(AirportList, ReadsSortedByCodeKeepingFileOrderOfEqualCodes) {
    testsupport::LogCapture log;
    ASSERT_TRUE(airports::gf_readAirportsFrom(kFixtures / "airports_msfs.xml"));
    std::string codes;
    for (const AirportRecord& a : airports::g_airports) codes += a.code + "/" + a.iata + " ";
    EXPECT_EQ(codes, "EDDL/DUS EHAM/AMS EHAM/XXX EHLE/ EHRD/RTM EHTX/ KJFK/JFK ehgg/GRQ ");
    EXPECT_EQ(log.text(), "8 airports read from \"" + (kFixtures / "airports_msfs.xml").string() + "\"\n");
}

// The codes that must fail include near misses for a search in a sorted list: EHA is the start of
// a code, EHAMX sorts just after EHAM, and ZZZZ falls between KJFK and ehgg. The record at the
// found place must still be compared in full.
TEST_F(AirportList, FindIsExactAndGivesTheFirstOfEqualCodes) {
    ASSERT_TRUE(airports::gf_readAirportsFrom(kFixtures / "airports_msfs.xml"));
    struct Case {
        const char* code;
        bool found;
        const char* iata;
    };
    const Case cases[] = {
        {"EHAM", true, "AMS"}, {"EDDL", true, "DUS"}, {"ehgg", true, "GRQ"}, {"KJFK", true, "JFK"},
        {"eham", false, ""},   {"EHGG", false, ""},   {"EHA", false, ""},    {"EHAMX", false, ""},
        {"", false, ""},       {"ZZZZ", false, ""},   {"AAAA", false, ""},
    };
    for (const Case& c : cases) {
        const auto airport = airports::gf_findAirport(c.code);
        // An assertion that ends the test here keeps the next lines from reading an airport that
        // was not found.
        ASSERT_EQ(airport.has_value(), c.found) << c.code;
        if (c.found) {
            EXPECT_EQ(airport->iata, c.iata) << c.code;
        }
    }
    const auto eham = airports::gf_findAirport("EHAM");
    EXPECT_DOUBLE_EQ(eham->lat, 52.308601);
    EXPECT_DOUBLE_EQ(eham->lon, 4.763889);
    EXPECT_FLOAT_EQ(eham->alt, -11.0f);
    // Numbers the standard way: leading blanks and a plus sign, trailing characters ignored.
    const auto kjfk = airports::gf_findAirport("KJFK");
    EXPECT_DOUBLE_EQ(kjfk->lat, 40.639801);
    EXPECT_DOUBLE_EQ(kjfk->lon, -73.7789);
    EXPECT_FLOAT_EQ(kjfk->alt, 13.0f);
}

TEST_F(AirportList, SecondCallDoesNotReadAgain) {
    testsupport::TempFolder t;
    const fs::path file = t / "airports_msfs.xml";
    // A copy is used because the test deletes the file between the two reads. Only a list held in
    // memory can then still give true, and the empty log shows that no second read was reported.
    fs::copy_file(kFixtures / "airports_msfs.xml", file);
    ASSERT_TRUE(airports::gf_readAirportsFrom(file));
    fs::remove(file);
    testsupport::LogCapture log;
    EXPECT_TRUE(airports::gf_readAirportsFrom(file)) << "no error although the file is gone";
    EXPECT_EQ(airports::g_airports.size(), 8u);
    EXPECT_EQ(log.text(), "");
}

// The result tells whether there are airports, not whether the file could be read: a valid file
// without any gives false and, unlike a missing one, no exception. A second call gives the same.
TEST_F(AirportList, AnEmptyListReadsAsFalse) {
    testsupport::TempFolder t;
    testsupport::writeFile(t / "a.xml", "<airports/>");
    EXPECT_FALSE(airports::gf_readAirportsFrom(t / "a.xml"));
    EXPECT_FALSE(airports::gf_readAirportsFrom(t / "a.xml"));
}

// The first three messages name the file, as it could not be loaded or lacks its root element. The
// last three carry only the text of the failed number conversion after the 88.
TEST_F(AirportList, BadFilesAreUserError88) {
    struct Case {
        const char* file;
        std::string message;
    };
    const auto fixture = [](const char* file) { return (kFixtures / file).string(); };
    const Case cases[] = {
        {"missing.xml", "88: " + fixture("missing.xml") + " not loaded File was not found"},
        {"broken.xml", "88: " + fixture("broken.xml") + " not loaded Error parsing start element tag"},
        {"without_root.xml", "88: " + fixture("without_root.xml") + " not found"},
        {"missing_alt.xml", "88: invalid stof argument"},
        {"bad_latitude.xml", "88: invalid stod argument"},
        {"huge_longitude.xml", "88: stod argument out of range"},
    };
    for (const Case& c : cases) {
        // With a filled list the read would return before it opened the bad file, and no error
        // would come.
        airports::detail::resetAirportLists();
        try {
            airports::gf_readAirportsFrom(kFixtures / c.file);
            // Records the failure without leaving the test, so the remaining files are still
            // tried.
            ADD_FAILURE() << c.file << ": no error";
        } catch (const nwk::UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.file;
        }
        EXPECT_TRUE(airports::g_airports.empty()) << c.file << ": nothing of a failed read is kept";
    }
}

// A failed read must not count as the one read that fills the list, or the user could not go on
// after mending the file.
TEST_F(AirportList, AFailedReadCanBeRepeated) {
    EXPECT_THROW(airports::gf_readAirportsFrom(kFixtures / "missing_alt.xml"), nwk::UserErrorException);
    EXPECT_TRUE(airports::gf_readAirportsFrom(kFixtures / "airports_msfs.xml"));
}

TEST_F(AirportList, DisplayText) {
    EXPECT_EQ(airports::gf_airportDisplayText({"EHAM", "AMS", 52.3, 4.76, -11}), "EHAM (AMS)");
    EXPECT_EQ(airports::gf_airportDisplayText({"EHTX", "", 53.1, 4.8, 2}), "EHTX");
    // An empty code shows as "?", and an empty IATA code drops the brackets, so an empty record
    // gives "?" alone.
    EXPECT_EQ(airports::gf_airportDisplayText({}), "?");
    EXPECT_EQ(airports::gf_airportDisplayText({"", "AMS", 0, 0, 0}), "? (AMS)");
}

TEST_F(AirportList, NamesFirstEntryWinsAndLaterReadsAdd) {
    testsupport::LogCapture log;
    ASSERT_TRUE(airports::gf_readAirportNamesFrom(kFixtures / "airports_msfs_names.xml"));
    EXPECT_EQ(airports::g_airportNames.size(), 3u);
    EXPECT_EQ(airports::g_airportNames.at("EHAM"), "Amsterdam Airport Schiphol");

    testsupport::TempFolder t;
    testsupport::writeFile(t / "names.xml",
                           R"(<AirportNames><airport ICAO="EHAM" name="Other"/><airport ICAO="EDDL" name="Düsseldorf"/></AirportNames>)");
    // The second file holds two entries, but EHAM is known already and keeps its first name. Only
    // EDDL is added, and the log line gives the total of 3 + 1 = 4, not the entries of this file.
    EXPECT_TRUE(airports::gf_readAirportNamesFrom(t / "names.xml"));
    EXPECT_EQ(airports::g_airportNames.at("EHAM"), "Amsterdam Airport Schiphol");
    EXPECT_EQ(airports::g_airportNames.at("EDDL"), "Düsseldorf");
    EXPECT_EQ(log.text(), "3 airport names read from \"" + (kFixtures / "airports_msfs_names.xml").string() +
                              "\"\n4 airport names read from \"" + (t / "names.xml").string() + "\"\n");
}

TEST_F(AirportList, MissingOrBrokenNamesAreNoError) {
    testsupport::LogCapture log;
    EXPECT_FALSE(airports::gf_readAirportNamesFrom(kFixtures / "missing.xml"));
    EXPECT_FALSE(airports::gf_readAirportNamesFrom(kFixtures / "broken.xml"));
    EXPECT_FALSE(airports::gf_readAirportNamesFrom(kFixtures / "airports_msfs.xml")) << "no AirportNames element";
    EXPECT_NE(log.text().find("0 airport names read from"), std::string::npos);
}

TEST_F(AirportList, DemoDataReadsWhole) {
    const fs::path input = fs::path(VURN_FIXTURES) / ".." / ".." / "demo" / "work" / "input";
    ASSERT_TRUE(airports::gf_readAirportsFrom(input / "airports_msfs.xml"));
    ASSERT_TRUE(airports::gf_readAirportNamesFrom(input / "airports_msfs_names.xml"));
    // Equal counts would also pass with one code exchanged for another, so the loop looks up the
    // name of each airport.
    EXPECT_EQ(airports::g_airportNames.size(), airports::g_airports.size());
    for (const AirportRecord& a : airports::g_airports) {
        EXPECT_EQ(airports::g_airportNames.count(a.code), 1u) << a.code;
        EXPECT_TRUE(a.lat >= -90 && a.lat <= 90 && a.lon >= -180 && a.lon <= 180) << a.code;
    }
    EXPECT_EQ(airports::gf_airportDisplayText(*airports::gf_findAirport("EHAM")), "EHAM (AMS)");
}

// For empty text the result is the 64-bit start value of FNV-1a. Each byte is then combined by
// exclusive or before the multiplication; the other order, FNV-1, gives different values for "a"
// and "foobar".
TEST(Fnv1a, KnownValues) {
    airports::Fnv1aHash hash;
    EXPECT_EQ(hash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(hash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(hash("foobar"), 0x85944171f73967e8ull);
}

}  // namespace
