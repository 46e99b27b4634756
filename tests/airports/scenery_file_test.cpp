// Reading airports, helipads and parkings from scenery files built by the test helper.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "airports/scenery_file.h"
#include "support/bgl_writer.h"
#include "support/temp_folder.h"

namespace airports {
namespace {

using testsupport::BglAirport;
using testsupport::BglFile;
using testsupport::BglHelipad;
using testsupport::BglParking;
using testsupport::BglRawRecord;
using testsupport::BglSection;
using testsupport::Bytes;

// The path is only text for the report lines; nothing is read from disk.
SceneryFileContent readBytes(const Bytes& bytes) { return lf_readSceneryAirports(bytes, "C:/Community/x/a.bgl"); }
SceneryFileContent read(const BglFile& file) { return readBytes(testsupport::gf_bglBytes(file)); }

// Wraps an airport in one section with default settings. Taken by value, so a case can pass a
// shared airport without changing it.
BglFile oneAirport(BglAirport airport) { return {.sections = {{.airports = {std::move(airport)}}}}; }

std::vector<std::string> standIds(const SceneryAirport& airport) {
    std::vector<std::string> ids;
    for (const Stand& stand : airport.stands) ids.push_back(stand.id);
    return ids;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What a file gives: the idents read, the stands of the first airport, a fault or none,
// and a piece of the first airport's report.
struct FileCase {
    std::string name;
    BglFile file;
    std::vector<std::string> idents;
    // Compared only if at least one airport was read.
    std::vector<std::string> stands;
    bool fault = false;
    std::string reportHas;
};

// The cases are built in code because many of them copy a good file and damage one field. Several
// kinds of unusable input give no airports without being a fault; a fault is set only where the
// reading breaks off on corrupt data.
std::vector<FileCase> fileCases() {
    // Name code 10 gives the prefix "g", so this parking is expected as "g1".
    const BglParking gate{.nameCode = 10, .type = 8, .number = 1};
    const BglAirport plain{.ident = "EHLE", .parkings = {gate}};
    std::vector<FileCase> cases;
    cases.push_back({"one gate", oneAirport(plain), {"EHLE"}, {"g1"}});
    {
        BglFile file = oneAirport(plain);
        file.headerSize = 60;
        cases.push_back({"header size not 56", file, {}, {}});
    }
    cases.push_back({"empty file", {.truncateAt = 0}, {}, {}});
    {
        BglFile file = oneAirport(plain);
        // The header takes 56 bytes, so 40 leave it incomplete. Like the empty file, this gives an
        // empty result and no fault.
        file.truncateAt = 40;
        cases.push_back({"shorter than the header", file, {}, {}});
    }
    {
        BglFile file = oneAirport(plain);
        // Airports are read from sections of type 3 only.
        file.sections[0].type = 4;
        cases.push_back({"section of another type", file, {}, {}});
    }
    {
        BglFile file = oneAirport(plain);
        file.sections[0].sizeWord = 0x10001;
        cases.push_back({"section with 20-byte subsection entries", file, {}, {}});
    }
    cases.push_back({"three-character ident", oneAirport({.ident = "EHL", .parkings = {gate}}), {}, {}});
    cases.push_back({"five-character ident", oneAirport({.ident = "EHLEX", .parkings = {gate}}), {}, {}});
    // 37 x 32 is the largest packed value that decodes to no text at all; see IdentDecoding.
    cases.push_back({"packed ident below 38 x 32", oneAirport({.packedIdent = 37 * 32, .parkings = {gate}}), {}, {}});
    cases.push_back({"blank inside the ident", oneAirport({.ident = "K1 2", .parkings = {gate}}), {"K1 2"}, {"g1"}});
    {
        BglFile file;
        file.sections.push_back({.airports = {{.ident = "EHAM", .parkings = {gate}}}});
        file.sections.push_back({.airports = {{.ident = "EHLE", .parkings = {gate}}}});
        // The walk of the first section runs on into the second: each airport still once.
        cases.push_back({"two airport sections", file, {"EHAM", "EHLE"}, {"g1"}});
    }
    {
        BglFile file;
        // The airport section is found by its type, wherever it stands in the section table.
        file.sections.push_back({.type = 5, .records = {{.id = 0x56}}});
        file.sections.push_back({.airports = {{.ident = "EHAM", .parkings = {gate}}}, .endMarker = true});
        cases.push_back({"airport section after another", file, {"EHAM"}, {"g1"}});
    }
    {
        BglFile file = oneAirport({.ident = "EHAM", .parkings = {gate}});
        file.sections[0].airports.push_back({.ident = "EHLE", .parkings = {gate}});
        file.sections[0].endMarker = true;
        file.trailing = Bytes(64, 0xFF);  // beyond the end marker: never walked
        cases.push_back({"two airports and an end marker", file, {"EHAM", "EHLE"}, {"g1"}});
    }
    {
        BglAirport airport = plain;
        // Neither id is known to the reader, so it can reach the parking list behind them only by
        // stepping over their sizes.
        airport.subrecordsBefore = {{.id = 0x0001, .body = Bytes(6, 0)}, {.id = 0x0033, .body = Bytes(10, 7)}};
        cases.push_back({"unknown subrecords skipped by size", oneAirport(airport), {"EHLE"}, {"g1"}});
    }
    {
        BglAirport airport = plain;
        // The extra list holds number 2; a reader that took both lists would also give a "g2".
        airport.subrecordsAfter = {testsupport::gf_parkingListRecord({{.number = 2}})};
        cases.push_back({"second parking list not read", oneAirport(airport), {"EHLE"}, {"g1"}});
    }
    {
        BglAirport airport = plain;
        // A size of 2 cannot carry the walk past the subrecord, so the walk stops there. The
        // airport stays without stands, because its parking list comes later, and no fault is set.
        airport.subrecordsBefore = {{.id = 0x0001, .body = {}, .sizeOverride = 2}};
        cases.push_back({"subrecord size below 4 ends the airport", oneAirport(airport), {"EHLE"}, {}});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // The second helipad repeats the first position and is dropped. Numbers go to kept
        // helipads only, so the third entry becomes helipad2 and not helipad3.
        airport.helipads = {{.lat = 52.1, .lon = 5.1}, {.lat = 52.1, .lon = 5.1}, {.lat = 52.2, .lon = 5.2}};
        cases.push_back({"double helipad skipped without a gap", oneAirport(airport), {"EHLE"},
                         {"helipad1", "helipad2"}, false, "double helipad  (skipped) "});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        airport.helipads = {{.lat = 0.0005, .lon = 0.01}};
        cases.push_back({"helipad at the unset position", oneAirport(airport), {"EHLE"}, {}, false,
                         "lat/lon helipad incorrect (skipped): "});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // A size that is not a number drops the helipad with a report line; the airport itself is
        // kept.
        airport.helipads = {{.size_m = std::nanf("")}};
        cases.push_back({"helipad size no number", oneAirport(airport), {"EHLE"}, {}, false, "skipped helipad"});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // Both limits are exclusive: 1.0 and 200.0 are dropped, 1.01 and 199.9 stay. The kept
        // stands hold on to their own numbers.
        airport.parkings = {{.number = 1, .radius_m = 1.0f}, {.number = 2, .radius_m = 200.0f},
                            {.number = 3, .radius_m = 1.01f}, {.number = 4, .radius_m = 199.9f}};
        cases.push_back({"radius limits", oneAirport(airport), {"EHLE"}, {"g3", "g4"}, false,
                         "skipped position with radius 200.0 meters, in C:/Community/x/a.bgl"});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // Number and type are the same, so each id in the expected list tells which type got
        // through.
        for (std::uint32_t type = 0; type < 16; ++type) airport.parkings.push_back({.type = type, .number = type});
        cases.push_back({"parking types 0, 12 and 13 dropped",
                         oneAirport(airport),
                         {"EHLE"},
                         {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "g10", "g11", "g14", "g15"}});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // The first keeps the plain name and the next six get the letters a to f. The eighth finds
        // no letter left and is dropped with the warning.
        for (int i = 0; i < 8; ++i) airport.parkings.push_back({.nameCode = 2, .number = 7});
        cases.push_back({"eight parkings of one name", oneAirport(airport), {"EHLE"},
                         {"p7", "p7a", "p7b", "p7c", "p7d", "p7e", "p7f"}, false,
                         "===> ===> Warning more then 6 the same ids p7, in C:/Community/x/a.bgl"});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // The sign matters: latitude 0.0005 is the unset position, while -0.0005 at the same
        // longitude is an ordinary place and stays.
        airport.parkings = {{.number = 1, .lat = 0.0005, .lon = 0.01}, {.number = 2, .lat = -0.0005, .lon = 0.01}};
        cases.push_back({"parking at the unset position", oneAirport(airport), {"EHLE"}, {"g2"}, false,
                         "lat/lon: 0.000500,0.010000, incorrect (skipped) "});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        // The two airline codes lie between the parkings, so their bytes must be skipped to find
        // the second one. Codes 12 to 37 stand for the letters A to Z.
        airport.parkings = {{.nameCode = 12, .number = 3, .airlines = {"KLM", "TRA"}}, {.nameCode = 37, .number = 4}};
        cases.push_back({"airline codes skipped, letter prefixes", oneAirport(airport), {"EHLE"}, {"A3", "Z4"}});
    }
    // Corrupt files: the reading stops with a fault, the airports before it stay.
    {
        BglFile file = oneAirport({.ident = "EHAM", .parkings = {gate}});
        file.sections[0].airports.push_back({.ident = "EHLE", .parkings = {gate}});
        // Ten bytes are cut off the end, which lies in the second airport. EHAM is complete by
        // then and has to survive the fault.
        file.truncateAt = testsupport::gf_bglBytes(file).size() - 10;
        cases.push_back({"truncated inside the second airport", file, {"EHAM"}, {"g1"}, true});
    }
    {
        BglAirport airport = plain;
        airport.sizeOverride = 100000;
        cases.push_back({"airport record past the end", oneAirport(airport), {}, {}, true});
    }
    {
        BglAirport airport = plain;
        // The list holds one parking, so reading the second would leave it. The airport in
        // progress is discarded as a whole, including the parking already read.
        airport.parkingCountOverride = 5;
        cases.push_back({"parking count larger than the list", oneAirport(airport), {}, {}, true});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        airport.parkings = {{.packedOverride = 0xFF00'180A}};  // 255 airline codes that are not there
        cases.push_back({"airline codes past the list", oneAirport(airport), {}, {}, true});
    }
    {
        BglAirport airport{.ident = "EHLE"};
        airport.helipads = {{.recordSize = 20}};
        cases.push_back({"helipad record too short", oneAirport(airport), {}, {}, true});
    }
    {
        BglFile file = oneAirport(plain);
        // 214,748,365 x 20 = 4,294,967,300, which is 4 after wrapping at 2^32. A table size worked
        // out in 32 bits would therefore seem to fit into the file.
        file.sectionCountOverride = 0x0CCC'CCCD;  // 20 times this wraps in 32 bits
        cases.push_back({"section count larger than the table", file, {}, {}, true});
    }
    {
        BglFile file = oneAirport(plain);
        // Only 16 below 2^32, so adding the length of an entry in 32 bits would wrap to a small
        // offset.
        file.sections[0].subsectionTableOverride = 0xFFFF'FFF0;
        cases.push_back({"subsection table past the end", file, {}, {}, true});
    }
    {
        BglFile file = oneAirport(plain);
        // An oversized record that is no airport just ends the walk: EHLE, already read, stays and
        // no fault is set. An oversized airport record, in contrast, is a fault.
        file.sections[0].records = {{.id = 0x0001, .body = {}, .sizeOverride = 0x7FFF'FFFF}};
        cases.push_back({"other record past the end ends the walk", file, {"EHLE"}, {"g1"}});
    }
    {
        BglFile file = oneAirport(plain);
        // Unlike the offset of the subsection table, a records offset past the end is no fault;
        // there is simply nothing to walk.
        file.sections[0].recordsOffsetOverride = 0xFFFF'FFFF;
        cases.push_back({"records offset past the end", file, {}, {}});
    }
    return cases;
}

TEST(SceneryFile, FileTable) {
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        const SceneryFileContent content = read(c.file);
        std::vector<std::string> idents;
        for (const SceneryAirport& airport : content.airports) idents.push_back(airport.ident);
        EXPECT_EQ(idents, c.idents);
        // Compares only whether there is a fault; its text is printed on a mismatch.
        EXPECT_EQ(!content.fault.empty(), c.fault) << content.fault;
        if (!content.airports.empty()) {
            EXPECT_EQ(standIds(content.airports.front()), c.stands);
            if (!c.reportHas.empty()) {
                EXPECT_NE(joined(content.airports.front().report).find(c.reportHas), std::string::npos)
                    << joined(content.airports.front().report);
            }
        }
        // Every prefix of the file reads without a fault escaping and without reading past it.
        const Bytes bytes = testsupport::gf_bglBytes(c.file);
        // Each cut is copied into a vector of exactly that length, so the reader is told the true
        // end. The results are dropped, as what counts is that no exception comes out. Steps of 7
        // keep the run short and still end at varying places within the fields.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
            (void)readBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
}

// Follows one airport through all conversions: millimetres to feet, metres to nautical miles,
// degrees to radians and parking type to flags.
TEST(SceneryFile, StandValuesOfTheWorkedFile) {
    BglAirport airport{.ident = "EHAM", .elevation_mm = -3353};
    airport.helipads = {{.lat = 52.30, .lon = 4.75, .size_m = 20.0f}};
    airport.parkings = {
        {.nameCode = 10, .type = 8, .number = 1, .radius_m = 24.0f, .heading_deg = 90.0f, .lat = 52.31, .lon = 4.76,
         .airlines = {"KLM"}},
        {.nameCode = 2, .type = 5, .number = 12, .radius_m = 30.0f, .heading_deg = 0.0f, .lat = 52.32, .lon = 4.77},
        {.nameCode = 3, .type = 2, .number = 5, .heading_deg = 360.0f, .lat = 52.33, .lon = 4.78},
    };
    const SceneryFileContent content = read(oneAirport(airport));
    ASSERT_EQ(content.airports.size(), 1u);
    const SceneryAirport& eham = content.airports.front();
    EXPECT_EQ(eham.elevation_ft, -11);
    // The counter holds the next free number, so it stands at 2 after one helipad.
    EXPECT_EQ(eham.helipadCounter, 2);
    // Helipads and parkings share one list, here with the helipad first. The name codes 10, 2 and
    // 3 give g, p and np.
    ASSERT_EQ(standIds(eham), (std::vector<std::string>{"helipad1", "g1", "p12", "np5"}));
    const Stand& heli = eham.stands[0];
    EXPECT_TRUE(heli.heli);
    EXPECT_FALSE(heli.ramp || heli.cargo);
    EXPECT_DOUBLE_EQ(heli.heading, 0.0);
    // The size of a helipad is its diameter: 20 m gives a radius of 10 m. Radii are held in
    // nautical miles of 1852 m.
    EXPECT_NEAR(heli.radius_nm * 1852.0, 10.0, 1e-9);
    const Stand& gate = eham.stands[1];
    EXPECT_FALSE(gate.ramp || gate.cargo || gate.heli);
    // Packing rounds a coordinate to a whole number of steps, so it does not come back exactly.
    EXPECT_NEAR(gate.latitude, 52.31, 1e-6);
    EXPECT_NEAR(gate.longitude, 4.76, 1e-6);
    EXPECT_DOUBLE_EQ(gate.heading, std::numbers::pi / 2);
    EXPECT_NEAR(gate.radius_nm * 1852.0, 24.0, 1e-9);
    // Type 5 sets both ramp and cargo, type 2 only ramp, and the gate of type 8 neither.
    EXPECT_TRUE(eham.stands[2].ramp && eham.stands[2].cargo);
    // A parking heading of 0 is held as a full turn, 2 pi, the same direction as the 360 degrees
    // of the next stand. The helipad above keeps 0.0.
    EXPECT_DOUBLE_EQ(eham.stands[2].heading, 2 * std::numbers::pi);
    EXPECT_TRUE(eham.stands[3].ramp && !eham.stands[3].cargo);
    EXPECT_NEAR(eham.stands[3].heading, 2 * std::numbers::pi, 1e-12);
}

// Feet are millimetres / 304.8, rounded to the nearest: -3000 gives -9.84 and so -10. Values out
// of range become 0 and are not clamped: -10000 mm would be about -33 ft and 3,100,000 mm about
// 10,171 ft. Exactly 10,000 ft is still accepted.
TEST(SceneryFile, ElevationInFeetAndItsRange) {
    const struct {
        std::int32_t mm;
        std::int32_t ft;
    } cases[] = {{-3000, -10}, {-3353, -11}, {-10000, 0}, {3'100'000, 0}, {3'048'000, 10000}, {0, 0}};
    for (const auto& c : cases) {
        const SceneryFileContent content = read(oneAirport({.ident = "EHAM", .elevation_mm = c.mm}));
        ASSERT_EQ(content.airports.size(), 1u);
        EXPECT_EQ(content.airports.front().elevation_ft, c.ft) << c.mm << " mm";
    }
}

TEST(SceneryFile, LetteredNamesAreMarked) {
    BglAirport airport{.ident = "EHLE"};
    airport.parkings = {{.nameCode = 2, .number = 7}, {.nameCode = 2, .number = 7}, {.nameCode = 2, .number = 8}};
    // Has to be a copy: the content returned by read() is gone after this statement, and a
    // reference into it would dangle.
    const SceneryAirport read0 = read(oneAirport(airport)).airports.at(0);
    // The airport is marked as soon as one of its stands has a letter; the stand flags tell which.
    // The first p7 keeps its plain name and stays unmarked.
    EXPECT_TRUE(read0.lettered);
    EXPECT_FALSE(read0.stands[0].lettered);
    EXPECT_TRUE(read0.stands[1].lettered);
    EXPECT_EQ(read0.stands[1].id, "p7a");
    EXPECT_FALSE(read0.stands[2].lettered);
}

// Not a number is treated like heading 0 and gives a full turn, so it cannot spread into later
// calculations.
TEST(SceneryFile, NonFiniteHeadingCountsAsNone) {
    const SceneryAirport airport =
        read(oneAirport({.ident = "EHLE", .parkings = {{.heading_deg = std::nanf("")}}})).airports.at(0);
    EXPECT_DOUBLE_EQ(airport.stands.at(0).heading, 2 * std::numbers::pi);
}

// The packed value is divided by 32 and read in base 38, with blank as 0, the digits 0 to 9 as 2
// to 11 and the letters as 12 to 37. EHAM: ((16 x 38 + 19) x 38 + 12) x 38 + 24 = 905,868, times
// 32 = 28,987,776. Quotients below 38 give no text, and only four characters make a valid ident,
// so "6OC JF" is decoded but refused.
TEST(SceneryFile, IdentDecoding) {
    const struct {
        std::uint32_t packed;
        std::string text;
        bool valid;
    } cases[] = {
        {28987776, "EHAM", true}, {29000896, "EHLE", true},  {28954912, "EGLL", true}, {38768640, "K1 2", true},
        {37 * 32, "", false},     {38 * 32, "6 ", false},    {0, "", false},          {0xFFFF'FFFF, "6OC JF", false},
    };
    for (const auto& c : cases) {
        const auto [text, valid] = lf_decodeIdentifierOrRegionCode(c.packed);
        EXPECT_EQ(text, c.text) << c.packed;
        EXPECT_EQ(valid, c.valid) << c.packed;
    }
    // Ties the packing of the test helper to a fixed number, so that helper and reader cannot
    // drift together unnoticed.
    EXPECT_EQ(testsupport::gf_packIdent("EHAM"), 28987776u);
}

// A latitude step is 180 / 2^29 degrees, counted southwards from the pole, with the equator at
// 268,435,456. 0.0005 degrees are 1491 steps, subtracted to the north and added to the south.
// Longitude steps are 360 / (3 x 2^28) degrees with zero at 402,653,184, so 0.01 degrees add
// 22,370.
TEST(SceneryFile, PackedCoordinates) {
    EXPECT_EQ(testsupport::gf_packLatitude(0.0005), 268433965u);
    EXPECT_EQ(testsupport::gf_packLongitude(0.01), 402675554u);
    EXPECT_EQ(testsupport::gf_packLatitude(-0.0005), 268436947u);
    EXPECT_NEAR(lf_bglLatitude(268433965u), 0.00049990, 1e-8);
    EXPECT_NEAR(lf_bglLongitude(402675554u), 0.0100002, 1e-7);
}

TEST(SceneryFile, NamePrefixes) {
    // The index is the name code. Codes 0 and 11 have no prefix, and the letters start with A at
    // 12, which puts Z at 12 + 25 = 37.
    const std::vector<std::string> expected = {"", "r", "p", "np", "ep", "sep", "sp", "swp", "wp", "nwp", "g", "", "A"};
    for (std::uint32_t code = 0; code < expected.size(); ++code) EXPECT_EQ(lf_parkingNamePrefix(code), expected[code]);
    EXPECT_EQ(lf_parkingNamePrefix(37), "Z");
}

TEST(SceneryFile, AirportSectionTestOfTheHeader) {
    testsupport::TempFolder folder;
    const BglAirport airport{.ident = "EHLE", .parkings = {{}}};
    // Only the header and the section table decide. With one section the table ends at 56 + 20 =
    // 76 bytes, so a file cut there still counts although its airports are gone, while 75 bytes
    // leave the entry incomplete.
    const struct {
        std::string name;
        BglFile file;
        bool airport;
    } cases[] = {
        {"airport section", oneAirport(airport), true},
        {"other section only", {.sections = {{.type = 5}}}, false},
        {"airport section second", {.sections = {{.type = 5}, {.airports = {airport}}}}, true},
        {"no sections", {.sections = {}}, false},
        {"short file", {.sections = {{}}, .truncateAt = 30}, false},
        {"table past the end", {.sections = {{}}, .sectionCountOverride = 0x0CCC'CCCD}, false},
        {"table to the last byte", {.sections = {{.type = 3}}, .truncateAt = 76}, true},
        {"table one byte short", {.sections = {{.type = 3}}, .truncateAt = 75}, false},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / (c.name + ".bgl");
        testsupport::gf_writeBgl(path, c.file);
        EXPECT_EQ(lf_bglHasAirportSection(path), c.airport) << c.name;
        const Bytes bytes = testsupport::gf_bglBytes(c.file);
        // The overload for bytes must agree with the one that opens the file; it is given the file
        // size separately.
        EXPECT_EQ(lf_bglHasAirportSection(bytes, bytes.size()), c.airport) << c.name;
    }
    // A file that cannot be opened counts as one without airports and raises no error.
    EXPECT_FALSE(lf_bglHasAirportSection(folder.path() / "missing.bgl"));
}

}  // namespace
}  // namespace airports
