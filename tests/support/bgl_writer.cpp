/*
 * Builds a scenery file in memory, from the innermost record outwards, and writes it to disk.
 * Parking entries and helipads go into airport records, airports and raw records into sections,
 * and gf_bglBytes places the sections behind the header and tables. Sizes and offsets are taken
 * from the bytes actually produced, and an override then replaces just the stored field. A corrupt
 * file therefore keeps its normal layout and differs only in the chosen value, apart from
 * truncation and trailing bytes.
 */
#include "support/bgl_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// These sizes fix the layout and must agree with the offsets used in the functions below: airport
// subrecords begin at byte 68, and the section table begins at byte 56.
constexpr std::uint32_t kHeaderBytes = 56;
constexpr std::uint32_t kSectionEntryBytes = 20;
constexpr std::uint32_t kSubsectionEntryBytes = 16;
constexpr std::uint32_t kAirportHeadBytes = 68;

// Stores the low byte first, whatever the byte order of the machine. It overwrites bytes in place,
// so the buffer must already reach past at + 1.
void put16(Bytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Low byte first as well: 0x02011992 becomes 92 19 01 02.
void put32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Copies the bit pattern with memcpy, since a cast to an integer would convert the number instead.
void putFloat(Bytes& out, std::size_t at, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, at, bits);
}

