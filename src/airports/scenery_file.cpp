/*
 * Turns the bytes of a scenery file into airports with stands and report lines, and tests
 * separately, from header and section table alone, whether a file has an airport section. The
 * reading goes from the section table to the first subsection of an airport section, then along
 * the chain of records; an airport record with a valid ident gets its own AirportReader, which
 * walks the subrecords. A broken bound throws up to FileReader::read, which ends the file there,
 * keeps the finished airports and returns the reason as text. A single unusable helipad or parking
 * spot is skipped and the reading goes on.
 */
#include "airports/scenery_file.h"

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/detail/byte_reader.h"
#include "core/geo.h"
#include "core/log.h"

namespace airports {

namespace {

using detail::ByteReader;

// Why the reading of a file stops early; the airports read before it stay.
struct CorruptFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A u16 id and a u32 size. The offsets below count from the first byte of the record, this header
// included.
constexpr std::uint64_t kRecordHeaderBytes = 6;
constexpr std::uint64_t kAirportIdentOffset = 40;
constexpr std::uint64_t kAirportSubrecordsOffset = 68;
constexpr std::uint64_t kHelipadBytes = 32;
constexpr std::uint64_t kParkingListHeaderBytes = 8;
// The fixed part of an entry; 4 bytes for each airline code follow it.
constexpr std::uint64_t kParkingEntryBytes = 56;
// Both radius bounds are exclusive: a spot of exactly 1.0 m or 200.0 m is skipped.
constexpr double kMinParkingRadius_m = 1.0;
constexpr double kMaxParkingRadius_m = 200.0;
constexpr double kMaxHelipadSize_m = 400.0;
// An elevation outside these limits is taken as 0, not clamped to the nearer limit.
constexpr std::int32_t kMinElevation_ft = -20;
constexpr std::int32_t kMaxElevation_ft = 10000;
constexpr double kDegToRad = 0.017453292519943295;
// Six letters allow seven stands of one name: the plain one and a to f.
constexpr std::array<std::string_view, 6> kStandNameLetters = {"a", "b", "c", "d", "e", "f"};

// Letters start at digit 12: 12 + 53 = 65 is 'A', and 37, the highest base-38 digit, gives 90,
// 'Z'.
char identCharacter(std::uint32_t digit) {
    if (digit == 0) return ' ';
    if (digit >= 2 && digit <= 11) return static_cast<char>('0' + (digit - 2));
    return static_cast<char>(digit + 53);
}

bool isValidPosition(const core::Position& position) {
    return position.lat_deg >= -90.0 && position.lat_deg <= 90.0 && position.lon_deg >= -180.0 &&
           position.lon_deg <= 180.0 && core::gf_outsideTolerance(position);
}

// Stand flags by parking type: 0, 12 and 13 are not kept.
struct ParkingKind {
    // The defaults describe a dropped spot, so an empty ParkingKind means "skip".
    bool kept = false;
    bool ramp = false;
    bool cargo = false;
};

// Takes the 4-bit type of a parking entry, 0 to 15. Type 5 is the one that sets cargo, and it is a
// ramp as well.
ParkingKind parkingKind(std::uint32_t type) {
    switch (type) {
        case 0:
        case 12:
        case 13: return {};
        case 5: return {.kept = true, .ramp = true, .cargo = true};
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 14: return {.kept = true, .ramp = true};
        default: return {.kept = true};  // 8 to 11 and 15: gates
    }
}

// An airport missing from g_airportNames gets an empty name, which merely leaves a gap in the
// report line for a double helipad.
std::string airportName(const std::string& ident) {
    const auto found = g_airportNames.find(ident);
    return found == g_airportNames.end() ? std::string{} : found->second;
}

// The reading of one airport record: its working state belongs to this object alone.
class AirportReader {
public:
    // Keeps a reference to the file reader and a view of the path, so both must outlive this
    // object.
    AirportReader(const ByteReader& file, std::string_view pathText, std::string ident)
        : file_(file), pathText_(pathText) {
        airport_.ident = std::move(ident);
        name_ = airportName(airport_.ident);
    }

