/*
 * Checks how single cfg lines and file paths are turned into type and airline codes, and how a
 * finished code becomes a livery record. The line readers are tested alone; the functions that
 * decide the type of a file are tested together with the reports they write into global lists.
 * Those lists accumulate, so table loops fill the reference data again before each row. The last
 * test covers the state handed from one airline code of a section to the next.
 */
#include "catalogue/livery_codes.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "livery_reference.h"

namespace catalogue {
namespace {

using testing::linesOf;

class LiveryCodesTest : public ::testing::Test {
protected:
    void SetUp() override { testing::fillLiveryReference(); }
    void TearDown() override { testing::clearLiveryReference(); }
};

TEST(LiveryCodeLines, TypeBaseContainerAndAirlineLines) {
    // A designator is put into upper case and cut to four characters, so "A320neo" gives A320. An
    // unclosed quote gives an empty result, just as a different key does.
    EXPECT_EQ(lf_readIcaoTypeDesignator("icao_type_designator = \"b738\""), "B738");
    EXPECT_EQ(lf_readIcaoTypeDesignator("ICAO_TYPE_DESIGNATOR=A320neo"), "A320");
    EXPECT_EQ(lf_readIcaoTypeDesignator("icao_type_designator = \"A320"), "");
    EXPECT_EQ(lf_readIcaoTypeDesignator("icao_manufacturer = \"AIRBUS\""), "");

    // The container name must match the table exactly, letter case included, after the leading
    // "..\" or "../". A longer name such as Asobo_A320_NEO_Custom is not matched by its beginning.
    EXPECT_EQ(lf_readBaseContainer("base_container = \"..\\Asobo_A320_NEO\""), "A20N");
    EXPECT_EQ(lf_readBaseContainer("base_container = \"../FlyByWire_A320_NEO\""), "A20N");
    EXPECT_EQ(lf_readBaseContainer("base_container = \"..\\Asobo_A320_NEO_Custom\""), "");
    EXPECT_EQ(lf_readBaseContainer("base_container = \"..\\asobo_a320_neo\""), "");
    // A value too short to hold a name behind the dots throws, so a caller has to be ready for it.
    EXPECT_THROW(lf_readBaseContainer("base_container = \"..\""), std::out_of_range);

    // The result tells whether the line is the key at all, and the output argument is written only
    // then. The longer key icao_airlines must not pass as icao_airline.
    std::string airline = "untouched";
    EXPECT_FALSE(lf_readIcaoAirline("icao_airlines = DLH", airline));
    EXPECT_EQ(airline, "untouched");
    EXPECT_TRUE(lf_readIcaoAirline("icao_airline = \"dlh\"", airline));
    EXPECT_EQ(airline, "DLH");
    for (const char* generic : {"icao_airline = \"\"", "icao_airline = \"ZZZZ\"", "icao_airline = zzzz",
                                "icao_airline = ZZZZecorder"}) {
        // Reset each time, so that a reader returning true without writing would be noticed.
        airline = "untouched";
        EXPECT_TRUE(lf_readIcaoAirline(generic, airline));
        EXPECT_EQ(airline, "ZZZ") << generic;
    }
    EXPECT_TRUE(lf_readIcaoAirline("icao_airline = ZZZZX", airline));
    EXPECT_EQ(airline, "ZZZZX");
    EXPECT_TRUE(lf_isHouseCode("AED"));
    EXPECT_FALSE(lf_isHouseCode("DLH"));
}

// The designator is decisive once it is present: an unknown XYZ gives no type even though a usable
// base container follows. The container is asked when there is no designator, and of two
// designators the first wins. A file without either is reported, except in a known package such as
// pmdg-aircraft-77w, which is passed over silently.
TEST_F(LiveryCodesTest, TypeOfAFile) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* path;
        const char* type;
        std::vector<std::string> fixes, invalidModels, invalidFiles;
    };
    const Case cases[] = {
        {"valid designator", {"[GENERAL]", "icao_type_designator = \"A320\""}, "/p/a.cfg", "A320", {}, {}, {}},
        {"fixed designator", {"icao_type_designator = \"B77F\""}, "/p/a.cfg", "B77L",
         {"Fix: B77F found in /p/a.cfg changed into B77L"}, {}, {}},
        {"unknown designator, base container not asked",
         {"icao_type_designator = XYZ", "base_container = \"..\\Asobo_A320_NEO\""}, "/p/a.cfg", "", {},
         {"XYZ              in /p/a.cfg"}, {}},
        {"base container only", {"[VARIATION]", "base_container = \"..\\Asobo_C172sp_classic\""}, "/p/a.cfg", "C172",
         {}, {}, {}},
        {"container not in the table", {"base_container = \"..\\Asobo_A320_NEO_Custom\""}, "/p/a.cfg", "", {}, {},
         {"Line icao_type_designator= is missing in [General] section of /p/a.cfg"}},
        {"no type in a known package", {"[fltsim.0]"}, "/c/pmdg-aircraft-77w/a.cfg", "", {}, {}, {}},
        {"first designator wins", {"icao_type_designator = E190", "icao_type_designator = B738"}, "/p/a.cfg", "E190",
         {}, {}, {}},
    };
    for (const Case& c : cases) {
        testing::fillLiveryReference();
        EXPECT_EQ(lf_fixTypeDesignator(c.path, c.lines), c.type) << c.name;
        EXPECT_EQ(linesOf(g_fixMessages), c.fixes) << c.name;
        EXPECT_EQ(linesOf(g_invalidModelCodes), c.invalidModels) << c.name;
        EXPECT_EQ(linesOf(g_invalidCfgFiles), c.invalidFiles) << c.name;
    }
}

