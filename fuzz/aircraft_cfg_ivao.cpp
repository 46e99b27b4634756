// An aircraft.cfg of an IVAO package through the scan's IVAO file reader.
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
        auto path = fuzzsupport::scratchFolder() / "Community" / "IVAO_MTL" / "SimObjects" / "Airplanes" / "IVAO_A320";
        std::filesystem::create_directories(path / "texture.DLH");
        return path;
    }();
    const std::filesystem::path file = fuzzsupport::writeInput(
        std::filesystem::relative(folder / "aircraft.cfg", fuzzsupport::scratchFolder()).string(),
        fuzzsupport::asText(data, size));
    try {
        catalogue::FileLiveries found = catalogue::lf_searchLiveriesInIvaoFile(1, file);
        std::list<catalogue::LiveryData> liveries;
        catalogue::lf_takeFileLiveries(found, liveries);
    } catch (const std::exception&) {
    }
    catalogue::lf_clearLiveryTables();
    return 0;
}