    // Usable once per object, since the result is moved out at the end. A throw from here loses
    // this airport completely, because the caller appends it only after the return.
    SceneryAirport read(std::uint64_t record, std::uint64_t recordSize) {
        airport_.elevation_ft = elevationFeet(file_.i32(record + 20));
        const std::uint64_t end = record + recordSize;
        // A record shorter than 68 bytes skips the loop and yields an airport without stands.
        // Inside it, at < end holds, so end - at cannot wrap around.
        for (std::uint64_t at = record + kAirportSubrecordsOffset; at < end;) {
            if (end - at < kRecordHeaderBytes) throw CorruptFile("subrecord header past its airport record");
            const std::uint16_t id = file_.u16(at);
            const std::uint32_t size = file_.u32(at + 2);
            // Stops quietly instead of throwing. A size of 0 would otherwise leave the walk on the
            // same subrecord forever.
            if (size < 4) break;
            if (size > end - at) throw CorruptFile("subrecord runs past its airport record");
            if (id == kBglHelipadRecord) {
                readHelipad(at, size);
            } else if (id == kBglTaxiParkingRecord) {
                readTaxiParkings(at, size);
                break;  // a later parking list of the same airport is not read
            }
            at += size;
        }
        return std::move(airport_);
    }

private:
    // Rounds to whole feet: 100000 mm is 328.08 ft and gives 328. At 4000000 mm the result, 13123
    // ft, is over the limit and becomes 0.
    static std::int32_t elevationFeet(std::int32_t millimetres) {
        const auto feet = static_cast<std::int32_t>(std::llround(millimetres * 3.2808399 / 1000.0));
        return feet < kMinElevation_ft || feet > kMaxElevation_ft ? 0 : feet;
    }

    // Takes the longitude's offset first, as the file stores it ahead of the latitude.
    core::Position position(std::uint64_t lonAt, std::uint64_t latAt) const {
        return {.lat_deg = lf_bglLatitude(file_.u32(latAt)), .lon_deg = lf_bglLongitude(file_.u32(lonAt))};
    }

    void report(std::string line) { airport_.report.push_back(std::move(line)); }

    // The order of the checks matters: a pad is remembered as seen only once it passes them all,
    // so one skipped for its size does not make a later pad at the same position a double.
    void readHelipad(std::uint64_t at, std::uint64_t size) {
        if (size < kHelipadBytes) throw CorruptFile("helipad record too short");
        const core::Position where = position(at + 12, at + 16);
        if (!isValidPosition(where)) {
            report("lat/lon helipad incorrect (skipped): " + core::gf_positionText(where));
            return;
        }
        for (const core::Position& seen : helipadsSeen_) {
            // Exact comparison is enough here: equal packed coordinates decode to equal doubles.
            if (seen.lat_deg == where.lat_deg && seen.lon_deg == where.lon_deg) {
                report("double helipad " + name_ + " (skipped) " + core::gf_positionText(where));
                return;
            }
        }
        const double size_m = file_.f32(at + 28);
        // A size that is no number or no helipad's would reach the stands' geometry.
        if (!std::isfinite(size_m) || size_m <= 1.0 || size_m >= kMaxHelipadSize_m) {
            report(fmt::format("skipped helipad with size {:.1F} meters, in {}", size_m, pathText_));
            return;
        }
        helipadsSeen_.push_back(where);
        // The file gives the full size and a stand holds a radius, so a 20 m pad becomes a stand
        // of 10 m radius. Its heading is 0.
        airport_.stands.emplace_back(fmt::format("helipad{}", airport_.helipadCounter), std::vector<StandOption>{},
                                     where.lat_deg, where.lon_deg, 0.0, size_m / 2.0, false, false, true);
        // Counts kept pads only, so the names helipad1, helipad2 and so on have no gaps.
        ++airport_.helipadCounter;
    }

