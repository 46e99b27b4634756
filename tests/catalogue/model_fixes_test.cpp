/*
 * Checks how a fixes XML file fills the global model map and the PVT and GOV code sets, which log
 * lines refused entries cause, and how the list of failed aircraft is sorted. The code under test
 * keeps its results in globals, so the fixture tests start from cleared tables plus a small set of
 * valid codes, then write XML to a temporary folder and load it. Results are read from those
 * globals and from the captured log.
 */
#include "catalogue/model_fixes.h"

#include <gtest/gtest.h>

#include "catalogue/dbase.h"
#include "catalogue_scenario.h"
#include "catalogue_test_support.h"
#include "support/native_path.h"
#include "core/errors.h"

namespace {

using namespace catalogue;

class ModelFixesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing comes first and the two code sets are filled afterwards, because fixes are
        // checked against them: with these values a fix to A320 is refused and one to A20N is
        // kept.
        gf_clearDbase();
        gf_clearFixes();
        g_validModels = {"A20N", "B738"};
        g_icaoAirlines = {"KLM"};
    }
    void TearDown() override {
        gf_clearDbase();
        gf_clearFixes();
    }
    // Uses one file name throughout, so a second call within a test overwrites the file and loads
    // it again.
    void read(std::string_view xml) {
        testsupport::writeFile(folder / "fixes.xml", xml);
        gf_readFixesFile(folder / "fixes.xml");
    }
    testsupport::TempFolder folder;
};

TEST_F(ModelFixesTest, OnlyModelFixesLeaveTheCodeSetsEmptySilently) {
    cattest::LogCapture log;
    read(R"(<fixes><fix wrong="B737-800" correct="B738"/><fix wrong="A320NEO" correct="A20N"/></fixes>)");
    EXPECT_EQ(g_modelFixes, (std::unordered_map<std::string, std::string>{{"B737-800", "B738"}, {"A320NEO", "A20N"}}));
    EXPECT_TRUE(g_pvtFixes.empty());
    EXPECT_TRUE(g_govFixes.empty());
    // Problem lines start with this arrow, so its absence shows that missing PVT and GOV sections
    // are no complaint.
    EXPECT_EQ(log.text().find("===> "), std::string::npos) << log.text();

    // Read again (another file): it replaces the first, without repeats reported.
    read(R"(<fixes><fix wrong="B737-800" correct="B738"/></fixes><PVT_fixes><fix wrong="PRV"/></PVT_fixes>)");
    EXPECT_EQ(g_modelFixes, (std::unordered_map<std::string, std::string>{{"B737-800", "B738"}}));
    EXPECT_EQ(g_pvtFixes, (std::set<std::string, std::less<>>{"PRV"}));
    EXPECT_EQ(log.text().find("===> "), std::string::npos) << log.text();
}

TEST_F(ModelFixesTest, BadEntriesAreLoggedAndSkipped) {
    cattest::LogCapture log;
    read(R"(<?xml version="1.0"?>
<GOV_fixes><fix wrong="GOV"/><fix wrong="GOV"/><fix/></GOV_fixes>
<fixes>
  <fix wrong="B737-800" correct="B738"/>
  <fix wrong="B737-800" correct="A20N"/>
  <fix wrong="A320NEO" correct="A320"/>
  <fix wrong="" correct="B738"/>
  <Fix wrong="B38" correct="B738"/>
</fixes>
<PVT_fixes><fix wrong="PRV"/><fix wrong="KLM"/><fix wrong=""/></PVT_fixes>)");
    // The first entry for a wrong code wins: B737-800 stays B738 although A20N is a valid model
    // too. The element spelled Fix adds nothing, as XML names are case-sensitive.
    EXPECT_EQ(g_modelFixes, (std::unordered_map<std::string, std::string>{{"B737-800", "B738"}}));
    EXPECT_EQ(g_pvtFixes, (std::set<std::string, std::less<>>{"PRV"}));
    EXPECT_EQ(g_govFixes, (std::set<std::string, std::less<>>{"GOV"}));
    const std::string text = log.text();
    for (const char* line : {"===> wrong part of fix: B737-800, already exists, skipped",
                             "===> wrong fix A320NEO->A320, the latter is not a valid model",
                             "===> fix without a wrong model ->B738, skipped", "===> PVT fix KLM is an ICAO airline code? ",
                             "===> PVT fix without a code, skipped", "===> GOV fix without a code, skipped",
                             "===> wrong: GOV, already exists, skipped", "fixes.xml\" read"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

TEST_F(ModelFixesTest, FileThatDoesNotLoadIsUserError3) {
    // The fix element is never closed, so the end tag does not match and the XML is malformed.
    testsupport::writeFile(folder / "bad.xml", "<fixes><fix wrong=\"x\"></fixes>");
    for (const auto& file : {folder / "missing.xml", folder / "bad.xml"}) {
        try {
            gf_readFixesFile(file);
            FAIL() << file;
        } catch (const nwk::UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), "3: " + file.string() + " (or sections of it) not found?");
        }
    }
}

TEST_F(ModelFixesTest, SortedAircraftListSortsInPlaceAndDropsRepeats) {
    for (const char* entry : {"B738 KLM", "A320 EZY", "B738 KLM"}) gf_addSimCreateFailure(entry);
    const std::vector<std::string> expected{"A320 EZY", "B738 KLM"};
    EXPECT_EQ(gf_sortedAircraftList(), expected);
    // Compares the global itself, since the call must reorder the stored entries and not just
    // return a sorted copy.
    EXPECT_EQ(std::vector<std::string>(g_simCreateFailures.begin(), g_simCreateFailures.end()), expected);
}

// Both reference files live in the input folder of the working folder.
TEST(ReferenceFiles, DatabaseAndFixesAreReadFromTheInputFolder) {
    cattest::WorkingFolder work;
    // This test has no fixture, so it clears the shared tables itself, before and after.
    gf_clearDbase();
    gf_clearFixes();
    cattest::writeStoredDbase("input/dbase.xml", cattest::minimalDbaseSource());
    testsupport::writeFile("input/fixes.xml", R"(<fixes><fix wrong="B737-800" correct="B738"/></fixes>)");
    cattest::LogCapture log;
    EXPECT_TRUE(gf_readDbase());
    gf_readFixes();
    EXPECT_EQ(g_modelFixes.at("B737-800"), "B738");
    // The logged path uses the platform's separators, so the expected text is converted before the
    // search.
    EXPECT_NE(log.text().find(testsupport::nativeSeparators("\"input/fixes.xml\" read")), std::string::npos) << log.text();
    gf_clearDbase();
    gf_clearFixes();
}

}  // namespace
