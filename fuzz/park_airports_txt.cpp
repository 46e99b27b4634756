// my_park_airports.txt as a user's editor saved it (any line ends, a byte-order mark or not):
// its lines through the park-airport line reader, against a list of two known airports.
#include <list>
#include <sstream>
#include <string>

#include "airports/airport_list.h"
#include "airports/park_airports.h"
#include "core/file_utils.h"
#include "fuzz_support.h"

namespace {

bool lf_readKnownAirports() {
    const auto file = fuzzsupport::writeInput(
        "airports_msfs.xml", "<airports><airport code=\"EHAM\" iata=\"AMS\" lat=\"52.308601\" lon=\"4.763889\" alt=\"-11\"/>"
                             "<airport code=\"EGLL\" iata=\"LHR\" lat=\"51.4775\" lon=\"-0.461389\" alt=\"83\"/></airports>");
    return airports::gf_readAirportsFrom(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    static const bool known = lf_readKnownAirports();
    (void)known;
    std::istringstream in{std::string(fuzzsupport::asText(data, size))};
    std::list<std::string> lines;
    core::gf_readLines(in, lines);
    bool allValid = true;
    for (const std::string& line : lines) airports::detail::parseParkAirportLine(line, allValid);
    airports::gf_clearParkAirports();
    return 0;
}
