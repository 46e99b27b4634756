// libFuzzer target: a parking file's bytes through the readers of its stands, options and
// header values, with the demo's aircraft database loaded (an option's registration is looked
// up in it). Seeds: parking_file.seeds and seeds/parking_file/; words: parking_file.dict.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <pugixml.hpp>

#include "airports/parking_file.h"
#include "airports/parking_file_reader.h"
#include "airports/stand_list.h"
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
    const std::string_view text = fuzzsupport::asText(data, size);
    airports::lf_hours2bitset(text);
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return 0;
    airports::StandList stands;
    try {
        airports::lf_readParkPositions(document, stands);
    } catch (const nwk::UserErrorException&) {
        // a repeated stand id
    }
    for (const char* name : {"altitude", "publisher", "num_parkpos", "handmade", "Qf_real"}) {
        airports::lf_apfParamInt(document, name);
        airports::lf_apfParamBool(document, name);
        airports::lf_apfParamText(document, name);
    }
    return 0;
}
