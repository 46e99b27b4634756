// The airport files a user may edit or make by hand, saved by an editor that begins them with a
// UTF-8 mark: each reader gives what it gives for the same file without the mark.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/airport_list.h"
#include "airports/learned_merge.h"
#include "airports/park_airport.h"
#include "airports/park_airport_services.h"
#include "airports/park_airports.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_lookup.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/working_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMarkDemoWork = fs::path(VURN_FIXTURES) / ".." / ".." / "demo" / "work";
// These paths are relative so that each serves twice: below the demo folder as the source of the
// text, and below the test's working folder, where the readers are given them unchanged.
const fs::path kMarkArchivePath = "airports/archive/stock/EHAM.xml";
const fs::path kMarkLearnedPath = "airports/learned/stock/EHAM.xml";

// Binary mode keeps CR LF and a leading mark as they are in the file, which text mode on Windows
// would not do for the line ends.
std::string lf_markFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each stand as "id:options", in file order.
std::string lf_markStandsText(const airports::StandList& stands) {
    // The number of options is part of the text, so a stand that is read but loses its uses also
    // shows as a difference.
    std::string text;
    for (const airports::Stand& stand : stands) text += fmt::format("{}:{} ", stand.id, stand.options.size());
    return text;
}

// Sets up what the readers expect around them: a list of known airports, the services of the park
// airport, the chosen airport EHAM and its parking file. All of this but the files is process-wide
// state, so TearDown clears it again.
class ByteOrderMark : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue::gf_clearDbase();
        airports::detail::resetAirportLists();
        // Holds the two airports that the cases use, EHAM and EBBR. The list was reset just
        // before, as a filled one would keep this file from being read.
        testsupport::writeFile(folder_ / "input/airports_msfs.xml",
                               "<airports><airport code=\"EBBR\" iata=\"BRU\" lat=\"50.901389\" lon=\"4.484444\" "
                               "alt=\"184\"/><airport code=\"EHAM\" iata=\"AMS\" lat=\"52.308601\" "
                               "lon=\"4.763889\" alt=\"-11\"/></airports>");
        ASSERT_TRUE(airports::gf_readAirportsFrom(folder_ / "input/airports_msfs.xml"));
        airports::ParkAirportServices services;
        // A fixed position about one kilometre from the EHAM coordinates above. The other three
        // services accept their calls and do nothing.
        services.userAircraftPosition = [] { return core::Position{52.3, 4.76}; };
        services.setParkAirportElevation = [](double) {};
        services.setQueryRange = [](std::int32_t) {};
        services.computeQueryRange = [] {};
        airports::gf_setParkAirportServices(std::move(services));
        airports::gf_clearParkAirports();
        airports::g_parkAirportCode = "EHAM";
        airports::g_parkAirportName = "Amsterdam Airport Schiphol";
        // Needed by more than the parking file case: the learned file is read on top of these
        // stands, and the link file points to this path.
        testsupport::writeFile(folder_ / kMarkArchivePath, lf_markFileText(kMarkDemoWork / kMarkArchivePath));
    }
    void TearDown() override {
        airports::gf_clearParkAirports();
        airports::gf_setParkAirportServices({});
        airports::detail::resetAirportLists();
        airports::g_parkAirportCode.clear();
        airports::g_parkAirportName.clear();
    }

    testsupport::ParameterSandbox parameters_;
    testsupport::WorkingFolder folder_;
    testsupport::LogCapture log_;
};

// One file and the way to read it. The reader turns its result into text, so readers with
// different results can be compared by the same loop.
struct AirportMarkCase {
    const char* name;
    fs::path file;  // relative to the working folder
    std::string text;
    std::function<std::string()> read;  // runs the reader; what it read, as text
};

TEST_F(ByteOrderMark, EveryReaderOfEditableAirportFilesAcceptsIt) {
    const auto parkAirports = [] {
        // The entries are process-wide, so those of the reading without the mark must be gone
        // before the marked file is read. The text begins with the validity, so a file that is
        // judged differently shows even when the entries agree.
        airports::gf_clearParkAirports();
        const bool valid = airports::gf_readParkAirports(false);
        std::string text = valid ? "valid: " : "invalid: ";
        for (const airports::ParkAirportEntry& e : airports::gf_parkAirportsSnapshot()) text += e.code + "," + e.stand + " ";
        return text;
    };
    const auto parkingFile = [] {
        pugi::xml_document document;
        if (!airports::lf_loadApf(document, kMarkArchivePath)) return std::string("not loaded");
        airports::StandList stands;
        airports::lf_readParkPositions(document, stands);
        return lf_markStandsText(stands);
    };
    // A learned file adds to stands that are already there, so the parking file is read first,
    // into a new list each time. With a shared list the second reading would start from stands
    // that hold the learned uses of the first.
    const auto learnedFile = [] {
        pugi::xml_document document;
        if (!airports::lf_loadApf(document, kMarkArchivePath)) return std::string("not loaded");
        airports::StandList stands;
        airports::lf_readParkPositions(document, stands);
        bool handmade = false;
        airports::lf_readLearned(kMarkLearnedPath, stands, handmade);
        return fmt::format("handmade {} {}", handmade, lf_markStandsText(stands));
    };
    // The text file for EBBR holds the path of another parking file. A mark taken as part of its
    // first line would change that path.
    const auto linkFile = [] { return airports::gf_findApfPath("EBBR").generic_string(); };
    const AirportMarkCase cases[] = {
        {"my_park_airports.txt", "airports/my_park_airports.txt", "EHAM,D7\r\nEBBR\r\n", parkAirports},
        {"parking file", kMarkArchivePath, lf_markFileText(kMarkDemoWork / kMarkArchivePath), parkingFile},
        {"learned file", kMarkLearnedPath, lf_markFileText(kMarkDemoWork / kMarkLearnedPath), learnedFile},
        {"parking link file", "airports/my_thirdparty/EBBR.txt", "airports/archive/stock/EHAM.xml\r\n", linkFile},
    };
    // The parking file case leaves its file with the mark on. The learned file case then reads it
    // that way both times, so its two results still differ only by the mark of the learned file.
    for (const AirportMarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(folder_ / c.file, c.text);
        const std::string plain = c.read();
        testsupport::writeFile(folder_ / c.file, "\xEF\xBB\xBF" + c.text);
        const std::string marked = c.read();
        // Two empty results would be equal as well, so this makes sure that the plain file gave
        // something to compare with.
        EXPECT_NE(plain, "");
        EXPECT_EQ(marked, plain);
    }
}

}  // namespace