// The type is taken from the folder name after IVAO_, with either kind of slash and in any letter
// case. B738WL is cut to B738 and B77F is corrected to B77L. A path that does not fit the pattern,
// such as one with IVAO_MTL directly at the root, is reported with a blank code.
TEST_F(LiveryCodesTest, TypeFromIvaoPath) {
    struct Case {
        const char* path;
        const char* type;
        const char* invalid;
    };
    const Case cases[] = {
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg", "A320", ""},
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_B738WL/aircraft.cfg", "B738", ""},
        {"D:\\c\\ivao_x-csl\\simobjects\\airplanes\\ivao_E190\\Aircraft.cfg", "E190", ""},
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_B77F/aircraft.cfg", "B77L", ""},
        {"/c/IVAO_MTL/SimObjects/Airplanes/IVAO_ZZ99/aircraft.cfg", "",
         "ZZ99             in /c/IVAO_MTL/SimObjects/Airplanes/IVAO_ZZ99/aircraft.cfg"},
        {"/c/IVAO_MTL/SimObjects/Airplanes/A320/aircraft.cfg", "",
         "                 in /c/IVAO_MTL/SimObjects/Airplanes/A320/aircraft.cfg"},
        {"/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg", "",
         "                 in /IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg"},
    };
    for (const Case& c : cases) {
        testing::fillLiveryReference();
        EXPECT_EQ(lf_fixModelFromPath(c.path), c.type) << c.path;
        const auto invalid = linesOf(g_invalidModelCodes);
        EXPECT_EQ(invalid, *c.invalid ? std::vector<std::string>{c.invalid} : std::vector<std::string>{}) << c.path;
    }
}

// The flag asks for the title check and is passed on from code to code. ABCD is invalid and makes
// no record, so the flag stays set for DLH, which registers the title and clears it. ZZZ then
// shares the title without being refused as a repeat.
TEST_F(LiveryCodesTest, FinishingKeepsFlagUntilARecordIsMade) {
    SectionValues section{1, "A320", "Shared", "D-AIZA", "", "[fltsim.0]"};
    std::list<LiveryData> records;
    bool registerTitle = true;
    lf_finishLiveryRecord("ABCD", section, "/p/a.cfg", "/p", registerTitle, records);
    EXPECT_TRUE(registerTitle);
    lf_finishLiveryRecord("DLH", section, "/p/a.cfg", "/p", registerTitle, records);
    EXPECT_FALSE(registerTitle);
    lf_finishLiveryRecord("ZZZ", section, "/p/a.cfg", "/p", registerTitle, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.front().atcId, "D-AIZA");
    EXPECT_EQ(records.back().atcId, "");
    // The generic code clears the registration in the section itself; the DLH record made before
    // keeps its own copy.
    EXPECT_TRUE(section.atcId.empty());
}

}  // namespace
}  // namespace catalogue
