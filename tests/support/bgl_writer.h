#pragma once
// Writes small scenery (.BGL) files from a description, so that test fixtures are built in
// code: the helper lays out the header, the section table, one subsection table per section
// and the records, and computes every offset and size. The overrides make corrupt files.
//
//   BglFile file{.sections = {{.airports = {{.ident = "EHLE", .parkings = {{.number = 1}}}}}}};
//   gf_writeBgl(folder / "airport.bgl", file);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

struct BglParking {
    std::uint32_t nameCode = 10;  // "g"
    std::uint32_t type = 8;       // gate
    std::uint32_t number = 1;
    float radius_m = 20.0f;
    float heading_deg = 90.0f;
    double lat = 52.4600;
    double lon = 5.5200;
    std::vector<std::string> airlines;             // 4-byte codes after the entry
    std::optional<std::uint32_t> packedOverride;  // the whole packed word
};

struct BglHelipad {
    double lat = 52.4610;
    double lon = 5.5210;
    float size_m = 20.0f;
    std::optional<std::uint32_t> recordSize;  // 36 unless set
};

// Any record or subrecord: id, then the body after the 6-byte header.
struct BglRawRecord {
    std::uint16_t id = 0x0001;
    Bytes body = Bytes(6, 0);
    std::optional<std::uint32_t> sizeOverride;
};

struct BglAirport {
    std::string ident = "EHLE";
    std::optional<std::uint32_t> packedIdent;  // instead of the ident text
    std::int32_t elevation_mm = -3353;
    std::vector<BglRawRecord> subrecordsBefore;  // before the helipads
    std::vector<BglHelipad> helipads;
    std::vector<BglParking> parkings;  // one parking list, left out when empty and no count is set
    std::vector<BglRawRecord> subrecordsAfter;
    std::optional<std::uint16_t> parkingCountOverride;
    std::optional<std::uint32_t> sizeOverride;
};

struct BglSection {
    std::uint32_t type = 3;
    std::uint32_t sizeWord = 1;  // bit 16 set: 20-byte subsection entries, the section is not used
    std::vector<BglAirport> airports;
    std::vector<BglRawRecord> records;  // after the airports
    bool endMarker = false;             // a record of size 0 after the records
    std::optional<std::uint32_t> recordsOffsetOverride;
    std::optional<std::uint32_t> subsectionTableOverride;
};

struct BglFile {
    std::uint32_t magic = 0x0201'1992;
    std::uint32_t headerSize = 56;
    std::vector<BglSection> sections;
    std::optional<std::uint32_t> sectionCountOverride;
    std::optional<std::size_t> truncateAt;  // bytes kept
    Bytes trailing;                          // appended after everything
};

Bytes gf_bglBytes(const BglFile& file);
void gf_writeBgl(const std::filesystem::path& path, const BglFile& file);

// Packed values as the files hold them.
std::uint32_t gf_packIdent(std::string_view ident);
std::uint32_t gf_packLatitude(double lat_deg);
std::uint32_t gf_packLongitude(double lon_deg);

// The raw subrecord of one airport's parking list, e.g. as a second list after the first.
BglRawRecord gf_parkingListRecord(const std::vector<BglParking>& parkings);

}  // namespace testsupport
