/*
 * Tests saving the scanned liveries to XML and reading them back in place of a new scan. Both
 * directions work on the global list g_liveries, which the fixture empties before and after each
 * test. The file holds a <meta> element next to a <liveries> element with one <liv> for each
 * livery. A file that yields no liveries raises a user error, and odd meta data only leads to a
 * log line.
 */
#include "catalogue/scanned_liveries.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "livery_reference.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace catalogue {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

class ScannedLiveriesTest : public ::testing::Test {
protected:
    void SetUp() override { g_liveries.clear(); }
    void TearDown() override { g_liveries.clear(); }
    testsupport::TempFolder temp;
    testsupport::LogCapture log;
    std::filesystem::path file() const { return temp / "LiveriesScanned.xml"; }
};

// Meta data in the form that the reader accepts without complaint. A test puts its own <liveries>
// element behind it, as both stand at the top level of the file.
const char* kMeta =
    "<meta><info name=\"author\" value=\"Vurn\"/><info name=\"version\" value=\"9.0.1\"/>"
    "<info name=\"date\" value=\"Mar  6, 2025\"/></meta>";

TEST_F(ScannedLiveriesTest, SavedListReadsBackIdentically) {
    g_liveries.emplace_back("DLH", "A20N", "FSLTL A20N Lufthansa D-AINA", "D-AINA", 3, false);
    // The title holds characters that XML must escape, so it survives the round trip only if they
    // are escaped on writing and restored on reading. This livery also has cargo set and no
    // atc_id.
    g_liveries.emplace_back("DLH", "B748", "FSLTL B748F Lufthansa Cargo & \"Friends\" <x>", "", 1, true);
    g_liveries.emplace_back("ZZZ", "C172", "Generic C172", "", 10, false);
    g_liveries.emplace_back("ZZZ", "C172", "Generic C172", "", 10, false);  // repeats stay
    // A copy is needed because the list is emptied before the file is read back.
    const std::list<LiveryData> saved = g_liveries;
    lf_saveScannedLiveriesTo(file());

    const std::string xml = readFile(file());
    // The cargo attribute is written only when it is true, between type and title. An empty atcid
    // is written all the same.
    EXPECT_NE(xml.find("<liv airl=\"DLH\" type=\"A20N\" title=\"FSLTL A20N Lufthansa D-AINA\" atcid=\"D-AINA\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("<liv airl=\"DLH\" type=\"B748\" cargo=\"true\" title="), std::string::npos);
    EXPECT_NE(xml.find("<liv airl=\"ZZZ\" type=\"C172\" title=\"Generic C172\" atcid=\"\" />"), std::string::npos);
    EXPECT_NE(xml.find("<info name=\"author\" value=\"Vurn\" />"), std::string::npos);
    EXPECT_NE(log.text().find("4 liveries in " + file().string()), std::string::npos);

    g_liveries.clear();
    lf_readScannedLiveriesFrom(file());
    ASSERT_EQ(g_liveries.size(), saved.size());
    auto it = saved.begin();
    for (const LiveryData& read : g_liveries) {
        EXPECT_TRUE(read.sameLivery(*it)) << read.title;
        // The folder number is not stored in the file, so liveries saved with 3, 1 and 10 come
        // back with 0.
        EXPECT_EQ(read.folderNumber, 0);
        ++it;
    }
    EXPECT_NE(log.text().find("No scan done, 4 liveries read from " + file().string()), std::string::npos);
    EXPECT_EQ(log.text().find("meta data incorrect?"), std::string::npos);
}

TEST_F(ScannedLiveriesTest, EmptyListWritesNothing) {
    // Without liveries no file is made, so an empty scan does not leave a list that a later read
    // would refuse.
    lf_saveScannedLiveriesTo(file());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ScannedLiveriesTest, CargoValuesAndMissingAttributes) {
    // "yes", "1" and "True" count as true; "false", an empty value and a missing attribute count
    // as false. The <livery> element is skipped because of its name, which leaves six entries.
    // Missing text attributes are read as empty strings.
    writeFile(file(), std::string(kMeta) +
                          "<liveries><liv airl=\"A\" cargo=\"yes\"/><liv cargo=\"1\"/><liv cargo=\"True\"/>"
                          "<liv cargo=\"false\"/><liv cargo=\"\"/><liv/><livery airl=\"X\"/></liveries>");
    lf_readScannedLiveriesFrom(file());
    std::vector<bool> cargo;
    for (const LiveryData& l : g_liveries) cargo.push_back(l.cargo);
    EXPECT_EQ(cargo, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(g_liveries.front().airline, "A");
    EXPECT_EQ(g_liveries.back().title, "");
}

TEST_F(ScannedLiveriesTest, UnusableFilesRaiseUserErrors) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        std::string message;
        bool metaLogged;
        bool parserErrorLogged;  // a file that exists but does not parse is told apart from a missing one
    };
    const std::string path = file().string();
    // A missing file and one that does not parse raise the same error 51, so only the parser's
    // line in the log tells them apart. Error 52 means there is no <liveries> element, and 53 that
    // it has no <liv> in it.
    const Case cases[] = {
        {"missing", nullptr, "51: File " + path + " not found", false, false},
        {"truncated", "<meta><info name=\"author\"", "51: File " + path + " not found", false, true},
        {"no liveries element", "<meta/><other/>", "52: " + path + " does not contain a <liveries> section", true,
         false},
        {"no liv children", "<liveries><livery airl=\"DLH\"/></liveries>", "53: " + path + " does not contain liveries",
         true, false},
    };
    const std::string parserErrorLine = "===> " + path + ": ";
    for (const Case& c : cases) {
        std::filesystem::remove(file());
        if (c.content) writeFile(file(), c.content);
        // A stale livery is put in before each read. The list must be empty after a failure too,
        // or old liveries would be taken for those of the file.
        g_liveries.emplace_back("OLD", "A320", "stale", "", 1, false);
        // The log grows over all cases, so the search for the parser's line starts where this case
        // began. Otherwise the line of the truncated file would also be found for the cases after
        // it.
        const std::size_t logged = log.text().size();
        try {
            lf_readScannedLiveriesFrom(file());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const nwk::UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        EXPECT_TRUE(g_liveries.empty()) << c.name;
        EXPECT_EQ(log.text().find(parserErrorLine, logged) != std::string::npos, c.parserErrorLogged) << c.name;
    }
    EXPECT_NE(log.text().find("meta data incorrect?"), std::string::npos);
}

}  // namespace
}  // namespace catalogue
