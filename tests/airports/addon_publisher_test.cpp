// The publisher of an add-on airport from its path and its package's manifest.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/addon_publisher.h"
#include "airports/airport_scan_report.h"
#include "catalogue/dbase.h"
#include "support/temp_folder.h"

namespace airports {
namespace {

namespace fs = std::filesystem;

// Swaps the global pattern table for three fixed rows, so the expected publishers depend on
// nothing that another test or a loaded catalogue left there. The destructor puts the saved table
// back, also after a failed assertion.
class AddonPublisherTest : public ::testing::Test {
protected:
    AddonPublisherTest() {
        saved_ = catalogue::g_publisherPatterns;
        // In each row the publisher that is returned comes first, then the text that is looked
        // for: the folder orbx-eham holds "orbx-" and gives "orbx".
        catalogue::g_publisherPatterns = {{"orbx", "orbx-"}, {"justsim", "justsim"}, {"taxi2gate", "taxi2gate"}};
    }
    ~AddonPublisherTest() override { catalogue::g_publisherPatterns = saved_; }

    // The publisher search of a file, with the report lines it made.
    AddonPublisher find(const fs::path& file) {
        // The buffer is not handed to the search, so it has to exist before the call for the
        // report lines to land in it. Its lines are appended to report_, which therefore grows
        // over all searches of a test.
        ScanReportBuffer buffer;
        AddonPublisher found = gf_findAddonPublisher(file.string());
        for (const std::string& line : buffer.take()) report_ += line + "\n";
        return found;
    }

    testsupport::TempFolder folder_;
    std::string report_;

private:
    std::vector<std::vector<std::string>> saved_;
};

// A manufacturer that matches no pattern leaves the decision to the creator, and both texts are
// returned whether or not they match. A null member reads as empty text, while a number or broken
// JSON ends in a reported exception and the publisher "unknown", not in a throw to the caller.
TEST_F(AddonPublisherTest, ManifestVariants) {
    const struct {
        std::string name;
        std::string manifestName;  // "" for none
        std::string manifest;
        std::string publisher, manufacturer, creator;
        std::string reportHas;
    } cases[] = {
        {"manufacturer matches", "manifest.json", R"({"manufacturer": "JustSim team", "creator": "x"})", "justsim",
         "JustSim team", "x", "from manifest.json: manufacturer \"JustSim team\" => publisher \"justsim\""},
        {"creator matches", "manifest.json", R"({"manufacturer": "Nobody", "creator": "Taxi2Gate by taxi2gate"})",
         "taxi2gate", "Nobody", "Taxi2Gate by taxi2gate", "from manifest.json creator \"Taxi2Gate by taxi2gate\""},
        {"neither member", "manifest.json", R"({"title": "Lelystad Airport", "content_type": "SCENERY"})", "unknown", "",
         "", "no valid info found in manifest about publisher, manufacturer:\"\", creator:\"\""},
        {"null members", "manifest.json", R"({"manufacturer": null, "creator": "Some Maker"})", "unknown", "",
         "Some Maker", "no valid info found"},
        {"member of another kind", "manifest.json", R"({"manufacturer": 12})", "unknown", "", "",
         "exception in lf_searchManifest: "},
        {"broken JSON", "manifest.json", R"({"manufacturer": )", "unknown", "", "", "exception in lf_searchManifest: "},
        {"capital M is not the manifest", "Manifest.json", R"({"manufacturer": "JustSim"})", "unknown", "", "",
         "===> No publisher found"},
        {"no manifest", "", "", "unknown", "", "", "===> No publisher found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line of an earlier case could satisfy a later one: "no valid info found"
        // is already written by the case "neither member" when "null members" looks for it.
        report_.clear();
        // A folder of its own for each case keeps the manifest of one case out of the next. No
        // part of this path holds a pattern, so the path alone decides nothing and the manifest
        // has to be read.
        const fs::path package = folder_ / c.name / "Community" / "some-scenery";
        fs::create_directories(package / "scenery");
        if (!c.manifestName.empty()) testsupport::writeFile(package / c.manifestName, c.manifest);
        // The .bgl file is not created: the search works from its path and the folders around it.
        const AddonPublisher found = find(package / "scenery" / "airport.bgl");
        EXPECT_EQ(found.publisher, c.publisher);
        EXPECT_EQ(found.manufacturer, c.manufacturer);
        EXPECT_EQ(found.creator, c.creator);
        EXPECT_NE(report_.find(c.reportHas), std::string::npos) << report_;
    }
}

TEST_F(AddonPublisherTest, PathsDecideBeforeTheManifest) {
    const fs::path community = folder_ / "Community";
    // The manifest names another publisher than the folder does, so the result "orbx" below shows
    // which of the two was asked first.
    testsupport::writeFile(community / "orbx-eham" / "manifest.json", R"({"manufacturer": "JustSim"})");
    // No row of the pattern table covers this folder or the asobo one below, so "simaddon" comes
    // from a rule of the search itself.
    EXPECT_EQ(find(community / "microsoft-airport-eham" / "a.bgl").publisher, "simaddon");
    EXPECT_NE(report_.find("from filename => publisher simaddon"), std::string::npos);
    EXPECT_EQ(find(community / "asobo-airport-lfpg" / "a.bgl").publisher, "simaddon");
    EXPECT_EQ(find(community / "orbx-eham" / "scenery" / "a.bgl").publisher, "orbx");
    EXPECT_NE(report_.find("publisher \"orbx\" found"), std::string::npos);
    // report_ holds the lines of all three searches here, so this covers each of them.
    EXPECT_EQ(report_.find("Searching for the manifest"), std::string::npos);
}

TEST_F(AddonPublisherTest, CommunityLooksOnlyInThePackageFolder) {
    const fs::path community = folder_ / "Community";
    // A manifest in Community itself is not the package's.
    testsupport::writeFile(community / "manifest.json", R"({"manufacturer": "JustSim"})");
    // The file lies directly in Community and so has no package folder. Taking the manifest beside
    // it would give "justsim".
    EXPECT_EQ(find(community / "airport.bgl").publisher, "unknown");
    EXPECT_NE(report_.find("===> No publisher found"), std::string::npos);
    // Here pkg is the package folder and has no manifest. The search must not climb on from there
    // to the one in Community.
    EXPECT_EQ(find(community / "pkg" / "deep" / "er" / "airport.bgl").publisher, "unknown");
}

// With no folder named Community in the path nothing marks the package folder, so the search
// climbs from world over scenery to pkg, where the manifest lies. Its creator is enough without a
// manufacturer.
TEST_F(AddonPublisherTest, OutsideCommunityTheFoldersAboveAreTried) {
    const fs::path addons = folder_ / "MyAddons";
    testsupport::writeFile(addons / "pkg" / "manifest.json", R"({"creator": "justsim"})");
    EXPECT_EQ(find(addons / "pkg" / "scenery" / "world" / "airport.bgl").publisher, "justsim");
    EXPECT_NE(report_.find((addons / "pkg" / "manifest.json").string() + " found"), std::string::npos);
}

}  // namespace
}  // namespace airports
