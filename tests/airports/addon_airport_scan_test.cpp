// The add-on airport scan over a package tree built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "airports/addon_airport_scan.h"
#include "airports/addon_airports.h"
#include "airports/parking_file.h"
#include "airports/parking_folders.h"
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/worker_slots.h"
#include "support/bgl_writer.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"
#include "support/working_folder.h"

namespace airports {
namespace {

namespace fs = std::filesystem;
using testsupport::BglAirport;
using testsupport::BglFile;

// A scenery file with one airport whose stands are numbered from 1, each 0.001 degrees further
// north: three stands lie at latitudes 52.001, 52.002 and 52.003.
BglFile airportFile(const std::string& ident, int parkings) {
    BglAirport airport{.ident = ident};
    for (int i = 1; i <= parkings; ++i)
        airport.parkings.push_back({.number = static_cast<std::uint32_t>(i), .lat = 52.0 + i * 0.001});
    return {.sections = {{.airports = {airport}}}};
}

// Every file of the two folders with its text, the date line of the meta header left out.
std::vector<std::string> generatedFiles() {
    std::vector<std::string> files;
    for (const fs::path& folder : {g_mySimaddonFolder, g_myThirdpartyFolder}) {
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string text = testsupport::readFile(entry.path());
            const auto date = text.find("name=\"date\"");
            // Cuts from the attribute to the end of its line, because the date may differ between
            // two runs that are otherwise equal.
            if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
            // The path goes in front of the text, so a file with the right content in the wrong
            // folder still makes the lists differ.
            files.push_back(entry.path().string() + "\n" + text);
        }
    }
    // directory_iterator gives no fixed order; sorting makes the lists of two runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Gives each test its own working folder, one known publisher pattern ("orbx-") and afolder0
// pointing at the Community folder. The body of the constructor can rely on the parameter sandbox
// and the working folder, since members are constructed before it runs.
class AddonAirportScan : public ::testing::Test {
protected:
    AddonAirportScan() {
        saved_ = catalogue::g_publisherPatterns;
        catalogue::g_publisherPatterns = {{"orbx", "orbx-"}};
        core::AFG_AUTOMATIC.setValue(false);
        core::afolder[0].setValue(community().string());
    }
    // The publisher patterns, the stop request and the worker count are globals that tests change;
    // left as they are, they would leak into the next test.
    ~AddonAirportScan() override {
        catalogue::g_publisherPatterns = saved_;
        core::g_stopRequested = false;
        core::gf_setMaxWorkers(1);
    }

    fs::path community() const { return work_ / "Packages" / "Community"; }

    // The tree from which exactly EHLE, EHAM and LPPT are expected as generated files. The other
    // entries are there to be passed over or reported.
    void buildTree() {
        const fs::path c = community();
        testsupport::gf_writeBgl(c / "orbx-ehle" / "scenery" / "EHLE.bgl", airportFile("EHLE", 3));
        // A scenery file without an airport, beside the one that has it.
        testsupport::gf_writeBgl(c / "orbx-ehle" / "scenery" / "objects.bgl", {.sections = {{.type = 5}}});
        // The upper-case extension is accepted, and this package is the one whose airport is
        // expected in the my_simaddon folder.
        testsupport::gf_writeBgl(c / "microsoft-airport-eham" / "scenery" / "airport.BGL", airportFile("EHAM", 5));
        testsupport::gf_writeBgl(c / "maker-lppt" / "scenery" / "lppt.bgl", airportFile("LPPT", 2));
        // The false size makes the file corrupt: the report must name it, while LPPT from the same
        // folder is still generated.
        testsupport::gf_writeBgl(c / "maker-lppt" / "scenery" / "broken.bgl",
                                 {.sections = {{.airports = {{.ident = "LPPR", .sizeOverride = 5000}}}}});
        testsupport::writeFile(c / "maker-lppt" / "manifest.json", R"({"manufacturer": "Maker Co"})");
        // Not read: a skipped package, a skip word of scenery files, an extension in mixed case.
        testsupport::gf_writeBgl(c / "aircraft-a320" / "x.bgl", airportFile("EDDA", 1));
        testsupport::gf_writeBgl(c / "orbx-egll" / "statics" / "x.bgl", airportFile("EGLL", 1));
        testsupport::gf_writeBgl(c / "orbx-egkk" / "scenery" / "AIRPORT.Bgl", airportFile("EGKK", 1));
    }

