/*
 * Tests the reports around a livery scan: clearing those of an earlier run, finding traffic
 * packages, correcting liveries from the database and writing what was collected. The collecting
 * functions fill global lists, and lf_writeLiveryReport turns these into files and log lines. The
 * fixture gives each test a working folder, in which the relative report paths resolve, a log
 * capture and a filled livery reference, which the database test looks its registrations up in.
 */
#include "catalogue/scan_report.h"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/paths.h"
#include "livery_reference.h"
#include "support/log_capture.h"
#include "support/working_folder.h"

namespace catalogue {
namespace {

namespace fs = std::filesystem;
using testsupport::readText;
using testsupport::writeFile;

class ScanReportTest : public ::testing::Test {
protected:
    // The reference is filled before each test and cleared after it, so a test cannot pass on data
    // left behind by another one.
    void SetUp() override { testing::fillLiveryReference(); }
    void TearDown() override { testing::clearLiveryReference(); }
    testsupport::WorkingFolder work;
    testsupport::LogCapture log;
};

TEST_F(ScanReportTest, RemovesOldReportsButKeepsConversions) {
    const fs::path removed[] = {g_airlineDataPath,        g_emptyCfgFilesPath,   g_skippedOnPriorityPath,
                                core::g_liveriesScannedPath, g_inlineRegcodesPath, g_invalidAirlineCodesPath,
                                g_invalidModelCodesPath,  g_fixMessagesPath,     g_invalidCfgFilesPath,
                                g_incompleteSectionsPath};
    // Each file is first created, so its absence afterwards proves that it was removed and not
    // just that it was missing.
    for (const fs::path& file : removed) writeFile(file, "old\n");
    writeFile(g_dbaseConversionsPath, "kept\n");
    lf_removeReportFiles();
    for (const fs::path& file : removed) EXPECT_FALSE(fs::exists(file)) << file;
    // The errors folder goes as well once its reports are gone. The conversions file is the one
    // report that has to survive.
    EXPECT_FALSE(fs::exists(core::g_outputErrorsFolder));
    EXPECT_EQ(readText(g_dbaseConversionsPath), "kept\n");
}

TEST_F(ScanReportTest, AStrayFileInTheErrorsFolderStopsTheRemovalWithALogLine) {
    // A file that is not one of the reports keeps the folder from being empty. The removal then
    // ends with a log line instead of an exception, and the user's file stays.
    writeFile(core::g_outputErrorsFolder / "mine.txt", "x");
    lf_removeReportFiles();
    EXPECT_TRUE(fs::exists(core::g_outputErrorsFolder / "mine.txt"));
    EXPECT_NE(log.text().find("problems with removing previous files: "), std::string::npos);
}

TEST_F(ScanReportTest, DetectsKnownTrafficPackages) {
    const fs::path community = work / "Community";
    // Three names should be found and three should not. The one ending in "_CVT_" and
    // "fsltl-traffic-liveries-extra" show that a known beginning is not enough for those packages.
    for (const char* name : {"aig-aitraffic-oci-beta", "aig-aitraffic-oci-beta_CVT_", "fsltl-traffic-base",
                             "justflight-aircraft-traffic-fleet-a320", "fsltl-traffic-liveries-extra",
                             "userpkg-aircraft-a320"})
        fs::create_directories(community / name);
    std::vector<std::string> found;
    lf_autoDetectTrafficPackages(community, found);
    // The order in which a folder is listed is not specified, so the result is sorted before it is
    // compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{(community / "aig-aitraffic-oci-beta").string(),
                                               (community / "fsltl-traffic-base").string(),
                                               (community / "justflight-aircraft-traffic-fleet-a320").string()}));
    EXPECT_NE(log.text().find("Automatic scan found: \"" + (community / "fsltl-traffic-base").string() + "\""),
              std::string::npos);
    // A folder that does not exist is an error for the caller to handle, not an empty result.
    EXPECT_THROW(lf_autoDetectTrafficPackages(work / "nowhere", found), fs::filesystem_error);
}

