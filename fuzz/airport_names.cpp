// airports_msfs_names.xml through the airport names reader.
#include "airports/airport_list.h"
#include "fuzz_support.h"

// Resets the airport lists before each read, so that names from one input do not carry over into
// the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    const auto file = fuzzsupport::writeInput("airports_msfs_names.xml", fuzzsupport::asText(data, size));
    airports::detail::resetAirportLists();
    (void)airports::gf_readAirportNamesFrom(file);
    return 0;
}
