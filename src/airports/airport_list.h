#pragma once
// The world's airports, from two files of the input folder:
//   airports_msfs.xml        <airports><airport code="EHAM" iata="AMS" lat="52.308601" lon="4.763889" alt="-11"/>
//   airports_msfs_names.xml  <AirportNames><airport ICAO="EHAM" name="Amsterdam Airport Schiphol"/>
// The list is read once on the start-up thread and only read afterwards, without locks;
// the names are read on the start-up thread before the add-on airport scan's tasks start.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace airports {

struct AirportRecord {
    std::string code;
    std::string iata;  // empty when none
    double lat = 0.0;  // degrees
    double lon = 0.0;  // degrees
    float alt = 0.0f;  // the file's "alt" value
};

// FNV-1a, 64 bits.
struct Fnv1aHash {
    std::size_t operator()(std::string_view text) const noexcept {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

// Sorted by code (byte order), the order of the file kept among equal codes.
extern std::vector<AirportRecord> g_airports;
// ICAO code -> airport name; the first name of a code wins.
extern std::unordered_map<std::string, std::string, Fnv1aHash> g_airportNames;

// Reads input/airports_msfs.xml into g_airports once; true when the list is not empty.
// A later call gives the result again without reading. Throws nwk::UserErrorException 88
// when the file is missing, does not parse, has no "airports" element or an airport
// without a number in "lat", "lon" or "alt" (87 for an error of an XPath query).
bool gf_readAirports();
bool gf_readAirportsFrom(const std::filesystem::path& file);

// Adds input/airports_msfs_names.xml to g_airportNames; true when the map is not empty.
// A missing or broken file is no error.
bool gf_readAirportNames();
bool gf_readAirportNamesFrom(const std::filesystem::path& file);

// A copy of the first airport whose code equals the text exactly (case-sensitive).
std::optional<AirportRecord> gf_findAirport(std::string_view code);

// "EHAM (AMS)", "EHTX" without IATA code, "?" for an empty code.
std::string gf_airportDisplayText(const AirportRecord& record);

namespace detail {
// Forgets the list and the names so that a test can read again.
void resetAirportLists();
}  // namespace detail

}  // namespace airports