TEST_F(ScanReportTest, DatabaseCorrectsLiveries) {
    struct Case {
        const char* name;
        LiveryData livery;
        const char* airline;
        const char* model;
        bool cargo;
        // Number of conversion lines expected, one for each field that was changed.
        std::size_t lines;
    };
    // D-ABYA: DLH B748 operated by GEC, cargo. G-STBA: BAW B77W. PH-BXA: empty fields.
    const Case cases[] = {
        {"operator, cargo", LiveryData("DLH", "B748", "Lufthansa Cargo", "D-ABYA", 1, false), "GEC", "B748", true, 2},
        {"model", LiveryData("BAW", "B744", "Speedbird", "G-STBA", 1, false), "BAW", "B77W", false, 1},
        {"nothing differs", LiveryData("BAW", "B77W", "Speedbird 2", "G-STBA", 1, false), "BAW", "B77W", false, 0},
        {"empty database fields never blank", LiveryData("KLM", "B738", "KLM", "PH-BXA", 1, false), "KLM", "B738",
         false, 0},
        {"not in the database", LiveryData("KLM", "B738", "KLM 2", "PH-ZZZ", 1, false), "KLM", "B738", false, 0},
        {"no registration", LiveryData("KLM", "B738", "KLM 3", "", 1, true), "KLM", "B738", true, 0},
    };
    // The conversions list is global and grows with each correction, so it is emptied for each
    // case to let its size be checked. The livery is copied because the cases are const and the
    // function changes its argument. In the first case airline and cargo differ, giving two lines;
    // in the second only the model does, B744 becoming B77W.
    for (const Case& c : cases) {
        g_dbaseConversions.clear();
        LiveryData livery = c.livery;
        lf_updateLiveriesFromDbase(livery);
        EXPECT_EQ(livery.airline, c.airline) << c.name;
        EXPECT_EQ(livery.model, c.model) << c.name;
        EXPECT_EQ(livery.cargo, c.cargo) << c.name;
        EXPECT_EQ(g_dbaseConversions.size(), c.lines) << c.name;
    }
    g_dbaseConversions.clear();
    LiveryData livery("DLH", "B748", "Lufthansa Cargo", "D-ABYA", 1, false);
    lf_updateLiveriesFromDbase(livery);
    // The cargo line comes before the airline line. The title is padded to 80 characters, so the
    // registrations line up below each other; a longer title would push its registration to the
    // right.
    EXPECT_EQ(g_dbaseConversions, (std::vector<std::string>{
                                      fmt::format("{:80} D-ABYA cargo false => true", "Lufthansa Cargo"),
                                      fmt::format("{:80} D-ABYA airl DLH => GEC", "Lufthansa Cargo"),
                                  }));
}

TEST_F(ScanReportTest, ReportSortsWhatItShouldAndCountsWithPlural) {
    // The entries are added in reverse order, so that the output shows which lists are sorted:
    // airline codes and skipped liveries are, fix messages keep the order of collection.
    lf_addInvalidAirline("QQQ", "/b/aircraft.cfg", "[fltsim.0]");
    lf_addInvalidAirline("ABCD", "/a/aircraft.cfg", "[fltsim.1]");
    lf_addInvalidModel("XYZ", "/a/aircraft.cfg");
    lf_addFixMessage("Fix: second");
    lf_addFixMessage("Fix: first");
    g_skippedOnPriority = {"DLH A320 \"b\"", "DLH A320 \"a\""};
    lf_writeLiveryReport();
    EXPECT_EQ(readText(g_invalidAirlineCodesPath),
              "ABCD         in /a/aircraft.cfg [fltsim.1]\nQQQ          in /b/aircraft.cfg [fltsim.0]\n");
    EXPECT_EQ(readText(g_fixMessagesPath), "Fix: second\nFix: first\n");  // as collected
    EXPECT_EQ(readText(g_skippedOnPriorityPath), "DLH A320 \"a\"\nDLH A320 \"b\"\n");
    // A list without entries writes no file, so the presence of a report means that there is
    // something in it.
    EXPECT_FALSE(fs::exists(g_invalidCfgFilesPath));
    EXPECT_FALSE(fs::exists(g_emptyCfgFilesPath));
    const std::string text = log.text();
    EXPECT_NE(text.find("\nErrors:"), std::string::npos);
    // The noun follows the count here, with "2 codes" against "1 code" below.
    EXPECT_NE(text.find("2 invalid airline codes, see " + g_invalidAirlineCodesPath.string()), std::string::npos);
    EXPECT_NE(text.find("1 invalid model code, see " + g_invalidModelCodesPath.string()), std::string::npos);
    EXPECT_NE(text.find("2 code fixes, see "), std::string::npos);
    EXPECT_NE(text.find("2 liveries skipped on priority, see "), std::string::npos);
}

TEST_F(ScanReportTest, NoErrorsLeavesNoErrorsFolder) {
    // An empty aircraft.cfg is listed but is not an error: its report lies outside the errors
    // folder, and the log still says that there are none. Its log line keeps the plural even for a
    // count of 1.
    lf_addEmptyCfgFile("/x/aircraft.cfg");
    lf_writeLiveryReport();
    EXPECT_FALSE(fs::exists(core::g_outputErrorsFolder));
    EXPECT_EQ(readText(g_emptyCfgFilesPath), "/x/aircraft.cfg\n");
    EXPECT_NE(log.text().find("\nNo errors"), std::string::npos);
    EXPECT_NE(log.text().find("1 empty aircraft.cfg files, see "), std::string::npos);
}

}  // namespace
}  // namespace catalogue
