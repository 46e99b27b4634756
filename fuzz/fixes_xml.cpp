// fixes.xml through the model fixes reader, with the demo's aircraft database loaded: a fix
// whose correct model the database knows is stored (or refused as a repeat), and a private or
// government code is held against the database's airlines.
#include "catalogue/model_fixes.h"
#include "catalogue_data.h"
#include "core/errors.h"
#include "fuzz_support.h"

// Read before the first input, so that no input's coverage holds the reading (whose path is
// the clone's, of any length) and a run from a fixed seed repeats itself in any clone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::loadAircraftDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzsupport::writeInput("fixes.xml", fuzzsupport::asText(data, size));
    try {
        catalogue::gf_readFixesFile(file);
    } catch (const nwk::UserErrorException&) {
    }
    catalogue::gf_clearFixes();
    return 0;
}