    std::string report() const { return testsupport::readFile(core::g_outputInfoFolder / "AirportsScanLog.txt"); }

    testsupport::ParameterSandbox parameters_;
    testsupport::WorkingFolder work_;

private:
    std::vector<std::vector<std::string>> saved_;
};

TEST_F(AddonAirportScan, ScansTheTreeAndSwitchesItselfOff) {
    buildTree();
    core::gf_setMaxWorkers(2);
    // Goes through the entry that reads the folder parameters and SCAN_AIRPORTS, unlike the tests
    // that pass the roots to gf_generateAirportFiles.
    lf_scanAddonAirports();
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "EHLE.xml"));
    EXPECT_TRUE(fs::exists(g_mySimaddonFolder / "EHAM.xml"));
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "LPPT.xml"));
    // Both output folders are checked, so that an airport filed under the wrong one does not go
    // unnoticed.
    for (const char* ident : {"EDDA", "EGLL", "EGKK", "LPPR"}) {
        EXPECT_FALSE(fs::exists(g_myThirdpartyFolder / (std::string(ident) + ".xml"))) << ident;
        EXPECT_FALSE(fs::exists(g_mySimaddonFolder / (std::string(ident) + ".xml"))) << ident;
    }
    const std::string text = report();
    EXPECT_NE(text.find("Scanning for addon airports in " + community().string()), std::string::npos) << text;
    EXPECT_NE(text.find("broken.bgl is corrupt"), std::string::npos) << text;
    EXPECT_FALSE(core::SCAN_AIRPORTS.value());
}

TEST_F(AddonAirportScan, SameOutputForEveryWorkerCount) {
    buildTree();
    // Adds the airports EKAA to EKLA with 4 to 15 stands, giving several workers enough files to
    // finish in a different order.
    for (int i = 0; i < 12; ++i)
        testsupport::gf_writeBgl(community() / ("orbx-pack" + std::to_string(i)) / "a.bgl",
                                 airportFile("EK" + std::string(1, static_cast<char>('A' + i)) + "A", 4 + i));
    std::vector<std::string> firstFiles;
    std::string firstReport;
    for (int workers : {1, 2, 4, 8}) {
        SCOPED_TRACE(workers);
        core::gf_setMaxWorkers(workers);
        const AirportScanResult result = gf_generateAirportFiles(false, {community().string()});
        EXPECT_TRUE(result.found && result.complete);
        // The run with one worker supplies the reference; the runs with 2, 4 and 8 must match it
        // in files and report.
        if (firstFiles.empty()) {
            firstFiles = generatedFiles();
            firstReport = report();
            // Twelve packs from the loop plus EHLE, EHAM and LPPT.
            EXPECT_EQ(firstFiles.size(), 15u);
        } else {
            EXPECT_EQ(generatedFiles(), firstFiles);
            EXPECT_EQ(report(), firstReport);
        }
    }
}

TEST_F(AddonAirportScan, OldFilesGoOnlyWhenTheScanCompletes) {
    buildTree();
    testsupport::writeFile(g_myThirdpartyFolder / "OLD1.xml", "<old/>");
    // Set before the call, so the scan finds the stop request from its start. OLD1.xml belongs to
    // no scanned airport and would go in a complete scan.
    core::g_stopRequested = true;
    AirportScanResult result = gf_generateAirportFiles(false, {community().string()});
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "OLD1.xml"));
    core::g_stopRequested = false;
    // The same call without the stop request: now the old file must go and the new ones be there.
    result = gf_generateAirportFiles(false, {community().string()});
    EXPECT_TRUE(result.complete && result.found);
    EXPECT_FALSE(fs::exists(g_myThirdpartyFolder / "OLD1.xml"));
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "EHLE.xml"));
}

TEST_F(AddonAirportScan, CutShortScanStaysOn) {
    buildTree();
    // The tree is the one that switches the scan off in the first test, so the stop request alone
    // makes the difference.
    core::g_stopRequested = true;
    lf_scanAddonAirports();
    EXPECT_TRUE(core::SCAN_AIRPORTS.value());
}

TEST_F(AddonAirportScan, NothingFoundStaysOn) {
    // The root exists and holds a package but no scenery file, so the scan has nothing to show and
    // must be tried again later.
    fs::create_directories(community() / "empty-package");
    lf_scanAddonAirports();
    EXPECT_TRUE(core::SCAN_AIRPORTS.value());
}