    // Steps through entries of varying length. The fixed part must fit before the packed word is
    // read, and the full length must fit before the step, which keeps end - entry from wrapping
    // around.
    void readTaxiParkings(std::uint64_t at, std::uint64_t size) {
        if (size < kParkingListHeaderBytes) throw CorruptFile("parking list too short");
        const std::uint16_t count = file_.u16(at + 6);
        const std::uint64_t end = at + size;
        std::uint64_t entry = at + kParkingListHeaderBytes;
        for (std::uint16_t i = 0; i < count; ++i) {
            if (end - entry < kParkingEntryBytes) throw CorruptFile("parking entries run past their list");
            const std::uint32_t packed = file_.u32(entry);
            // The top byte of the packed word is the number of airline codes: with 3 of them the
            // entry takes 56 + 12 = 68 bytes.
            const std::uint64_t entryBytes = kParkingEntryBytes + 4ull * (packed >> 24);
            if (entryBytes > end - entry) throw CorruptFile("parking airline codes run past their list");
            readParking(entry, packed);
            entry += entryBytes;
        }
    }

    // The packed word holds the name code in bits 0 to 5, the type in bits 8 to 11 and the number
    // in bits 12 to 23. For example 0x0200CA0A has name code 10, type 10 and number 12: a gate
    // named "g12", with two airline codes behind it.
    void readParking(std::uint64_t entry, std::uint32_t packed) {
        const double radius_m = file_.f32(entry + 4);
        // Written as a negated range so that a radius that is no number fails too; radius <=
        // minimum would let it through.
        if (!(radius_m > kMinParkingRadius_m && radius_m < kMaxParkingRadius_m)) {
            report(fmt::format("skipped position with radius {:.1F} meters, in {}", radius_m, pathText_));
            return;
        }
        const std::string name = lf_parkingNamePrefix(packed & 0x3F) + std::to_string((packed >> 12) & 0xFFF);
        const ParkingKind kind = parkingKind((packed >> 8) & 0xF);
        // Comes before the name is entered in namesUsed_, so a dropped spot does not push a later
        // one of the same name to a letter. It leaves no report line.
        if (!kind.kept) return;
        const core::Position where = position(entry + 28, entry + 32);
        if (!isValidPosition(where)) {
            report(fmt::format("lat/lon: {}, incorrect (skipped) ", core::gf_positionText(where)));
            return;
        }
        std::string unique = name;
        bool lettered = false;
        // The first "g12" keeps its name, the second becomes "g12a" and the seventh "g12f"; an
        // eighth is reported and skipped. Plain names end in a digit, so they cannot clash with a
        // lettered one.
        if (!namesUsed_.insert(name).second) {
            // Set even if no letter is free and the stand is then dropped.
            airport_.lettered = true;
            lettered = true;
            unique.clear();
            for (std::string_view letter : kStandNameLetters) {
                std::string candidate = name + std::string(letter);
                if (namesUsed_.insert(candidate).second) {
                    unique = std::move(candidate);
                    break;
                }
            }
            if (unique.empty()) {
                report(fmt::format("{}{}Warning more then 6 the same ids {}, in {}", core::g_errorPrefix,
                                   core::g_errorPrefix, name, pathText_));
                return;
            }
        }
        // North is stored as a full turn, 2 pi, and not as 0. Other headings are converted without
        // wrapping: 90 degrees gives about 1.571.
        const double heading_deg = file_.f32(entry + 8);
        // A heading that is no number counts as none.
        const double heading_rad = !std::isfinite(heading_deg) || heading_deg == 0.0 ? 2.0 * std::numbers::pi
                                                                                     : heading_deg * kDegToRad;
        Stand& stand = airport_.stands.emplace_back(std::move(unique), std::vector<StandOption>{}, where.lat_deg,
                                                    where.lon_deg, heading_rad, radius_m, kind.cargo, kind.ramp, false);
        stand.lettered = lettered;
    }

