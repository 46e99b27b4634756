// Scenery (.BGL) files through the airport-section test and the airport reader.
#include <span>

#include "airports/scenery_file.h"
#include "fuzz_support.h"

// Feeds the bytes to both readers straight from memory, so no file named fuzz.bgl is written; an
// airport whose ident is not four characters long traps as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    const std::span<const unsigned char> bytes(data, size);
    (void)airports::lf_bglHasAirportSection(bytes, size);
    const airports::SceneryFileContent content = airports::lf_readSceneryAirports(bytes, "fuzz.bgl");
    for (const airports::SceneryAirport& airport : content.airports)
        if (airport.ident.size() != 4) __builtin_trap();
    return 0;
}
