// Linking add-on airports to archived parking files and generating parking files from
// their scenery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airports/airport_scan_report.h"
#include "airports/parking_file.h"
#include "airports/parking_folders.h"
#include "airports/parking_generation.h"
#include "airports/scenery_airports.h"
#include "catalogue/dbase.h"
#include "support/bgl_writer.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"
#include "support/working_folder.h"

namespace airports {
namespace {

namespace fs = std::filesystem;
using testsupport::BglAirport;
using testsupport::BglParking;

// The two attributes the tests compare. The radius is in metres in the file: a parking built with
// radius_m 35 is expected back as 35.0.
struct ParkposRecord {
    std::string id;
    double radius = 0.0;
};

// Returns the elements in document order, which the relabelling test relies on. A file that does
// not load marks the test as failed without stopping it, so the caller goes on with an empty list.
std::vector<ParkposRecord> parkpositions(const fs::path& file) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    std::vector<ParkposRecord> found;
    for (const pugi::xml_node p : document.child("parkpositions").children("parkpos"))
        found.push_back({p.attribute("id").value(), p.attribute("radius").as_double()});
    return found;
}

std::string parameter(const fs::path& file, const std::string& name) {
    pugi::xml_document document;
    document.load_file(file.c_str());
    for (const pugi::xml_node p : document.child("parameters").children("parameter"))
        if (name == p.attribute("name").value()) return p.attribute("value").value();
    return "<none>";
}

// Numbers run from 1 and each latitude lies 0.0005 degrees further north, so no two gates share a
// name or a position: gates(2) gives 52.4605 and 52.461.
std::vector<BglParking> gates(int count) {
    std::vector<BglParking> parkings;
    for (int i = 1; i <= count; ++i)
        parkings.push_back({.number = static_cast<std::uint32_t>(i), .lat = 52.46 + i * 0.0005});
    return parkings;
}

// Each test gets its own parameters and working folder. Archives must be in place before scan()
// runs, because the scan decides between linking and generating from what it finds there.
class ParkingGeneration : public ::testing::Test {
protected:
    ParkingGeneration() {
        saved_ = catalogue::g_publisherPatterns;
        // Each row holds a publisher followed by the text its package folders carry, so
        // "justsim-lppt" belongs to justsim. The patterns and the counter are globals and would
        // otherwise carry over from test to test.
        catalogue::g_publisherPatterns = {{"orbx", "orbx-"}, {"justsim", "justsim-"}};
        g_linkedOrGeneratedCount = 0;
    }
    ~ParkingGeneration() override { catalogue::g_publisherPatterns = saved_; }

    // Writes a scenery file with one airport below the package folder and reads it.
    void scan(const std::string& package, BglAirport airport) {
        const fs::path file = work_ / "Community" / package / "scenery" / "airport.bgl";
        testsupport::gf_writeBgl(file, {.sections = {{.airports = {std::move(airport)}}}});
        // The buffer has to exist before the scan, since it collects the lines reported while it
        // lives.
        ScanReportBuffer buffer;
        lf_toParkingPositions(file);
        // Only the report is reset per scan. g_linkedOrGeneratedCount keeps adding up over the
        // scans of one test.
        report_.clear();
        for (const std::string& line : buffer.take()) report_ += line + "\n";
    }

    // Writes an archived parking file in which only the number of stands matters: all of them lie
    // at the same position and differ just in their ids, s0, s1 and so on.
    void archive(const fs::path& folder, const std::string& ident, int stands) {
        AirportParkingFile file{.icao = ident, .publisher = "simaddon"};
        for (int i = 0; i < stands; ++i) file.stands.emplace_back("s" + std::to_string(i), std::vector<StandOption>{},
                                                                 52.0, 5.0, 1.0, 20.0, false, true, false);
        fs::create_directories(folder);
        // A fatal assertion leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(gf_writeApf(file, folder / (ident + ".xml"), false));
    }

    // Each report line ends in a newline, so a search text ending in "\n" also pins the end of the
    // line.
    bool reported(const std::string& text) const { return report_.find(text) != std::string::npos; }