    const ByteReader& file_;
    std::string_view pathText_;
    std::string name_;
    SceneryAirport airport_;
    std::vector<core::Position> helipadsSeen_;
    std::set<std::string> namesUsed_;
};

// The record walk of a whole file, each record offset visited once.
class FileReader {
public:
    FileReader(std::span<const unsigned char> bytes, std::string_view pathText) : file_(bytes), pathText_(pathText) {}

    // Call once per object, since the airports are moved out. Input that is too short or has
    // another header size is no fault: the content comes back empty with an empty fault text.
    SceneryFileContent read() {
        SceneryFileContent content;
        try {
            if (!file_.fits(0, kBglHeaderBytes) || file_.u32(4) != kBglHeaderBytes) return content;
            const std::uint64_t sections = file_.u32(20);
            // The product is formed in 64 bits, so a huge section count cannot wrap around and
            // pass the check.
            if (!file_.fits(kBglHeaderBytes, sections * kBglSectionEntryBytes))
                throw CorruptFile("section table runs past the end");
            for (std::uint64_t s = 0; s < sections; ++s) readSection(kBglHeaderBytes + s * kBglSectionEntryBytes);
        } catch (const CorruptFile& e) {
            content.fault = e.what();
        } catch (const ByteReader::OutOfBounds& e) {
            content.fault = e.what();
        }
        content.airports = std::move(airports_);
        return content;
    }

private:
    // Uses the first subsection entry alone; walkRecords reaches later records by running on.
    void readSection(std::uint64_t entry) {
        if (file_.u32(entry) != kBglAirportSection) return;
        // Subsection entries of 20 bytes mark a section that is not used.
        if ((((file_.u32(entry + 4) & 0x10000u) | 0x40000u) >> 14) != 16) return;
        const std::uint64_t subsections = file_.u32(entry + 12);
        if (!file_.fits(subsections, 16)) throw CorruptFile("subsection table past the end");
        walkRecords(file_.u32(subsections + 8));
    }

    // On through the records that follow, not only those of the subsection: the walk ends
    // at the end of the file, at a size below 4, or where an earlier walk has been.
    void walkRecords(std::uint64_t at) {
        while (at < file_.size()) {
            // Stopping at a known offset loses nothing, because the earlier walk already went on
            // from there. It also keeps an airport reached from two sections from appearing twice.
            if (!walked_.insert(at).second) return;
            if (!file_.fits(at, kRecordHeaderBytes)) return;
            const std::uint16_t id = file_.u16(at);
            const std::uint32_t size = file_.u32(at + 2);
            if (size < 4) return;
            if (id == kBglAirportRecord) readAirport(at, size);
            at += size;
        }
    }

    // The whole record must lie in the file before its subrecords are walked against its end.
    void readAirport(std::uint64_t at, std::uint64_t size) {
        if (!file_.fits(at, size)) throw CorruptFile("airport record runs past the end");
        // The ident takes bytes 40 to 43, so the record needs at least 44.
        if (size < kAirportIdentOffset + 4) return;  // no room for an ident: not an airport
        auto [ident, valid] = lf_decodeIdentifierOrRegionCode(file_.u32(at + kAirportIdentOffset));
        if (!valid) return;
        airports_.push_back(AirportReader(file_, pathText_, std::move(ident)).read(at, size));
    }

