/*
 * Takes a scenery file from disk to parking files: it reads the bytes whole, has the airports
 * extracted, and links or generates for each airport in turn. Messages go to the airport scan
 * report along the way. An exception ends the work on the file and is passed on to the caller.
 */
#include "airports/scenery_airports.h"

#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/airport_scan_report.h"
#include "airports/parking_generation.h"
#include "core/log.h"

namespace airports {

namespace {

// The whole file; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which would become a huge size in the resize below.
    if (size < 0) return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

}  // namespace

void lf_processBglAirport(SceneryAirport& airport, std::string_view pathText) {
    AirportParkingFile file;
    file.icao = airport.ident;
    // Held until the function returns, so linking and writing for one ident are not mixed with
    // another task's.
    const auto identLock = lf_lockAirportIdent(file.icao);
    std::int32_t archivedCount = 0;
    const bool linked = lf_linkAirport(file, archivedCount, pathText);
    file.altitude = airport.elevation_ft;
    if (const auto name = g_airportNames.find(file.icao); name != g_airportNames.end()) file.airportName = name->second;
    // The stands are moved out, so from here on they must be counted and changed through file, not
    // airport.
    file.stands = std::move(airport.stands);
    for (std::string& line : airport.report) lf_addAirportScanMessage(std::move(line));
    if (airport.lettered) lf_sortParkingPositions(file);
    const auto count = static_cast<std::int32_t>(file.stands.size());
    if (count > archivedCount)
        lf_addAirportScanMessage(fmt::format("{}{} has {} parkpos while archived one has {}", core::g_errorPrefix,
                                             file.icao, count, archivedCount));
    // Linked with 40 archived stands, 38 or 40 read leave just the link, while 45 also bring a
    // generated file.
    if (!linked || count > archivedCount) lf_writeGeneratedApf(file, airport.helipadCounter);
}

void lf_toParkingPositions(const std::filesystem::path& path) {
    const std::string pathText = path.string();
    try {
        std::vector<unsigned char> bytes;
        if (!readWholeFile(path, bytes)) return;
        SceneryFileContent content = lf_readSceneryAirports(bytes, pathText);
        bytes = {};
        for (SceneryAirport& airport : content.airports) lf_processBglAirport(airport, pathText);
        // Reported after the loop, so the airports extracted before the fault are still processed.
        if (!content.fault.empty())
            lf_addAirportScanMessage(fmt::format("{}{} is corrupt ({}), the rest of it is skipped",
                                                 core::g_errorPrefix, pathText, content.fault));
    } catch (const std::exception& e) {
        lf_addAirportScanMessage(
            fmt::format("{}!? Exception in lf_toParkingPositions: {}", core::g_errorPrefix, pathText));
        // The message above adds the path; rethrowing leaves the caller to deal with the error
        // itself.
        throw;
    }
}

}  // namespace airports