    testsupport::ParameterSandbox parameters_;
    testsupport::WorkingFolder work_;
    std::string report_;

private:
    std::vector<std::vector<std::string>> saved_;
};

// An archive with as many stands as the scenery is linked and nothing is generated. With one stand
// too few, the link is still written and a generated file is added next to it.
TEST_F(ParkingGeneration, LinkVersusGenerate) {
    archive(g_archiveFolder / "simaddon", "EHLE", 40);
    scan("microsoft-airport-ehle", {.ident = "EHLE", .parkings = gates(40)});
    EXPECT_TRUE(reported("simaddon airport EHLE linked to ")) << report_;
    EXPECT_TRUE(fs::exists(g_mySimaddonFolder / "EHLE.txt"));
    EXPECT_FALSE(fs::exists(g_mySimaddonFolder / "EHLE.xml"));
    // The link file is one line of text: the path of the archived file.
    EXPECT_EQ(testsupport::readFile(g_mySimaddonFolder / "EHLE.txt"),
              (g_archiveFolder / "simaddon" / "EHLE.xml").string() + "\n");
    EXPECT_EQ(g_linkedOrGeneratedCount.load(), 1);

    scan("microsoft-airport-ehle", {.ident = "EHLE", .parkings = gates(41)});
    EXPECT_TRUE(reported("===> EHLE has 41 parkpos while archived one has 40")) << report_;
    EXPECT_TRUE(fs::exists(g_mySimaddonFolder / "EHLE.txt"));
    EXPECT_EQ(parkpositions(g_mySimaddonFolder / "EHLE.xml").size(), 41u);
    // The second scan adds two, one for the link and one for the generated file: 1 + 2 = 3.
    EXPECT_EQ(g_linkedOrGeneratedCount.load(), 3);
}

TEST_F(ParkingGeneration, ThirdpartyLinkAndMissingArchives) {
    // Three archived stands against two in the scenery: an archive with more stands than needed is
    // linked without generating.
    archive(g_archiveFolder / "thirdparty" / "orbx", "EGLC", 3);
    scan("orbx-eglc", {.ident = "EGLC", .parkings = gates(2)});
    EXPECT_TRUE(reported("thirdparty EGLC linked to ")) << report_;
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "EGLC.txt"));
    EXPECT_FALSE(fs::exists(g_myThirdpartyFolder / "EGLC.xml"));

    // A known publisher without an archive folder: reported, not linked, generated.
    scan("justsim-lppt", {.ident = "LPPT", .parkings = gates(2)});
    EXPECT_TRUE(reported("folder does not exist")) << report_;
    EXPECT_EQ(parkpositions(g_myThirdpartyFolder / "LPPT.xml").size(), 2u);
    EXPECT_EQ(parameter(g_myThirdpartyFolder / "LPPT.xml", "publisher"), "justsim");

    // No simaddon archive file for a simaddon airport: generated into my_simaddon.
    fs::create_directories(g_archiveFolder / "simaddon");
    // The folder now exists, so the report has to name the missing file and not the folder.
    scan("asobo-airport-lfpg", {.ident = "LFPG", .parkings = gates(1)});
    EXPECT_TRUE(reported("LFPG.xml does not exist")) << report_;
    EXPECT_TRUE(fs::exists(g_mySimaddonFolder / "LFPG.xml"));
}

TEST_F(ParkingGeneration, UnknownPublisherIsGeneratedWithItsMakerAndPath) {
    testsupport::writeFile(work_ / "Community" / "mystery-eddf" / "manifest.json",
                           R"({"manufacturer": "Mystery Maker", "creator": "Someone"})");
    scan("mystery-eddf", {.ident = "EDDF", .parkings = gates(1)});
    // No publisher pattern matches "mystery-eddf", so no archive folder is looked for and none is
    // reported missing.
    EXPECT_FALSE(reported("folder does not exist")) << report_;
    EXPECT_TRUE(reported("Generated EDDF.xml: 1 position\n")) << report_;
    const fs::path file = g_myThirdpartyFolder / "EDDF.xml";
    EXPECT_EQ(parameter(file, "publisher"), "unknown");
    EXPECT_EQ(parameter(file, "manufacturer"), "Mystery Maker");
    EXPECT_EQ(parameter(file, "creator"), "Someone");
    EXPECT_EQ(parameter(file, "BGLpath"), (work_ / "Community" / "mystery-eddf" / "scenery" / "airport.bgl").string());
    // The test sets no elevation, so this value rests on the default of BglAirport.
    EXPECT_EQ(parameter(file, "altitude"), "-11");
}