TEST_F(AddonAirportScan, RootBelowASkipWordYieldsNothing) {
    // The package name itself is acceptable, as buildTree shows; only "aircraft" in the path above
    // it can cause the skip.
    const fs::path root = work_ / "aircraft" / "Community";
    testsupport::gf_writeBgl(root / "orbx-ehle" / "a.bgl", airportFile("EHLE", 2));
    const AirportScanResult result = gf_generateAirportFiles(false, {root.string()});
    EXPECT_FALSE(result.found);
}

TEST_F(AddonAirportScan, FolderParameterErrors) {
    // Clears the folder the fixture had set. The error must come before any generated file is
    // deleted, which KEEP.xml proves.
    core::afolder[0].setValue("");
    testsupport::writeFile(g_myThirdpartyFolder / "KEEP.xml", "<keep/>");
    try {
        lf_scanAddonAirports();
        // Reached only when nothing was thrown; without it a missing error would let the test
        // pass.
        ADD_FAILURE() << "no user error";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "49: Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    }
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "KEEP.xml"));
    // afolder0 is still empty here, so the message must name the parameter by its own index, 3.
    core::afolder[3].setValue("D:/MSFS/Official/fs-base-genericairports");
    try {
        lf_scanAddonAirports();
        ADD_FAILURE() << "no user error";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "42: parameter afolder3 points to stock airports instead of add-on airports!");
    }
}

TEST_F(AddonAirportScan, ATaskFailureAbortsTheRootAndKeepsTheOldFiles) {
    testsupport::gf_writeBgl(community() / "pack-eddf" / "a.bgl", airportFile("EDDF", 2));
    // my_thirdparty is a file: the generated file's folder cannot be made.
    testsupport::writeFile(g_myThirdpartyFolder, "not a folder");
    // Lies in the folder that is not blocked, so only the rule that an incomplete scan deletes
    // nothing can keep it.
    testsupport::writeFile(g_mySimaddonFolder / "OLD1.txt", "x");
    const AirportScanResult result = gf_generateAirportFiles(false, {community().string()});
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(fs::exists(g_mySimaddonFolder / "OLD1.txt"));
    // The failure of a task does not leave gf_generateAirportFiles as an exception; it shows in
    // the result and in the report.
    const std::string text = report();
    EXPECT_NE(text.find("!? Exception in lf_toParkingPositions: "), std::string::npos) << text;
    EXPECT_NE(text.find(" aborted, futs "), std::string::npos) << text;
}

TEST(AddonAirportScanRules, SkippedPackagesAndExtensions) {
    EXPECT_TRUE(lf_isSkippedPackage("C:/Community/fs-base-nav"));
    EXPECT_TRUE(lf_isSkippedPackage("C:/Community/gsx-pro-data"));
    EXPECT_FALSE(lf_isSkippedPackage("C:/Community/orbx-eham"));
    // Pins the length limit from both sides: a path of 250 characters is skipped, one of 249 is
    // not.
    EXPECT_TRUE(lf_isSkippedPackage(std::string(250, 'x')));
    EXPECT_FALSE(lf_isSkippedPackage(std::string(249, 'x')));
    EXPECT_TRUE(lf_isBglFile(".BGL"));
    EXPECT_TRUE(lf_isBglFile(".bgl"));
    // Only the all-upper and all-lower spellings count, which is why AIRPORT.Bgl in buildTree is
    // not read.
    EXPECT_FALSE(lf_isBglFile(".Bgl"));
}

TEST_F(AddonAirportScan, OfflineLearningCollectsUnknownMakersWithAQualityFactor) {
    // Supplies the quality factor for LPPT. Its package "maker-lppt" does not match the "orbx-"
    // pattern, so both conditions in the test's name are met.
    AirportParkingFile stock{.icao = "LPPT", .qfReal = 50, .handmade = true};
    stock.stands.emplace_back("1", std::vector<StandOption>{}, 38.7, -9.1, 1.0, 20.0, false, true, false);
    fs::create_directories(g_archiveStockFolder);
    // An ASSERT, since without the stock file the checks below would say nothing about learning.
    ASSERT_TRUE(gf_writeApf(stock, g_archiveStockFolder / "LPPT.xml", false));
    buildTree();
    gf_generateAirportFiles(false, {community().string()});
    EXPECT_TRUE(fs::exists(core::g_toBeLearnedOfflineFolder / "LPPT.xml"));
    EXPECT_FALSE(fs::exists(core::g_toBeLearnedOfflineFolder / "EHLE.xml"));  // no quality factor
}

}  // namespace
}  // namespace airports
