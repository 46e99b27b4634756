/*
 * Checks the XML parking files of airports in both directions: stands and their options are built
 * in memory, written by gf_writeApf, loaded again and compared as raw attributes and as stands
 * read back. The writer has two forms, a full one for generated files and a short learned one that
 * relies on ids, and the tests pin which attributes and parameters go into which form and in what
 * order. Further tests feed the reader hand-written XML to fix how it treats hour lists,
 * callsigns, repeated ids and missing headers. Parameters and the registration catalogue are
 * global, so the fixture deals with both around a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airports/parking_file.h"
#include "airports/parking_file_reader.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"

namespace {

using airports::AirportParkingFile;
using airports::HoursBitset;
using airports::Stand;
using airports::StandList;
using airports::StandOption;

// Pi / 180, turns degrees into radians.
constexpr double kDeg = 0.017453292519943295;

// Takes the heading in degrees and the radius in metres, as the file holds them. The heading is
// converted here, while the radius is passed on in metres and ends up in radius_nm.
Stand lf_stand(std::string id, double lat, double lon, double heading_deg, double radius_m, bool cargo = false,
               bool ramp = false, bool heli = false) {
    return Stand(std::move(id), {}, lat, lon, heading_deg * kDeg, radius_m, cargo, ramp, heli);
}

// Slots are bit positions from 0 to 47 in the hours set. The soft and fake flags keep their
// defaults, so tests that need them set them on the finished option.
StandOption lf_option(std::string reg, std::string airline, std::string type, std::uint32_t number,
                      std::uint32_t day, std::vector<int> slots, std::string callsign = "", std::string couple = "") {
    StandOption o;
    o.registration = std::move(reg);
    o.airline = std::move(airline);
    o.type = std::move(type);
    o.number = number;
    o.day = day;
    for (int slot : slots) o.hours.set(static_cast<std::size_t>(slot));
    o.callsign = std::move(callsign);
    o.coupleCallsign = std::move(couple);
    return o;
}

// Keeps document order, so comparing with a list checks the order of the attributes as well as
// their presence.
std::vector<std::string> lf_attributeNames(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_attribute a : node.attributes()) names.emplace_back(a.name());
    return names;
}

std::vector<std::string> lf_parameterNames(const pugi::xml_document& document) {
    std::vector<std::string> names;
    for (const pugi::xml_node p : document.child("parameters").children("parameter"))
        names.emplace_back(p.attribute("name").value());
    return names;
}

class ParkingFile : public ::testing::Test {
protected:
    // Catalogue entries left by another test would change the airline and type that options get
    // when they are read.
    void SetUp() override { catalogue::gf_clearDbase(); }
    void TearDown() override { catalogue::gf_clearDbase(); }

    // The file is named after the ICAO code, so a second write of the same airport replaces the
    // first. EXPECT is used because the ASSERT macros need a function that returns void.
    std::filesystem::path write(const AirportParkingFile& file, bool dump) {
        const std::filesystem::path path = folder_ / (file.icao + ".xml");
        EXPECT_TRUE(airports::gf_writeApf(file, path, dump));
        return path;
    }
    pugi::xml_document load(const std::filesystem::path& path) {
        pugi::xml_document document;
        EXPECT_TRUE(airports::lf_loadApf(document, path)) << path;
        return document;
    }

    testsupport::ParameterSandbox parameters_;
    testsupport::TempFolder folder_;
};

// The stands cover the edges of the format: a heading just below 360 degrees, a radius with a
// decimal, a helipad, negative coordinates and a manual stand. The helipad also has an option,
// which the generated form has to leave out.
AirportParkingFile lf_generatedFile() {
    AirportParkingFile file;
    file.icao = "EHAM";
    file.airportName = "Amsterdam Schiphol";
    file.publisher = "stock";
    file.altitude = -11;
    file.stands.push_back(lf_stand("D7", 52.3081, 4.7612, 90.0, 36.0, false, true));
    file.stands.push_back(lf_stand("F1", 52.305123, 4.755, 359.9, 28.4, true));
    file.stands.push_back(lf_stand("helipad1", 52.31, 4.76, 0.0, 10.0, false, false, true));
    file.stands.back().options.push_back(lf_option("PH-ABC", "PVT", "EC35", 1, 2, {4}));
    file.stands.push_back(lf_stand("X9", -33.5, -70.25, 180.0, 20.0));
    file.stands.back().manual = true;
    return file;
}

TEST_F(ParkingFile, GeneratedFileRoundTripsEveryStandInFullWithoutOptions) {
    const AirportParkingFile file = lf_generatedFile();
    const pugi::xml_document document = load(write(file, false));

    EXPECT_EQ(lf_parameterNames(document), (std::vector<std::string>{"airport_name", "publisher", "altitude", "num_parkpos"}));
    EXPECT_EQ(airports::lf_apfParamInt(document, "altitude"), -11);
    // The test sets no count; 4 is the number of stands pushed into the file.
    EXPECT_EQ(airports::lf_apfParamInt(document, "num_parkpos"), 4);
    EXPECT_TRUE(document.child("meta"));
    // Searches the whole subtree, so an opt element under any stand would be found.
    EXPECT_FALSE(document.child("parkpositions").find_node([](pugi::xml_node n) { return std::string(n.name()) == "opt"; }));

    // Exact forms of the attributes, in order.
    const pugi::xml_node d7 = document.child("parkpositions").child("parkpos");
    // D7 is neither a helipad nor manual, and those two attributes are left out rather than
    // written as false.
    EXPECT_EQ(lf_attributeNames(d7),
              (std::vector<std::string>{"id", "latitude", "longitude", "heading", "radius", "cargo", "ramp"}));
    // Latitude has six decimals, heading and radius have one; the tolerances further down follow
    // from this.
    EXPECT_STREQ(d7.attribute("latitude").value(), "52.308100");
    EXPECT_STREQ(d7.attribute("heading").value(), "90.0");
    EXPECT_STREQ(d7.attribute("radius").value(), "36.0");
    EXPECT_STREQ(d7.attribute("ramp").value(), "true");
    // Two steps from D7, over F1 to the helipad. For a helipad, heli takes the place of cargo; the
    // next sibling is X9, the manual stand.
    const pugi::xml_node heli = d7.next_sibling().next_sibling();
    EXPECT_EQ(lf_attributeNames(heli), (std::vector<std::string>{"id", "latitude", "longitude", "heading", "radius", "heli", "ramp"}));
    EXPECT_STREQ(heli.next_sibling().attribute("manual").value(), "true");

    StandList read;
    airports::lf_readParkPositions(document, read);
    ASSERT_EQ(read.size(), file.stands.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Stand& a = file.stands[i];
        const Stand& b = read[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(b.id, a.id);
        EXPECT_NEAR(b.latitude, a.latitude, 1e-6);
        EXPECT_NEAR(b.longitude, a.longitude, 1e-6);
        // One decimal of a degree rounds by at most 0.05 degrees; the radius below likewise by
        // 0.05 m.
        EXPECT_NEAR(b.heading, a.heading, 0.05 * kDeg);
        EXPECT_NEAR(b.radius_nm, a.radius_nm, 0.05 * airports::kNmPerMetre);
        // A helipad has no cargo attribute in the file, so its cargo flag reads back as false
        // whatever it was.
        EXPECT_EQ(b.cargo, a.heli ? false : a.cargo);
        EXPECT_EQ(b.ramp, a.ramp);
        EXPECT_EQ(b.heli, a.heli);
        EXPECT_TRUE(b.options.empty());
    }
    // 36 m is held in nautical miles and 90 degrees in radians.
    EXPECT_DOUBLE_EQ(read[0].radius_nm, 36.0 * 0.0005399568034557236);
    EXPECT_DOUBLE_EQ(read[0].heading, 1.5707963267948966);
}

TEST_F(ParkingFile, LearnedFileRoundTripsOptions) {
    // The fields are airline, type and operator, then a flag. EI-FAT has an operator, RUK, which
    // is expected to win over RYR on reading.
    catalogue::g_dbaseRegistrations["PH-BXA"] = {"KLM", "B738", "", false};
    catalogue::g_dbaseRegistrations["EI-FAT"] = {"RYR", "B738", "RUK", false};
    AirportParkingFile file;
    file.icao = "EHAM";
    file.publisher = "stock";
    Stand d7 = lf_stand("D7", 52.3, 4.7, 90.0, 36.0);
    // XXX and YYYY differ from the catalogue, so getting KLM and B738 back proves that the values
    // come from there and not from the option.
    d7.options.push_back(lf_option("PH-BXA", "XXX", "YYYY", 1, 3, {14, 15, 16}, "KLM1234"));
    // G-EUPT is not in the catalogue, so its airline and type have to be stored in the file or
    // they would be lost.
    d7.options.push_back(lf_option("G-EUPT", "BAW", "A319", 2, 3, {20}, "BAW12", "SHT3"));
    d7.options.back().soft = true;
    d7.options.push_back(lf_option("N1", "AAL", "B738", 0, 4, {1}));        // inactive: not written
    d7.options.push_back(lf_option("REGFAKE1", "ZZZ", "B738", 3, 4, {2}));  // fake: not written
    d7.options.back().fake = true;
    // Number 4 follows a gap: the written options are 1, 2 and 4, and they come back as 1, 2 and
    // 3.
    d7.options.push_back(lf_option("EI-FAT", "", "", 4, 7, {}, ""));
    // The stand is moved away here, so later checks compare with file.stands[0] and not with d7.
    file.stands.push_back(std::move(d7));

    const pugi::xml_document document = load(write(file, true));
    const pugi::xml_node parkpos = document.child("parkpositions").child("parkpos");
    EXPECT_EQ(lf_attributeNames(parkpos), std::vector<std::string>{"id"});  // unchanged stand: its id alone
    std::vector<std::vector<std::string>> optAttributes;
    for (const pugi::xml_node opt : parkpos.children("opt")) optAttributes.push_back(lf_attributeNames(opt));
    // Airline and type are written for the unknown registration alone. The last option has no
    // hours but still gets an hh attribute, while its empty callsign gives no cs.
    EXPECT_EQ(optAttributes, (std::vector<std::vector<std::string>>{{"reg", "day", "hh", "cs"},
                                                                    {"reg", "airl", "type", "soft", "day", "hh", "cs"},
                                                                    {"reg", "day", "hh"}}));
    EXPECT_STREQ(parkpos.child("opt").attribute("hh").value(), "14,15,16");
    // The two callsigns share one attribute, separated by a colon.
    EXPECT_STREQ(parkpos.child("opt").next_sibling().attribute("cs").value(), "BAW12:SHT3");

    StandList read;
    airports::lf_readParkPositions(document, read);
    ASSERT_EQ(read.size(), 1u);
    const auto& options = read[0].options;
    ASSERT_EQ(options.size(), 3u);
    // A known registration brings its own airline and type, the operator before the airline.
    EXPECT_EQ(options[0].airline, "KLM");
    EXPECT_EQ(options[0].type, "B738");
    EXPECT_EQ(options[0].callsign, "KLM1234");
    EXPECT_EQ(options[0].hours, file.stands[0].options[0].hours);
    EXPECT_EQ(options[0].day, 3u);
    EXPECT_EQ(options[1].airline, "BAW");
    EXPECT_EQ(options[1].callsign, "BAW12");
    EXPECT_EQ(options[1].coupleCallsign, "SHT3");
    EXPECT_TRUE(options[1].soft);
    EXPECT_EQ(options[2].airline, "RUK");
    EXPECT_TRUE(options[2].hours.none());
    for (std::uint32_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].number, i + 1);  // renumbered 1..n
        EXPECT_FALSE(options[i].open);
    }
}

// One combination of write mode, kind of file and stand flags, with the attributes expected on its
// single stand.
struct DumpCase {
    const char* name;
    bool dump;
    bool handmade;
    bool manual;
    bool radiusChanged;
    bool cargoChanged;
    std::vector<std::string> attributes;
};

TEST_F(ParkingFile, AttributeSetFollowsTheKindOfFileAndStand) {
    const std::vector<std::string> full{"id", "latitude", "longitude", "heading", "radius", "cargo", "ramp"};
    std::vector<std::string> fullManual = full;
    fullManual.push_back("manual");
    // The short form needs dump set, a file that is not handmade and a stand that is not manual.
    // Then a change adds its marker and the new value, such as radius_change and radius. In the
    // other cases the stand is written in full and the markers are left out, even when a change
    // flag is set.
    const DumpCase cases[] = {
        {"generated", false, false, false, false, false, full},
        {"generated, radius changed", false, false, false, true, false, full},
        {"learned, unchanged", true, false, false, false, false, {"id"}},
        {"learned, radius changed", true, false, false, true, false, {"id", "radius_change", "radius"}},
        {"learned, cargo changed", true, false, false, false, true, {"id", "cargo_change", "cargo"}},
        {"learned, both changed", true, false, false, true, true, {"id", "radius_change", "radius", "cargo_change", "cargo"}},
        {"learned, manual", true, false, true, true, false, fullManual},
        {"handmade, unchanged", true, true, false, false, false, full},
        // A handmade file is read back as a whole parking file: a changed stand keeps its position.
        {"handmade, radius changed", true, true, false, true, true, full},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        AirportParkingFile file;
        file.icao = "EGLL";
        file.handmade = c.handmade;
        Stand stand = lf_stand("A1", 51.47, -0.45, 10.0, 30.0);
        stand.manual = c.manual;
        stand.radiusChanged = c.radiusChanged;
        stand.cargoChanged = c.cargoChanged;
        file.stands.push_back(stand);
        const pugi::xml_document document = load(write(file, c.dump));
        EXPECT_EQ(lf_attributeNames(document.child("parkpositions").child("parkpos")), c.attributes);
    }
}

TEST_F(ParkingFile, LearnedParametersCarryTheSettingsInOrder) {
    AirportParkingFile file;
    file.icao = "EHAM";
    file.publisher = "stock";
    // The order matters: this block is expected as it stands, directly after the head of the file.
    const std::vector<std::string> settings{"LATERAL_RANGE", "AUTO_RANGE", "WEEK", "PARK_FAKE", "PARK_SOFT",
                                            "parking_percentage", "INITIAL_LOAD_ONLY", "MAX_FIT", "RT_PARKTRAFFIC_ONLY"};
    // airport_name is expected although the test gives no name; altitude is missing because this
    // is a learned file that is not handmade.
    std::vector<std::string> expected{"airport_name", "publisher", "num_parkpos"};
    expected.insert(expected.end(), settings.begin(), settings.end());
    expected.push_back("LEARN_SOFT");
    EXPECT_EQ(lf_parameterNames(load(write(file, true))), expected);

    // A changed MAX_LIVE is stored; a handmade file of an unknown publisher carries its whole head.
    core::MAX_LIVE.setValue(120);
    core::parking_percentage.setValue(45);
    file.handmade = true;
    file.publisher = "unknown";
    file.bglPath = "C:\\x\\ehle.bgl";
    file.qfReal = 63;
    file.qfSoft = 10;
    const pugi::xml_document document = load(write(file, true));
    // Compared with the first write, handmade, altitude, both Qf values, the path, manufacturer
    // and creator are new. The last two are written even though the test sets neither.
    expected = {"airport_name", "publisher", "handmade", "altitude", "num_parkpos", "Qf_real", "Qf_soft",
                "BGLpath", "manufacturer", "creator"};
    expected.insert(expected.end(), settings.begin(), settings.end());
    // MAX_LIVE goes between the fixed settings and LEARN_SOFT, and is absent from the first write
    // because it had not been changed there.
    expected.push_back("MAX_LIVE");
    expected.push_back("LEARN_SOFT");
    EXPECT_EQ(lf_parameterNames(document), expected);
    EXPECT_EQ(airports::lf_apfParamInt(document, "MAX_LIVE"), 120);
    EXPECT_EQ(airports::lf_apfParamInt(document, "parking_percentage"), 45);
    EXPECT_EQ(airports::lf_apfParamInt(document, "Qf_real"), 63);
    EXPECT_EQ(airports::lf_apfParamText(document, "BGLpath"), "C:\\x\\ehle.bgl");
}

// The writer does not create the target folder; it returns false, and no folder may appear as a
// side effect.
TEST_F(ParkingFile, WriterFailsOnAMissingFolderAndLeavesNothing) {
    AirportParkingFile file;
    file.icao = "EHAM";
    EXPECT_FALSE(airports::gf_writeApf(file, folder_ / "missing" / "EHAM.xml", false));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

struct HoursCase {
    const char* text;
    std::vector<int> slots;
    const char* error;  // "" when none
};

TEST(HoursText, ParsesUpToTheFirstBadPiece) {
    // Bits set before a bad piece stay, later pieces are ignored: "3,x,5" gives slot 3, and 5 is
    // not reached. 48 is one past the last slot. -1 is a valid number, so it fails as a position
    // and not in parsing, whereas 99999999999 does not fit an int. Empty text is an empty set, not
    // an error.
    const HoursCase cases[] = {
        {"0,47", {0, 47}, ""},
        {"14,15,16", {14, 15, 16}, ""},
        {"", {}, ""},
        {" 7", {7}, ""},
        {"3,x,5", {3}, "invalid stoi argument"},
        {"48", {}, "invalid bitset position"},
        {"2,-1,4", {2}, "invalid bitset position"},
        {"1,99999999999", {1}, "stoi argument out of range"},
    };
    for (const HoursCase& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::LogCapture log;
        HoursBitset expected;
        for (int slot : c.slots) expected.set(static_cast<std::size_t>(slot));
        EXPECT_EQ(airports::lf_hours2bitset(c.text), expected);
        if (*c.error) {
            EXPECT_NE(log.text().find(std::string("exception ") + c.error + " in lf_hours2bitset"), std::string::npos)
                << log.text();
        } else {
            EXPECT_EQ(log.text().find("lf_hours2bitset"), std::string::npos);
        }
        // Only good input is turned back into text. The result has no blanks, so " 7" comes back
        // as "7".
        if (!*c.error) {
            EXPECT_EQ(airports::lf_parkPosHoursText(expected), c.text[0] == ' ' ? "7" : c.text);
        }
    }
}

// The elements stand side by side without a common root, which pugixml accepts. The count has a
// leading blank and is hexadecimal, and creator has no value attribute; both are needed by the
// header checks.
const char* const kHeader = "<?xml version=\"1.0\"?>\n<meta/>\n<parameters>\n"
                            "<parameter name=\"publisher\" value=\"unknown\"/>\n"
                            "<parameter name=\"num_parkpos\" value=\" 0x10\"/>\n"
                            "<parameter name=\"creator\"/>\n"
                            "</parameters>\n";

TEST_F(ParkingFile, ReaderSplitsCallsignsAndDropsTowOptions) {
    // Four options go in and three come out: the one whose callsign starts with TOW is dropped.
    // "true", "yes", "1" and "t" all read as true, since pugixml looks at the first character.
    const std::string text = std::string(kHeader) +
                             "<parkpositions><parkpos id=\"A1\" heli=\"true\" cargo=\"yes\" ramp=\"1\">"
                             "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" cs=\"BAW12:SHT3\"/>"
                             "<opt reg=\"G-B\" cs=\"TOW BAW1\"/>"
                             "<opt reg=\"G-C\" cs=\"X1:X2:X3\"/>"
                             "<opt reg=\"G-D\" soft=\"t\" day=\"5\"/>"
                             "</parkpos></parkpositions>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    StandList read;
    airports::lf_readParkPositions(document, read);
    ASSERT_EQ(read.size(), 1u);
    // heli, cargo and ramp are read independently.
    EXPECT_TRUE(read[0].heli && read[0].cargo && read[0].ramp);
    const auto& o = read[0].options;
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].callsign, "BAW12");
    EXPECT_EQ(o[0].coupleCallsign, "SHT3");
    EXPECT_EQ(o[0].airline, "BAW");
    EXPECT_EQ(o[1].registration, "G-C");
    EXPECT_EQ(o[1].callsign, "X1");
    // With two colons the text is no pair: the first part is still the callsign, but no couple
    // callsign is taken.
    EXPECT_EQ(o[1].coupleCallsign, "");
    // Numbers are given to the options that are kept, so G-C is 2 although it is the third in the
    // file.
    EXPECT_EQ(o[1].number, 2u);
    EXPECT_TRUE(o[2].soft);
    EXPECT_EQ(o[2].day, 5u);
    EXPECT_EQ(o[2].number, 3u);

    // Header values: XML-library number rules, and an element without value counts as present.
    EXPECT_EQ(airports::lf_apfParamInt(document, "num_parkpos"), 16);
    EXPECT_EQ(airports::lf_apfParamText(document, "creator"), "");
    EXPECT_EQ(airports::lf_apfParamBool(document, "creator"), false);
    // A missing element gives nullopt, which callers can tell apart from the empty text of an
    // element without value.
    EXPECT_EQ(airports::lf_apfParamText(document, "manufacturer"), std::nullopt);
}

TEST_F(ParkingFile, RepeatedIdFailsWithTheStandsBeforeKept) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<parkpositions><parkpos id=\"A1\"/><parkpos id=\"A2\"/><parkpos id=\"A1\"/>"
                                     "<parkpos id=\"A3\"/></parkpositions>"));
    StandList read;
    try {
        airports::lf_readParkPositions(document, read);
        FAIL() << "no exception";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "94: Parking position A1 appears more than once?");
    }
    // A1 and A2 were stored before the second A1 threw, and A3 was not reached. The list is filled
    // in place, so a caller that catches the exception still holds these two stands.
    EXPECT_EQ(read.size(), 2u);
}

TEST_F(ParkingFile, HeaderQueriesOfFiles) {
    testsupport::writeFile(folder_ / "u.xml", std::string(kHeader));
    testsupport::writeFile(folder_ / "m.xml", "<parameters><parameter name=\"publisher\" value=\"unknown\"/>"
                                              "<parameter name=\"manufacturer\" value=\"Orbx\"/></parameters>");
    testsupport::writeFile(folder_ / "k.xml", "<parameters><parameter name=\"publisher\" value=\"simaddon\"/></parameters>");
    testsupport::writeFile(folder_ / "broken.xml", "<parameters><parameter");

    EXPECT_EQ(airports::gf_readNumParkpos(folder_ / "u.xml"), 16);
    // A header without a count, and below a file that does not parse, both give 0 rather than an
    // error.
    EXPECT_EQ(airports::gf_readNumParkpos(folder_ / "k.xml"), 0);
    EXPECT_EQ(airports::gf_readNumParkpos(folder_ / "broken.xml"), 0);
    EXPECT_EQ(airports::lf_readApfPublisherField(folder_ / "k.xml"), "simaddon");
    EXPECT_EQ(airports::lf_readApfPublisherField(folder_ / "none.xml"), "");

    // The unknown publisher here has neither a manufacturer nor a creator text, so both names are
    // listed with nothing after the equals sign.
    EXPECT_EQ(airports::gf_readApfPublisherInfo(folder_ / "u.xml"), "manufacturer=, creator=");
    // Here the publisher is unknown as well, but a manufacturer is given and the result is empty.
    EXPECT_EQ(airports::gf_readApfPublisherInfo(folder_ / "m.xml"), "");
    EXPECT_EQ(airports::gf_readApfPublisherInfo(folder_ / "k.xml"), "");
    // A missing file is reported in the returned text, unlike lf_readApfPublisherField, which
    // returns an empty string for the same path.
    EXPECT_EQ(airports::gf_readApfPublisherInfo(folder_ / "none.xml"),
              "\"" + (folder_ / "none.xml").string() + "\" not found");
}

}  // namespace