    ByteReader file_;
    std::string_view pathText_;
    std::unordered_set<std::uint64_t> walked_;
    std::vector<SceneryAirport> airports_;
};

}  // namespace

// Raw 0 is -180 degrees, 0x18000000 is 0 and 0x30000000 is +180. Larger values give longitudes out
// of range, which isValidPosition turns away.
double lf_bglLongitude(std::uint32_t raw) { return raw * 4.470348358154297e-7 - 180.0; }
// Counts down from the north pole: raw 0 is +90, 0x10000000 is 0 and 0x20000000 is -90.
double lf_bglLatitude(std::uint32_t raw) { return 90.0 - raw * 3.3527612686157227e-7; }

// The span may be just the beginning of the file, with fileSize giving its full length. If the
// span ends before an airport entry is found, the answer is false.
bool lf_bglHasAirportSection(std::span<const unsigned char> start, std::uint64_t fileSize) {
    const ByteReader header(start);
    if (fileSize < kBglHeaderBytes || !header.fits(0, kBglHeaderBytes)) return false;
    const std::uint64_t sections = header.u32(20);
    if (sections == 0 || kBglHeaderBytes + sections * kBglSectionEntryBytes > fileSize) return false;
    for (std::uint64_t s = 0; s < sections; ++s) {
        const std::uint64_t entry = kBglHeaderBytes + s * kBglSectionEntryBytes;
        if (!header.fits(entry, 4)) return false;
        if (header.u32(entry) == kBglAirportSection) return true;
    }
    return false;
}

bool lf_bglHasAirportSection(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // Also catches a failed tellg, which returns -1.
    if (end < static_cast<std::streamoff>(kBglHeaderBytes)) return false;
    const auto fileSize = static_cast<std::uint64_t>(end);
    std::array<unsigned char, kBglHeaderBytes> header{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    const std::uint64_t sections = ByteReader(header).u32(20);
    if (sections == 0 || kBglHeaderBytes + sections * kBglSectionEntryBytes > fileSize) return false;
    // The table is read in pieces: a hostile count must not size one allocation.
    std::array<unsigned char, kBglSectionEntryBytes * 64> table{};
    // With 100 sections the pieces are 64 and 36 entries. The first read goes on right behind the
    // 56 header bytes, where the table starts, so no seek is needed.
    for (std::uint64_t first = 0; first < sections; first += 64) {
        const std::uint64_t count = std::min<std::uint64_t>(64, sections - first);
        if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(count * kBglSectionEntryBytes)))
            return false;
        const ByteReader entries(table);
        // Bounded by count, as a shorter last piece leaves entries of the previous one in the
        // buffer.
        for (std::uint64_t s = 0; s < count; ++s)
            if (entries.u32(s * kBglSectionEntryBytes) == kBglAirportSection) return true;
    }
    return false;
}

SceneryFileContent lf_readSceneryAirports(std::span<const unsigned char> bytes, std::string_view pathText) {
    return FileReader(bytes, pathText).read();
}

// Drops the low 5 bits and splits the rest into base-38 digits, lowest first, hence the inserts at
// the front. A shifted value of 900199 gives 17, 15, 15 and 16: "EDDF". Four characters need a
// value from 54872 (38 cubed) to 2085135; below 38 the text stays empty and invalid.
std::pair<std::string, bool> lf_decodeIdentifierOrRegionCode(std::uint32_t packed) {
    std::uint32_t value = packed >> 5;
    std::string text;
    if (value >= 38) {
        while (value >= 38) {
            text.insert(text.begin(), identCharacter(value % 38));
            value /= 38;
        }
        text.insert(text.begin(), identCharacter(value));
    }
    const bool valid = text.size() == 4;
    return {std::move(text), valid};
}

// Codes 0 and 11 both give no prefix, so their spots can share a name and get letters.
std::string lf_parkingNamePrefix(std::uint32_t nameCode) {
    static constexpr std::array<std::string_view, 12> kPrefixes = {"",   "r",  "p",   "np", "ep",  "sep",
                                                                   "sp", "swp", "wp", "nwp", "g", ""};
    if (nameCode < kPrefixes.size()) return std::string(kPrefixes[nameCode]);
    return std::string(1, static_cast<char>(nameCode + 53));
}

}  // namespace airports
