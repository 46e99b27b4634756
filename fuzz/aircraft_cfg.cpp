// An aircraft.cfg of an ordinary livery package through the scan's file reader: the
// encoding, the section numbering, the type and every [fltsim.N] section.
#include <filesystem>
#include <list>

#include "catalogue/livery_data.h"
#include "catalogue/livery_scan.h"
#include "catalogue_data.h"
#include "fuzz_support.h"

// Read before the first input, so that no input's coverage holds the reading (whose path is
// the clone's, of any length) and a run from a fixed seed repeats itself in any clone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::loadCatalogueData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        auto path = fuzzsupport::scratchFolder() / "Community" / "pkg" / "SimObjects" / "Airplanes" / "PKG_B738";
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::filesystem::path file = fuzzsupport::writeInput(
        std::filesystem::relative(folder / "aircraft.cfg", fuzzsupport::scratchFolder()).string(),
        fuzzsupport::asText(data, size));
    try {
        catalogue::FileLiveries found = catalogue::lf_searchLiveriesinFile(1, file);
        std::list<catalogue::LiveryData> liveries;
        catalogue::lf_takeFileLiveries(found, liveries);
    } catch (const std::exception&) {
        // the scan's task drops the file (a base_container value too short, ...)
    }
    catalogue::lf_clearLiveryTables();
    return 0;
}
