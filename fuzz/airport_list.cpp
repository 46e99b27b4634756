// airports_msfs.xml through the airport list reader, and a look-up in what it read.
#include "airports/airport_list.h"
#include "core/errors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    const auto file = fuzzsupport::writeInput("airports_msfs.xml", fuzzsupport::asText(data, size));
    airports::detail::resetAirportLists();
    try {
        if (airports::gf_readAirportsFrom(file)) {
            if (auto found = airports::gf_findAirport("EHAM")) (void)airports::gf_airportDisplayText(*found);
        }
    } catch (const nwk::UserErrorException&) {
    }
    return 0;
}