// A record: 6-byte header then the body; the size is the whole length unless overridden.
Bytes record(std::uint16_t id, const Bytes& body, std::optional<std::uint32_t> sizeOverride = std::nullopt) {
    Bytes out(6);
    out.insert(out.end(), body.begin(), body.end());
    put16(out, 0, id);
    // Written after the body is appended, so out.size() counts the header too: a 6-byte body gives
    // 12.
    put32(out, 2, sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

Bytes rawRecord(const BglRawRecord& raw) { return record(raw.id, raw.body, raw.sizeOverride); }

Bytes helipadRecord(const BglHelipad& helipad) {
    Bytes out(36, 0);
    put16(out, 0, 0x26);
    // An override changes the stored size only; 36 bytes are still written.
    put32(out, 2, helipad.recordSize.value_or(36));
    put32(out, 12, gf_packLongitude(helipad.lon));
    put32(out, 16, gf_packLatitude(helipad.lat));
    putFloat(out, 28, helipad.size_m);
    return out;
}

Bytes parkingEntry(const BglParking& parking) {
    Bytes out(56, 0);
    // Bits 0-5 hold the name code, 8-11 the type, 12-23 the number and 24 upwards the airline
    // count. The defaults 10, 8 and 1 without airlines give 0x180A. An override replaces this
    // word, but the airline codes still follow the entry.
    const std::uint32_t packed = parking.packedOverride.value_or(
        (parking.nameCode & 0x3F) | ((parking.type & 0xF) << 8) | ((parking.number & 0xFFF) << 12) |
        (static_cast<std::uint32_t>(parking.airlines.size()) << 24));
    put32(out, 0, packed);
    putFloat(out, 4, parking.radius_m);
    putFloat(out, 8, parking.heading_deg);
    put32(out, 28, gf_packLongitude(parking.lon));
    put32(out, 32, gf_packLatitude(parking.lat));
    for (const std::string& airline : parking.airlines) {
        Bytes code(4, 0);
        // Longer codes are cut to 4 bytes and shorter ones keep zeros at the end: "ABC" is stored
        // as A, B, C, 0.
        std::memcpy(code.data(), airline.data(), std::min<std::size_t>(4, airline.size()));
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

Bytes parkingList(const std::vector<BglParking>& parkings, std::optional<std::uint16_t> countOverride) {
    Bytes body(2, 0);
    // The count may be made to disagree with the entries that follow; the record size still
    // matches the real bytes.
    put16(body, 0, countOverride.value_or(static_cast<std::uint16_t>(parkings.size())));
    for (const BglParking& parking : parkings) {
        const Bytes entry = parkingEntry(parking);
        body.insert(body.end(), entry.begin(), entry.end());
    }
    return record(0xE7, body);
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes airportRecord(const BglAirport& airport) {
    Bytes out(kAirportHeadBytes, 0);
    put16(out, 0, 0x56);
    // The cast keeps the two's complement bits of a negative elevation: -3353 is stored as
    // 0xFFFFF2E7.
    put32(out, 20, static_cast<std::uint32_t>(airport.elevation_mm));
    put32(out, 40, airport.packedIdent.value_or(gf_packIdent(airport.ident)));
    for (const BglRawRecord& raw : airport.subrecordsBefore) append(out, rawRecord(raw));
    for (const BglHelipad& helipad : airport.helipads) append(out, helipadRecord(helipad));
    // A count override without parkings still writes a list, one that claims entries but has none.
    if (!airport.parkings.empty() || airport.parkingCountOverride)
        append(out, parkingList(airport.parkings, airport.parkingCountOverride));
    for (const BglRawRecord& raw : airport.subrecordsAfter) append(out, rawRecord(raw));
    // Set last, when all subrecords are in. One default parking gives 68 + 6 + 2 + 56 = 132 bytes.
    put32(out, 2, airport.sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

Bytes sectionRecords(const BglSection& section) {
    Bytes out;
    for (const BglAirport& airport : section.airports) append(out, airportRecord(airport));
    for (const BglRawRecord& raw : section.records) append(out, rawRecord(raw));
    // The marker takes up 6 bytes but states size 0, so a reader that advances by the stated size
    // would stay in place.
    if (section.endMarker) append(out, record(0, {}, 0));
    return out;
}

// Digits map to 2-11 and letters to 12-37, which fits base 38; value 1 is not produced. Lower case
// and other characters throw.
std::uint32_t identDigit(char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 2;
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A') + 12;
    throw std::invalid_argument("ident character");
}

}  // namespace

// The first character is the most significant. EHLE has the digits 16, 19, 23, 16, which gives
// 906278, and the shift by 5 makes it 29000896 with the low five bits zero.
std::uint32_t gf_packIdent(std::string_view ident) {
    std::uint32_t value = 0;
    for (char c : ident) value = value * 38 + identDigit(c);
    return value << 5;
}

// Counts down from the north pole in steps of 90 / 2^28 degrees, so the equator is 268435456 and
// southern latitudes are larger.
std::uint32_t gf_packLatitude(double lat_deg) {
    return static_cast<std::uint32_t>(std::llround((90.0 - lat_deg) / 3.3527612686157227e-7));
}

// Counts east from 180 degrees west in steps of 360 / (3 * 2^28) degrees, so longitude 0 is
// 402653184.
std::uint32_t gf_packLongitude(double lon_deg) {
    return static_cast<std::uint32_t>(std::llround((lon_deg + 180.0) / 4.470348358154297e-7));
}

BglRawRecord gf_parkingListRecord(const std::vector<BglParking>& parkings) {
    const Bytes list = parkingList(parkings, std::nullopt);
    // Drops the 6-byte header, because rawRecord() puts a new one in front of the body.
    return {.id = 0xE7, .body = Bytes(list.begin() + 6, list.end())};
}

Bytes gf_bglBytes(const BglFile& file) {
    const auto sectionCount = static_cast<std::uint32_t>(file.sections.size());
    // Header and tables are reserved as zeros first, so they can be filled in while records are
    // appended behind them. With two sections the subsection tables are at 96 and 112 and the
    // records start at 128.
    Bytes out(kHeaderBytes + sectionCount * (kSectionEntryBytes + kSubsectionEntryBytes), 0);
    put32(out, 0, file.magic);
    put32(out, 4, file.headerSize);
    put32(out, 20, file.sectionCountOverride.value_or(sectionCount));
    // All subsection tables after the section table, then the records of each section in turn.
    const std::uint32_t subsectionTables = kHeaderBytes + sectionCount * kSectionEntryBytes;
    for (std::uint32_t s = 0; s < sectionCount; ++s) {
        const BglSection& section = file.sections[s];
        const Bytes records = sectionRecords(section);
        // Must be read before the records are appended, as the current end is where they will
        // start.
        const auto recordsOffset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t entry = kHeaderBytes + s * kSectionEntryBytes;
        const std::uint32_t table = subsectionTables + s * kSubsectionEntryBytes;
        put32(out, entry, section.type);
        put32(out, entry + 4, section.sizeWord);
        put32(out, entry + 8, 1);
        put32(out, entry + 12, section.subsectionTableOverride.value_or(table));
        put32(out, entry + 16, kSubsectionEntryBytes);
        put32(out, table, 0);
        put32(out, table + 4, 1);
        put32(out, table + 8, section.recordsOffsetOverride.value_or(recordsOffset));
        put32(out, table + 12, static_cast<std::uint32_t>(records.size()));
        append(out, records);
    }
    append(out, file.trailing);
    // Done last, so the limit counts the trailing bytes too; a limit beyond the end changes
    // nothing.
    if (file.truncateAt && *file.truncateAt < out.size()) out.resize(*file.truncateAt);
    return out;
}

void gf_writeBgl(const std::filesystem::path& path, const BglFile& file) {
    const Bytes bytes = gf_bglBytes(file);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers a failed open as well, since writing to a stream that did not open leaves
    // it in a failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