// Reading names the stands in file order: p7 (20 m), p7a (35 m), p7b (25 m), p1 (30 m). Writing
// sorts by name and hands out the letters again by falling radius, so the 35 m stand becomes the
// plain p7 and the 20 m one ends as p7b.
TEST_F(ParkingGeneration, SameNamesAreRelabelledByRadius) {
    BglAirport airport{.ident = "EHLE"};
    airport.parkings = {{.nameCode = 2, .number = 7, .radius_m = 20.0f, .lat = 52.461},
                        {.nameCode = 2, .number = 7, .radius_m = 35.0f, .lat = 52.462},
                        {.nameCode = 2, .number = 7, .radius_m = 25.0f, .lat = 52.463},
                        {.nameCode = 2, .number = 1, .radius_m = 30.0f, .lat = 52.464}};
    scan("orbx-ehle", airport);
    const std::vector<ParkposRecord> written = parkpositions(g_myThirdpartyFolder / "EHLE.xml");
    ASSERT_EQ(written.size(), 4u);
    const std::vector<std::pair<std::string, double>> expected = {{"p1", 30.0}, {"p7", 35.0}, {"p7a", 25.0}, {"p7b", 20.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i].id, expected[i].first);
        EXPECT_DOUBLE_EQ(written[i].radius, expected[i].second);
    }
}

TEST_F(ParkingGeneration, EqualRadiiKeepTheirOrder) {
    AirportParkingFile file{.icao = "EHLE"};
    for (const char* id : {"p7", "p7a", "p7b"})
        file.stands.emplace_back(id, std::vector<StandOption>{}, 52.0, 5.0, 1.0, 20.0, false, true, false);
    // Set by hand here, as reading does for the second and later stands of one name. The sort has
    // to clear the marks once the letters are final.
    file.stands[1].lettered = file.stands[2].lettered = true;
    lf_sortParkingPositions(file);
    EXPECT_EQ(file.stands[0].id, "p7");
    EXPECT_EQ(file.stands[1].id, "p7a");
    EXPECT_EQ(file.stands[2].id, "p7b");
    EXPECT_FALSE(file.stands[1].lettered || file.stands[2].lettered);
}

// Helipads count as positions too, so one helipad and one gate make two. The two helipads of EHLF
// need different latitudes, because a second one at the same place would be skipped as a double.
TEST_F(ParkingGeneration, HelipadCountInTheReport) {
    scan("orbx-ehle", {.ident = "EHLE", .helipads = {{}}, .parkings = gates(1)});
    EXPECT_TRUE(reported("Generated EHLE.xml: 2 positions, of which 1 helipad\n")) << report_;
    scan("orbx-ehlf", {.ident = "EHLF", .helipads = {{.lat = 52.1}, {.lat = 52.2}}});
    EXPECT_TRUE(reported("Generated EHLF.xml: 2 positions, of which 2 helipads\n")) << report_;
}

TEST_F(ParkingGeneration, AirportWithoutStandsWritesNothing) {
    // A radius of 500 m is beyond the accepted limit, so the only parking is dropped and the
    // airport is left without stands.
    scan("orbx-ehle", {.ident = "EHLE", .parkings = {{.radius_m = 500.0f}}});
    EXPECT_FALSE(reported("Generated")) << report_;
    EXPECT_FALSE(fs::exists(g_myThirdpartyFolder / "EHLE.xml"));
    EXPECT_EQ(g_linkedOrGeneratedCount.load(), 0);
}

TEST_F(ParkingGeneration, CorruptFileKeepsTheAirportsBeforeTheFault) {
    testsupport::BglFile bgl{.sections = {{.airports = {{.ident = "EHAM", .parkings = gates(1)},
                                                        {.ident = "EHLE", .parkings = gates(1), .sizeOverride = 9999}}}}};
    // Built without scan(), which writes one airport only. The size of 9999 makes the second
    // record run past the end of the file.
    const fs::path file = work_ / "Community" / "orbx-two" / "airport.bgl";
    testsupport::gf_writeBgl(file, bgl);
    ScanReportBuffer buffer;
    EXPECT_NO_THROW(lf_toParkingPositions(file));
    std::string report;
    for (const std::string& line : buffer.take()) report += line + "\n";
    EXPECT_TRUE(fs::exists(g_myThirdpartyFolder / "EHAM.xml"));
    EXPECT_FALSE(fs::exists(g_myThirdpartyFolder / "EHLE.xml"));
    EXPECT_NE(report.find("===> " + file.string() + " is corrupt"), std::string::npos) << report;
}

}  // namespace
}  // namespace airports
