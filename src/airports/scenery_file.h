#pragma once
// The simulator's binary scenery files (.BGL), read as far as parking needs them: the
// airport records with their ident and elevation, their helipads and their taxiway parking
// spots, turned into Stand entries. All values are little-endian:
//   header (56 bytes): [4] u32 header size = 56, [20] u32 number of sections
//   section table at 56, 20 bytes each: [0] type (3 = airport), [4] size word, [12] offset
//     of the subsection table, whose first 16-byte entry holds at [8] the records' offset
//   records: [0] u16 id, [2] u32 size with the header; airport 0x56: [20] i32 elevation mm,
//     [40] u32 packed ident, subrecords from [68]: helipad 0x26, taxiway parkings 0xE7
// The reader is a function of the file's bytes: every field is read against the end of the
// file and of the record that holds it, so a truncated or hostile file ends with a fault
// text instead of a read past its end.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "airports/stand.h"

namespace airports {

inline constexpr std::uint32_t kBglHeaderBytes = 56;
inline constexpr std::uint32_t kBglSectionEntryBytes = 20;
inline constexpr std::uint32_t kBglAirportSection = 3;
inline constexpr std::uint16_t kBglAirportRecord = 0x56;
inline constexpr std::uint16_t kBglHelipadRecord = 0x26;
inline constexpr std::uint16_t kBglTaxiParkingRecord = 0xE7;

// One airport of a scenery file with what its reading reported.
struct SceneryAirport {
    std::string ident;
    std::int32_t elevation_ft = 0;
    std::vector<Stand> stands;
    std::int32_t helipadCounter = 1;  // the number the next helipad would get
    bool lettered = false;            // a parking name had to get a letter
    std::vector<std::string> report;  // lines of the scan report, in reading order
};

struct SceneryFileContent {
    std::vector<SceneryAirport> airports;  // the airports read before any fault
    std::string fault;                     // why the reading stopped early; empty when it did not
};

// True when the file opens, holds the header and the whole section table, and one section
// has the airport type.
bool lf_bglHasAirportSection(const std::filesystem::path& path);
bool lf_bglHasAirportSection(std::span<const unsigned char> start, std::uint64_t fileSize);

// Every airport record of the file's airport sections with a four-character ident; each
// record once, however many sections lead to it. pathText goes into the report lines.
SceneryFileContent lf_readSceneryAirports(std::span<const unsigned char> bytes, std::string_view pathText);

// The base-38 ident of a packed value and whether it has exactly four characters.
std::pair<std::string, bool> lf_decodeIdentifierOrRegionCode(std::uint32_t packed);

// "", "r", "p", "np", "ep", "sep", "sp", "swp", "wp", "nwp", "g", "" for codes 0 to 11,
// "A" to "Z" and the characters after them for 12 to 63.
std::string lf_parkingNamePrefix(std::uint32_t nameCode);

// Packed coordinates of scenery files, in degrees.
double lf_bglLongitude(std::uint32_t raw);
double lf_bglLatitude(std::uint32_t raw);

}  // namespace airports
