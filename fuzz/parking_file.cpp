// libFuzzer target: a parking file's bytes through the readers of its stands, options and
// header values. Seed corpus: demo/work/airports and tests/fixtures.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <pugixml.hpp>

#include "airports/parking_file.h"
#include "airports/parking_file_reader.h"
#include "airports/stand_list.h"
#include "core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
