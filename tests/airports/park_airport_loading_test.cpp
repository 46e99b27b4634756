#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/learned_merge.h"
#include "airports/airport_list.h"
#include "airports/learned_save.h"
#include "airports/park_airport.h"
#include "airports/park_airport_reader.h"
#include "airports/park_airport_services.h"
#include "airports/parking_file.h"
#include "airports/park_airports.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_lookup.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "core/main_window.h"
#include "core/meta_info.h"
#include "core/parameter_catalogue.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/working_folder.h"

namespace {

namespace fs = std::filesystem;
using airports::AirportParkingFile;
using airports::g_stands;
using airports::HoursBitset;
using airports::QualityFactors;
using airports::Stand;
using airports::StandOption;

constexpr double kFtPerMetre = 3.280839895013123;
const core::Position kApron{52.3080, 4.7620};

Stand lf_standAt(std::string id, double east_m, double radius_m) {
    const core::Position p = core::gf_destinationPoint(kApron, 1.5707963267948966, east_m * kFtPerMetre);
    return Stand(std::move(id), {}, p.lat_deg, p.lon_deg, 0.5, radius_m, false, false, false);
}

StandOption lf_option(std::string reg, std::string airline, std::uint32_t day, std::vector<int> slots, bool open = true) {
    StandOption o;
    o.registration = std::move(reg);
    o.airline = std::move(airline);
    o.type = "B738";
    o.day = day;
    for (int s : slots) o.hours.set(static_cast<std::size_t>(s));
    o.open = open;
    return o;
}

// An archived file of EHAM: A1 and A2 105 m apart (radii 40/50: apart), A3 115 m east of A2
// (radii 50/80: linked both ways), a cargo stand and a ramp stand far away.
AirportParkingFile lf_archive() {
    AirportParkingFile file;
    file.icao = "EHAM";
    file.airportName = "Amsterdam Schiphol";
    file.publisher = "stock";
    file.altitude = -11;
    file.stands = {lf_standAt("A1", 0, 40), lf_standAt("A2", 105, 50), lf_standAt("A3", 220, 80),
                   lf_standAt("C1", 1000, 30), lf_standAt("R1", 2000, 20)};
    file.stands[3].cargo = true;
    file.stands[4].ramp = true;
    return file;
}

const fs::path kArchivePath = "airports/archive/stock/EHAM.xml";
const fs::path kLearnedPath = "airports/learned/stock/EHAM.xml";

// Writes the archived file, with one archived option on A2 (the writer of generated files
// writes none).
bool lf_writeArchive(const AirportParkingFile& file) {
    if (!airports::gf_writeApf(file, kArchivePath, false)) return false;
    pugi::xml_document document;
    if (!document.load_file(kArchivePath.c_str())) return false;
    pugi::xml_node a2 = document.child("parkpositions").find_child_by_attribute("parkpos", "id", "A2");
    pugi::xml_node opt = a2.append_child("opt");
    for (const auto& [name, value] : {std::pair{"reg", "PH-XXA"}, {"airl", "KLM"}, {"type", "B738"}, {"day", "1"}, {"hh", "10"}})
        opt.append_attribute(name).set_value(value);
    return document.save_file(kArchivePath.c_str());
}

class ParkAirportLoading : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue::gf_clearDbase();
        g_stands.clear();
        airports::g_parkAirportCode = "EHAM";
        airports::g_parkAirportActive = false;
        airports::g_parkAirportHandmade = false;
        airports::g_parkAirportUpdateCount = 0;
        airports::g_parkAirportSettingsChanged = false;
        airports::g_parkAirportFilePath.clear();
        airports::ParkAirportServices services;
        services.setParkAirportElevation = [this](double ft) { elevation_ = ft; };
        services.setQueryRange = [this](std::int32_t nm) {
            queryRange_ = nm;
            core::LATERAL_RANGE.setValue(core::LATERAL_RANGE.clamp(nm));
        };
        services.computeQueryRange = [this] { ++computed_; };
        airports::gf_setParkAirportServices(std::move(services));
        fs::create_directories(folder_ / "airports/archive/stock");
        fs::create_directories(folder_ / "airports/learned/stock");
        ASSERT_TRUE(lf_writeArchive(lf_archive()));
    }
    void TearDown() override {
        g_stands.clear();
        airports::g_parkAirportCode.clear();
        airports::g_parkAirportActive = false;
        airports::g_parkAirportHandmade = false;
        airports::gf_setParkAirportServices({});
        catalogue::gf_clearDbase();
    }

    std::string load() {
        g_stands.clear();
        QualityFactors quality;
        std::string result = airports::gf_readApf(kArchivePath, quality);
        quality_ = quality;
        return result;
    }
    const Stand* stand(const std::string& id) const {
        for (const Stand& s : g_stands)
            if (s.id == id) return &s;
        return nullptr;
    }
    // A learned file: meta, the given parameters and parkpositions.
    void writeLearned(const std::string& parameters, const std::string& parkpositions) {
        pugi::xml_document document;
        core::gf_writeMetaInfo(document);
        const std::string text = "<parameters><parameter name=\"airport_name\" value=\"Amsterdam Schiphol\"/>" +
                                 parameters + "</parameters><parkpositions>" + parkpositions + "</parkpositions>";
        pugi::xml_document rest;
        ASSERT_TRUE(rest.load_string(text.c_str()));
        for (const pugi::xml_node node : rest.children()) document.append_copy(node);
        ASSERT_TRUE(document.save_file(kLearnedPath.c_str()));
    }

    testsupport::ParameterSandbox parameters_;
    testsupport::WorkingFolder folder_;
    QualityFactors quality_;
    double elevation_ = 0.0;
    std::int32_t queryRange_ = -1;
    int computed_ = 0;
};

TEST_F(ParkAirportLoading, LoadsNumbersAndLinksTheStands) {
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    core::parking_percentage.setValue(70);
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    ASSERT_EQ(g_stands.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(g_stands[i].number, i + 1);
    EXPECT_TRUE(stand("A1")->adjacentStands.empty());  // 90 m of radii over 105 m
    EXPECT_EQ(stand("A2")->adjacentStands, std::vector<std::uint32_t>{3});  // 130 m over 115 m
    EXPECT_EQ(stand("A3")->adjacentStands, std::vector<std::uint32_t>{2});
    EXPECT_EQ(stand("A2")->options.size(), 1u);

    EXPECT_TRUE(airports::g_parkAirportActive.load());
    EXPECT_EQ(airports::g_parkAirportName, "Amsterdam Schiphol");
    EXPECT_EQ(airports::g_parkAirportPublisher, "stock");
    EXPECT_EQ(airports::g_parkAirportAltitude, -11);
    EXPECT_EQ(airports::g_parkAirportFilePath, kArchivePath);
    EXPECT_DOUBLE_EQ(elevation_, -11.0);
    EXPECT_EQ(quality_, (QualityFactors{-1, -1}));
    EXPECT_EQ(core::g_mainWindow.standCount.load(), 5);
    EXPECT_EQ(core::g_mainWindow.parkingTextB.get(), "stock");
    // Without a learned file the parking percentage is the default.
    EXPECT_EQ(core::parking_percentage.value(), 30);
    const std::string text = log.text();
    EXPECT_NE(text.find("Airport file read from \"" + kArchivePath.string() + "\" for Amsterdam Schiphol"), std::string::npos)
        << text;
    EXPECT_NE(text.find("altitude                : -11 ft"), std::string::npos) << text;

    core::CUSTOM_PARKING_PERCENTAGE.setValue(0);
    EXPECT_EQ(load(), "");
    EXPECT_EQ(core::parking_percentage.value(), 0);
}

TEST_F(ParkAirportLoading, FailuresEndOnlyThisParkAirport) {
    struct Case {
        const char* name;
        bool withCode;
        std::string content;
        std::string result;
    };
    const std::string meta = "<meta><info name=\"author\" value=\"Vurn\"/><info name=\"version\" value=\"9.0.1\"/>"
                             "<info name=\"date\" value=\"Mar  6, 2024\"/></meta>";
    const Case cases[] = {
        {"no park airport", false, "", "gf_readApf, no park airport set"},
        {"no altitude", true, meta + "<parameters/><parkpositions><parkpos id=\"A\"/></parkpositions>",
         "65: Parameter altitude not found"},
        {"repeated id", true,
         meta + "<parameters><parameter name=\"altitude\" value=\"3\"/></parameters>"
                "<parkpositions><parkpos id=\"A\"/><parkpos id=\"A\"/></parkpositions>",
         "94: Parking position A appears more than once?"},
        {"no meta", true, "<parameters><parameter name=\"altitude\" value=\"3\"/></parameters>",
         kArchivePath.string() + " found but refused to load, copyright problem"},
        {"broken", true, "<parameters><parameter", kArchivePath.string() + " found, but could not be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        airports::g_parkAirportCode = c.withCode ? "EHAM" : "";
        if (c.withCode) testsupport::writeFile(folder_ / kArchivePath, c.content);
        EXPECT_EQ(load().substr(0, c.result.size()), c.result);
        EXPECT_FALSE(airports::g_parkAirportActive.load());
    }
    // A file without stands still activates the park airport.
    airports::g_parkAirportCode = "EHAM";
    testsupport::writeFile(folder_ / kArchivePath, meta + "<parameters><parameter name=\"altitude\" value=\"3\"/></parameters>");
    EXPECT_EQ(load(), "no stands found");
    EXPECT_TRUE(airports::g_parkAirportActive.load());
}

TEST_F(ParkAirportLoading, LearnedSettingsComeBack) {
    core::MAX_LIVE.setValue(120);
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    airports::g_savedLateralRange = 25;
    writeLearned("<parameter name=\"LEARN_SOFT\" value=\"true\"/><parameter name=\"LATERAL_RANGE\" value=\"500\"/>"
                 "<parameter name=\"AUTO_RANGE\" value=\"false\"/><parameter name=\"PARK_FAKE\" value=\"false\"/>"
                 "<parameter name=\"WEEK\" value=\"yes\"/><parameter name=\"PARK_SOFT\" value=\"0\"/>"
                 "<parameter name=\"parking_percentage\" value=\"160\"/><parameter name=\"INITIAL_LOAD_ONLY\" value=\"true\"/>"
                 "<parameter name=\"MAX_FIT_WEEK\" value=\"7\"/><parameter name=\"RT_PARKTRAFFIC_ONLY\" value=\"true\"/>",
                 "");
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(core::LEARN_SOFT.value());
    EXPECT_EQ(core::MAX_LIVE.value(), core::MAX_LIVE.defaultValue);  // absent: back to its default
    EXPECT_EQ(queryRange_, 25);                                      // AUTO_RANGE off: the saved range
    EXPECT_EQ(core::LATERAL_RANGE.value(), 25);
    EXPECT_EQ(computed_, 0);
    EXPECT_TRUE(core::WEEK.value());
    EXPECT_FALSE(core::PARK_SOFT.value());
    EXPECT_EQ(core::parking_percentage.value(), 100);  // clamped
    EXPECT_TRUE(core::INITIAL_LOAD_ONLY.value());
    EXPECT_EQ(core::MAX_FIT.value(), 7);  // the older name when MAX_FIT is absent
    EXPECT_FLOAT_EQ(core::MAX_FIT_FL.value(), 4.0F);
    EXPECT_TRUE(core::RT_PARKTRAFFIC_ONLY.value());
    EXPECT_NE(log.text().find("Read from learned airport file: \"" + kLearnedPath.string() + "\""), std::string::npos);
    EXPECT_NE(log.text().find("LEARN_SOFT              : true"), std::string::npos) << log.text();

    // AUTO_RANGE on keeps the range and computes the query range; MAX_FIT wins over the old
    // name; a custom percentage overrules the stored one; a stored MAX_LIVE is clamped.
    core::CUSTOM_PARKING_PERCENTAGE.setValue(0);
    writeLearned("<parameter name=\"LATERAL_RANGE\" value=\"60\"/><parameter name=\"AUTO_RANGE\" value=\"true\"/>"
                 "<parameter name=\"MAX_FIT\" value=\"99\"/><parameter name=\"MAX_FIT_WEEK\" value=\"3\"/>"
                 "<parameter name=\"parking_percentage\" value=\"60\"/><parameter name=\"MAX_LIVE\" value=\"2\"/>",
                 "");
    EXPECT_EQ(load(), "");
    EXPECT_EQ(airports::g_savedLateralRange.load(), 60);
    EXPECT_EQ(computed_, 1);
    EXPECT_EQ(core::MAX_FIT.value(), 47);
    EXPECT_EQ(core::parking_percentage.value(), 0);
    EXPECT_EQ(core::MAX_LIVE.value(), core::MAX_LIVE.minValue);
}

TEST_F(ParkAirportLoading, LearnedStandsMergeOverTheParkingFile) {
    writeLearned("",
                 // radius change without a radius: 0; cargo change; a repeated use is not added
                 "<parkpos id=\"A2\" radius_change=\"true\" cargo_change=\"true\" cargo=\"true\">"
                 "<opt reg=\"PH-XXA\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"9,10\"/>"
                 "<opt reg=\"PH-XXA\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"11\"/>"
                 "<opt reg=\"PH-XXA\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"11\"/>"
                 "<opt reg=\"PH-XXA\" airl=\"KLM\" type=\"B738\" day=\"2\" hh=\"10\" soft=\"true\"/>"
                 "</parkpos>"
                 // a manual stand just outside the no-position box (the skipped ones: below)
                 "<parkpos id=\"M1\" latitude=\"-0.0005\" longitude=\"0.01\" heading=\"90.0\" radius=\"20.0\" "
                 "cargo=\"false\" ramp=\"true\" manual=\"true\">"
                 "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/>"
                 "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>");
    EXPECT_EQ(load(), "");
    EXPECT_FALSE(airports::g_parkAirportLearnedUnreadable);
    EXPECT_FALSE(airports::g_parkAirportHandmade);
    const Stand* a2 = stand("A2");
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->radius_nm, 0.0);
    EXPECT_TRUE(a2->radiusChanged && a2->cargoChanged && a2->cargo);
    // The archived option (day 1, slot 10) takes the learned slot 9 of the same use, and is
    // learned from now on; 11 is new, once; the soft one is another use.
    ASSERT_EQ(a2->options.size(), 3u);
    EXPECT_TRUE(a2->options[0].hours.test(9) && a2->options[0].hours.test(10) && a2->options[0].open);
    EXPECT_TRUE(a2->options[1].hours.test(11) && a2->options[1].open);
    EXPECT_EQ(a2->options[1].number, 2u);
    EXPECT_TRUE(a2->options[2].soft);
    EXPECT_EQ(a2->options[2].number, 3u);

    ASSERT_EQ(g_stands.size(), 6u);
    const Stand* m1 = stand("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_TRUE(m1->manual && m1->ramp);
    EXPECT_EQ(m1->number, 6u);
    EXPECT_EQ(m1->options.size(), 2u);  // a manual stand takes every option
    EXPECT_DOUBLE_EQ(m1->heading, 1.5707963267948966);
}

// A parkpos the merge skips makes the learned file one that is not read whole: merged without
// it, the file would be saved at the end of the visit without it (the second M1 and its
// option, Z99 and its option, gone). The airport runs without learned data and the file
// comes through the visit byte for byte.
TEST_F(ParkAirportLoading, ALearnedFileWithAParkposTheMergeSkipsComesThroughAVisitWhole) {
    const std::string m1 = "<parkpos id=\"M1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\" manual=\"true\">"
                           "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>";
    const std::string learnedA2 = "<parkpos id=\"A2\"><opt reg=\"PH-XXB\" airl=\"KLM\" type=\"B738\" day=\"2\" hh=\"4\"/></parkpos>";
    struct Case {
        const char* name;
        std::string parkpositions;
        std::string logged;
    };
    const Case cases[] = {
        {"a second manual stand of one id", learnedA2 + m1 +
             "<parkpos id=\"M1\" latitude=\"52.2\" longitude=\"4.2\" radius=\"25.0\" manual=\"true\">"
             "<opt reg=\"G-B\" airl=\"BAW\" type=\"A320\" day=\"4\" hh=\"2\"/></parkpos>",
         "manually created standid M1 already exists in " + kLearnedPath.string()},
        {"a manual stand named like a stand of the parking file", learnedA2 +
             "<parkpos id=\"A1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\" manual=\"true\">"
             "<opt reg=\"G-B\" airl=\"BAW\" type=\"A320\" day=\"4\" hh=\"2\"/></parkpos>",
         "manually created standid A1 already exists in " + kLearnedPath.string()},
        {"a learned stand the parking file no longer has", learnedA2 + m1 +
             "<parkpos id=\"Z99\"><opt reg=\"PH-XXC\" airl=\"KLM\" type=\"B738\" day=\"5\" hh=\"6\"/></parkpos>",
         "learned stand Z99 in " + kLearnedPath.string() + " not found?"},
        {"a manual stand inside the no-position box", learnedA2 +
             "<parkpos id=\"M2\" latitude=\"0.0005\" longitude=\"0.01\" radius=\"20.0\" manual=\"true\"/>",
         "manually created standid M2 misses correct attributes in " + kLearnedPath.string()},
        {"a manual stand without radius", learnedA2 + "<parkpos id=\"M3\" latitude=\"52.1\" longitude=\"4.1\" manual=\"true\"/>",
         "manually created standid M3 misses correct attributes in " + kLearnedPath.string()},
    };
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLearned("<parameter name=\"parking_percentage\" value=\"80\"/>", c.parkpositions);
        const std::string before = testsupport::readFile(folder_ / kLearnedPath);
        testsupport::LogCapture log;
        EXPECT_EQ(load(), "");
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_TRUE(airports::g_parkAirportLearnedUnreadable);
        ASSERT_EQ(g_stands.size(), 5u);  // the parking file's stands, untouched
        EXPECT_EQ(stand("A2")->options.size(), 1u);  // its archived option only
        EXPECT_EQ(core::parking_percentage.value(), 30);

        g_stands[0].options.push_back(lf_option("PH-XXD", "KLM", 4, {20}));
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
        EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), before);
    }
}

TEST_F(ParkAirportLoading, HandmadeFileReplacesTheStands) {
    writeLearned("<parameter name=\"handmade\" value=\"false\"/>",
                 "<parkpos id=\"H1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\" cargo=\"true\" ramp=\"false\">"
                 "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>"
                 "<parkpos id=\"H2\" latitude=\"52.2\" longitude=\"4.2\" radius=\"20.0\"/>");
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(airports::g_parkAirportHandmade);
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_EQ(g_stands[0].id, "H1");
    EXPECT_FALSE(g_stands[0].options[0].open);
    EXPECT_TRUE(core::g_mainWindow.helipadFlag.load());  // drawn "(h)"
    EXPECT_NE(log.text().find("A handmade airport file overruled the archived file!"), std::string::npos);
    EXPECT_NE(log.text().find("Airport file read from \"" + kLearnedPath.string()), std::string::npos) << log.text();
}

TEST_F(ParkAirportLoading, UnreadableLearnedFileIsKeptAside) {
    testsupport::writeFile(folder_ / kLearnedPath, "<parameters><parameter");
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    EXPECT_EQ(g_stands.size(), 5u);
    EXPECT_EQ(testsupport::readFile(folder_ / "airports/learned/stock/EHAM.0.xml"), "<parameters><parameter");
    EXPECT_NE(log.text().find("found, but could not be loaded, saved as *.0.xml"), std::string::npos);
    // Nor is it written over.
    airports::g_parkAirportUpdateCount = 1;
    airports::gf_stopParkAirport();
    EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), "<parameters><parameter");
}

// A learned file that cannot be read whole is never written over: the airport runs on its
// parking file alone, the window says so, and a save (the park airport ends with changes)
// leaves the file as it is. Mended by hand, it is read whole on the next visit.
TEST_F(ParkAirportLoading, ALearnedFileThatCannotBeReadWholeIsNeverWrittenOver) {
    std::string tenStands;
    for (int i = 1; i <= 10; ++i)
        tenStands += fmt::format("<parkpos id=\"H{}\" latitude=\"52.{}\" longitude=\"4.1\" radius=\"20.0\">"
                                 "<opt reg=\"G-A{}\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>",
                                 i == 6 ? 5 : i, i, i);  // the sixth repeats the fifth's id
    struct Case {
        const char* name;
        bool withMeta;
        std::string parameters;
        std::string parkpositions;
    };
    const Case cases[] = {
        {"a handmade file with a repeated stand id", true,
         "<parameter name=\"handmade\" value=\"true\"/><parameter name=\"parking_percentage\" value=\"80\"/>",
         tenStands},
        {"a file without its meta header", false, "<parameter name=\"parking_percentage\" value=\"80\"/>",
         "<parkpos id=\"A1\"><opt reg=\"PH-XXB\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"3\"/></parkpos>"},
    };
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withMeta)
            writeLearned(c.parameters, c.parkpositions);
        else
            testsupport::writeFile(folder_ / kLearnedPath, "<parameters>" + c.parameters + "</parameters><parkpositions>" +
                                                               c.parkpositions + "</parkpositions>");
        const std::string before = testsupport::readFile(folder_ / kLearnedPath);
        core::g_mainWindow.clearStatusLine();
        testsupport::LogCapture log;
        EXPECT_EQ(load(), "");
        EXPECT_FALSE(airports::g_parkAirportHandmade);
        EXPECT_TRUE(airports::g_parkAirportLearnedUnreadable);
        ASSERT_EQ(g_stands.size(), 5u);  // the parking file's stands, untouched
        EXPECT_EQ(stand("A1")->options.size(), 0u);
        EXPECT_EQ(core::parking_percentage.value(), 30);  // as without a learned file
        const std::string shown = "\"" + kLearnedPath.string() + "\" could not be read whole: EHAM runs without learned data";
        EXPECT_NE(core::g_mainWindow.statusText().find(shown), std::string::npos) << core::g_mainWindow.statusText();

        g_stands[0].options.push_back(lf_option("PH-XXC", "KLM", 4, {20}));
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
        EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), before);
        EXPECT_NE(log.text().find("learned data of EHAM not saved: \"" + kLearnedPath.string() +
                                  "\" could not be read whole and is kept as it is"),
                  std::string::npos)
            << log.text();
        EXPECT_FALSE(airports::g_parkAirportLearnedUnreadable);
    }

    // Mended by hand: all ten stands come back.
    std::string mended = tenStands;
    mended.replace(mended.find("id=\"H5\" latitude=\"52.6\""), 7, "id=\"H6\"");
    writeLearned("<parameter name=\"handmade\" value=\"true\"/>", mended);
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(airports::g_parkAirportHandmade);
    EXPECT_FALSE(airports::g_parkAirportLearnedUnreadable);
    EXPECT_EQ(g_stands.size(), 10u);
}

// The soft learning is decided on the parking file's own quality factors, which a learned
// file merged over it does not replace; a handmade list has the statistics of its stands.
TEST_F(ParkAirportLoading, TheParkingFilesQualityFactorsHoldAfterALearnedMerge) {
    pugi::xml_document archive;
    ASSERT_TRUE(archive.load_file(kArchivePath.c_str()));
    pugi::xml_node parameters = archive.child("parameters");
    for (const auto& [name, value] : {std::pair{"Qf_real", "60"}, {"Qf_soft", "10"}}) {
        pugi::xml_node p = parameters.append_child("parameter");
        p.append_attribute("name").set_value(name);
        p.append_attribute("value").set_value(value);
    }
    ASSERT_TRUE(archive.save_file(kArchivePath.c_str()));
    writeLearned("", "<parkpos id=\"A1\"><opt reg=\"PH-XXB\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"3\"/></parkpos>");
    EXPECT_EQ(load(), "");
    EXPECT_EQ(quality_, (QualityFactors{60, 10}));
    EXPECT_EQ(core::g_mainWindow.parkingQfText.get(), "60");

    writeLearned("<parameter name=\"handmade\" value=\"true\"/>",
                 "<parkpos id=\"H1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\">"
                 "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>");
    EXPECT_EQ(load(), "");
    EXPECT_EQ(quality_, airports::gf_standStatistics());
}

TEST_F(ParkAirportLoading, FakeOptionsFillTheStandsButAreNeverSaved) {
    airports::g_parkAirportCode = "LFPG";
    fs::rename(folder_ / kArchivePath, folder_ / "airports/archive/stock/LFPG.xml");
    fs::path learned = "airports/learned/stock/LFPG.xml";
    writeLearned("<parameter name=\"PARK_FAKE\" value=\"true\"/>", "");
    fs::rename(folder_ / kLearnedPath, folder_ / learned);
    g_stands.clear();
    QualityFactors quality;
    EXPECT_EQ(airports::gf_readApf("airports/archive/stock/LFPG.xml", quality), "");
    std::uint32_t counter = 0;
    for (const Stand& s : g_stands) {
        if (s.cargo || s.ramp) continue;  // their fleets depend on the stand's size
        ASSERT_FALSE(s.options.empty()) << s.id;
        const StandOption& fake = s.options.back();
        EXPECT_EQ(fake.airline, "ZZZ");
        EXPECT_EQ(fake.type, "B738");
        EXPECT_TRUE(fake.fake && fake.soft && !fake.open);
        ++counter;
        if (s.id == "A3") {
            EXPECT_EQ(fake.callsign, "FAKE3");
        }
    }
    EXPECT_EQ(counter, 3u);

    airports::g_parkAirportUpdateCount = 1;
    airports::gf_saveLearnedApf();
    const std::string saved = testsupport::readFile(folder_ / learned);
    EXPECT_EQ(saved.find("REGFAKE"), std::string::npos) << saved;
    airports::g_parkAirportCode = "EHAM";
}

TEST_F(ParkAirportLoading, SavedLearnedDataIsReadBack) {
    ASSERT_EQ(load(), "");
    // Learned at run time: an option on A1 and a radius correction on A3; A2 keeps only its
    // archived option, C1 and R1 are untouched.
    g_stands[0].options.push_back(lf_option("PH-XXB", "KLM", 4, {20, 21}));
    g_stands[0].options.back().number = 1;
    g_stands[2].radius_nm = 70.0 * airports::kNmPerMetre;
    g_stands[2].radiusChanged = true;
    airports::g_parkAirportUpdateCount = 1;
    fs::remove_all(folder_ / "airports/learned");  // folders are made as needed

    testsupport::LogCapture log;
    airports::gf_stopParkAirport();
    EXPECT_FALSE(airports::g_parkAirportActive.load());
    EXPECT_EQ(airports::g_parkAirportUpdateCount.load(), 0);
    EXPECT_TRUE(stand("A2")->options.empty());  // the parking file's own options left the stands
    EXPECT_NE(log.text().find("\"" + kLearnedPath.string() + "\" saved with 1 update "), std::string::npos) << log.text();

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(kLearnedPath.c_str()));
    std::vector<std::string> ids;
    for (const pugi::xml_node p : document.child("parkpositions").children("parkpos")) ids.emplace_back(p.attribute("id").value());
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A3"}));

    // The next visit finds what was learned.
    EXPECT_EQ(load(), "");
    ASSERT_EQ(stand("A1")->options.size(), 1u);
    EXPECT_EQ(stand("A1")->options[0].registration, "PH-XXB");
    EXPECT_TRUE(stand("A1")->options[0].open);
    EXPECT_NEAR(stand("A3")->radius_nm, 70.0 * airports::kNmPerMetre, 1e-9);
    EXPECT_EQ(stand("A2")->options.size(), 1u);  // the archived option again, from the parking file
}

// A learned file as a user may keep it: a stand use learned over half hours 28-33 where an
// archive update put the same use at 24-29, a stand added by hand with a comment, a note
// element of the user's own and a comment in the settings.
class LearnedRoundTrip : public ParkAirportLoading {
protected:
    void SetUp() override {
        ParkAirportLoading::SetUp();
        pugi::xml_document archive;
        ASSERT_TRUE(archive.load_file(kArchivePath.c_str()));
        pugi::xml_node a1 = archive.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1");
        ASSERT_TRUE(a1.append_buffer(kArchivedUse, std::strlen(kArchivedUse)));
        ASSERT_TRUE(archive.save_file(kArchivePath.c_str()));
        writeLearned("", "<parkpos id=\"A1\">" + std::string(kLearnedUse) + "</parkpos>" + kManualStand);
        std::string text = testsupport::readFile(folder_ / kLearnedPath);
        lf_insertBefore(text, "<parkpos id=\"G0\"", std::string(kStandComment) + "\n\t");
        lf_insertBefore(text, "<parameter name=\"airport_name\"", std::string(kSettingsComment) + "\n\t");
        text += kNotes;
        testsupport::writeFile(folder_ / kLearnedPath, text);
    }
    static void lf_insertBefore(std::string& text, std::string_view before, const std::string& inserted) {
        const auto at = text.find(before);
        ASSERT_NE(at, std::string::npos) << before;
        text.insert(at, inserted);
    }
    // One visit that learns something and ends with a save.
    void visitWithASave() {
        ASSERT_EQ(load(), "");
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
    }
    static constexpr const char* kArchivedUse = R"(<opt reg="PH-BVF" airl="KLM" type="B738" day="3" hh="24,25,26,27,28,29"/>)";
    static constexpr const char* kLearnedUse = R"(<opt reg="PH-BVF" airl="KLM" type="B738" day="3" hh="28,29,30,31,32,33"/>)";
    static constexpr const char* kManualStand =
        R"(<parkpos id="G0" latitude="52.3100" longitude="4.7700" heading="90.0" radius="20.0" manual="true" )"
        R"(note="club stand">)"
        R"(<opt reg="PH-ABC" airl="PVT" type="C172" day="6" hh="20"/></parkpos>)";
    static constexpr const char* kStandComment = "<!-- G0 added by hand -->";
    static constexpr const char* kSettingsComment = "<!-- range set for the club's fly-in -->";
    static constexpr const char* kNotes = "<notes><note stand=\"G0\">club aircraft only</note></notes>\n";
};

HoursBitset lf_hours(int first, int last) {
    HoursBitset hours;
    for (int slot = first; slot <= last; ++slot) hours.set(static_cast<std::size_t>(slot));
    return hours;
}

// The merge took the overlap for the same use and skipped the learned option; the save wrote
// neither, and half hours 30-33 were gone.
TEST_F(LearnedRoundTrip, NoLearnedHalfHourIsLostWhereTheParkingFileHasTheSameUse) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_EQ(load(), "");
        const Stand* a1 = stand("A1");
        ASSERT_NE(a1, nullptr);
        ASSERT_EQ(a1->options.size(), 1u);
        EXPECT_EQ(a1->options[0].hours, lf_hours(24, 33));
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();

        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(kLearnedPath.c_str()));
        const pugi::xml_node opt =
            saved.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1").child("opt");
        EXPECT_STREQ(opt.attribute("reg").value(), "PH-BVF");
        EXPECT_EQ(airports::lf_hours2bitset(opt.attribute("hh").value()), lf_hours(24, 33));
        EXPECT_FALSE(opt.next_sibling("opt"));
    }
}

// The save wrote a fresh file: the user's comments and note element were gone, unsaid.
TEST_F(LearnedRoundTrip, CommentsAndUnknownElementsStayInPlaceAcrossSaves) {
    testsupport::LogCapture log;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        visitWithASave();
        const std::string text = testsupport::readFile(folder_ / kLearnedPath);
        for (const char* kept : {kStandComment, kSettingsComment, "<note stand=\"G0\">club aircraft only</note>"}) {
            EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
            EXPECT_EQ(text.find(kept), text.rfind(kept)) << kept << " once";
        }
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(kLearnedPath.c_str(), pugi::parse_default | pugi::parse_comments));
        const pugi::xml_node g0 = saved.child("parkpositions").find_child_by_attribute("parkpos", "id", "G0");
        ASSERT_TRUE(g0);
        EXPECT_EQ(g0.previous_sibling().type(), pugi::node_comment);
        EXPECT_STREQ(g0.previous_sibling().value(), " G0 added by hand ");
        EXPECT_STREQ(saved.child("parameters").first_child().value(), " range set for the club's fly-in ");
        EXPECT_EQ(saved.last_child().name(), std::string("notes"));
        EXPECT_EQ(saved.child("notes").previous_sibling().name(), std::string("parkpositions"));
        EXPECT_TRUE(g0.child("opt"));
        EXPECT_STREQ(g0.attribute("note").value(), "club stand");
    }
    EXPECT_EQ(log.text().find("added by hand not kept"), std::string::npos) << log.text();
}

// A comment inside a stand that the save no longer writes (a learned stand with nothing left
// to learn) has no place in the new file: the log and the status line say so before the save.
TEST_F(LearnedRoundTrip, WhatCannotBeKeptIsNamedBeforeTheFileIsWrittenOver) {
    std::string text = testsupport::readFile(folder_ / kLearnedPath);
    lf_insertBefore(text, "</parkpositions>", "<parkpos id=\"A3\" note=\"far\"><!-- A3 to be measured --></parkpos>");
    testsupport::writeFile(folder_ / kLearnedPath, text);
    testsupport::LogCapture log;
    visitWithASave();
    const std::string logged = log.text();
    const auto notKept = logged.find("\"" + kLearnedPath.string() +
                                     "\": 2 parts added by hand not kept (inside a stand or setting no longer saved): "
                                     "attribute note=\"far\" of <parkpos>, comment <!-- A3 to be measured -->");
    ASSERT_NE(notKept, std::string::npos) << logged;
    EXPECT_LT(notKept, logged.find("saved with 1 update")) << logged;
    EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath).find("A3 to be measured"), std::string::npos);
    EXPECT_NE(testsupport::readFile(folder_ / kLearnedPath).find(kStandComment), std::string::npos);
}

// Edited during the visit into a file that does not parse: written over, all of it was lost.
TEST_F(LearnedRoundTrip, AFileThatCannotBeReadAgainAtTheSaveIsNotWrittenOver) {
    ASSERT_EQ(load(), "");
    const std::string broken = testsupport::readFile(folder_ / kLearnedPath) + "<notes><note>unclosed";
    testsupport::writeFile(folder_ / kLearnedPath, broken);
    testsupport::LogCapture log;
    airports::g_parkAirportUpdateCount = 1;
    airports::gf_stopParkAirport();
    EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), broken);
    EXPECT_NE(log.text().find("learned data of EHAM not saved: \"" + kLearnedPath.string() +
                              "\" could not be read again and is kept as it is"),
              std::string::npos)
        << log.text();
}

TEST_F(ParkAirportLoading, LearnedFileGoesWhereTheLoaderReadsIt) {
    // A stock file whose publisher text is not exactly "stock" is still learned beside it.
    AirportParkingFile archive = lf_archive();
    archive.publisher = "Stock";
    ASSERT_TRUE(lf_writeArchive(archive));
    ASSERT_EQ(load(), "");
    g_stands[0].manual = true;
    airports::g_parkAirportSettingsChanged = true;
    airports::gf_saveLearnedApf();
    EXPECT_TRUE(fs::exists(folder_ / kLearnedPath));
    EXPECT_FALSE(fs::exists(folder_ / "airports/learned/thirdparty/Stock"));
    EXPECT_FALSE(airports::g_parkAirportSettingsChanged.load());
    EXPECT_EQ(airports::lf_learnedFolderOfPublisher("Stock"), fs::path("airports/learned/thirdparty/Stock"));
    EXPECT_EQ(airports::lf_learnedFolderOfPublisher(""), fs::path("airports/learned/thirdparty"));
    EXPECT_EQ(airports::lf_learnedFolderOfPublisher("simaddon"), fs::path("airports/learned/simaddon"));
}

TEST_F(ParkAirportLoading, HandmadeAirportKeepsEveryStandInFull) {
    writeLearned("<parameter name=\"handmade\" value=\"true\"/><parameter name=\"altitude\" value=\"-11\"/>",
                 "<parkpos id=\"H1\" latitude=\"52.100000\" longitude=\"4.100000\" heading=\"45.0\" radius=\"20.0\" "
                 "cargo=\"true\" ramp=\"false\"><opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>"
                 "<parkpos id=\"H2\" latitude=\"52.200000\" longitude=\"4.200000\" radius=\"20.0\" cargo=\"false\" ramp=\"true\"/>");
    ASSERT_EQ(load(), "");
    g_stands[1].radius_nm = 35.0 * airports::kNmPerMetre;  // grown by an aircraft that did not fit
    g_stands[1].radiusChanged = true;
    airports::g_parkAirportUpdateCount = 2;
    testsupport::LogCapture log;
    airports::gf_stopParkAirport();
    EXPECT_NE(log.text().find(" handmade \"" + kLearnedPath.string() + "\" saved with 2 updates"), std::string::npos)
        << log.text();

    ASSERT_EQ(load(), "");
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_DOUBLE_EQ(g_stands[1].latitude, 52.2);  // not moved to 0,0
    EXPECT_TRUE(g_stands[1].ramp);
    EXPECT_NEAR(g_stands[1].radius_nm, 35.0 * airports::kNmPerMetre, 1e-9);
    EXPECT_EQ(g_stands[0].options.size(), 1u);  // its own option kept
}

TEST_F(ParkAirportLoading, FailedSaveIsReportedAndNeverThrows) {
    ASSERT_EQ(load(), "");
    fs::remove_all(folder_ / "airports/learned");
    testsupport::writeFile(folder_ / "airports/learned", "a file where the folder should be");
    airports::g_parkAirportUpdateCount = 3;
    testsupport::LogCapture log;
    EXPECT_NO_THROW(airports::gf_stopParkAirport());
    EXPECT_NE(log.text().find("saving \"" + kLearnedPath.string() + "\" did not succeed"), std::string::npos) << log.text();
    EXPECT_FALSE(airports::g_parkAirportActive.load());
    EXPECT_EQ(airports::g_parkAirportUpdateCount.load(), 0);
}

}  // namespace

namespace {

// The demo's parking data: the archived Schiphol file, its learned twin and the park-airport
// list load cleanly, and the user's stand of the demo scenario is D7.
TEST(DemoParking, SchipholLoadsWithItsLearnedData) {
    const fs::path demo = fs::path(VURN_FIXTURES) / "../../demo/work";
    testsupport::ParameterSandbox parameters;
    testsupport::WorkingFolder folder;
    fs::copy(demo / "airports", folder / "airports", fs::copy_options::recursive);
    fs::copy(demo / "input", folder / "input", fs::copy_options::recursive);
    airports::detail::resetAirportLists();
    ASSERT_TRUE(airports::gf_readAirports());

    airports::ParkAirportServices services;
    services.userAircraftPosition = [] { return core::Position{52.30930, 4.76280}; };
    airports::gf_setParkAirportServices(std::move(services));
    EXPECT_TRUE(airports::gf_readParkAirports(false));
    ASSERT_EQ(airports::gf_firstParkAirportEntry()->code, "EHAM");
    EXPECT_EQ(airports::gf_firstParkAirportEntry()->stand, "D7");

    testsupport::LogCapture log;
    g_stands.clear();
    airports::g_parkAirportCode = "EHAM";
    QualityFactors quality;
    EXPECT_EQ(airports::gf_readApf(airports::gf_findApfPath("EHAM"), quality), "");
    EXPECT_GE(g_stands.size(), 38u);
    EXPECT_EQ(airports::gf_nearestStandName({52.30930, 4.76280}, true), "D7");
    const std::string text = log.text();
    EXPECT_EQ(text.find("not found?"), std::string::npos) << text;
    EXPECT_EQ(text.find("===>"), std::string::npos) << text;
    EXPECT_NE(text.find("Read from learned airport file"), std::string::npos) << text;
    bool helipad = false, cargo = false, ramp = false, manual = false, changed = false;
    for (const Stand& s : g_stands) {
        helipad |= s.heli;
        cargo |= s.cargo;
        ramp |= s.ramp;
        manual |= s.manual;
        changed |= s.radiusChanged;
    }
    EXPECT_TRUE(helipad && cargo && ramp && manual && changed);
    // Neighbouring stands of a row do not overlap: they are a radius sum plus 5 m apart.
    for (const Stand& s : g_stands) EXPECT_TRUE(s.adjacentStands.empty()) << s.id;

    g_stands.clear();
    airports::g_parkAirportCode.clear();
    airports::g_parkAirportActive = false;
    airports::gf_clearParkAirports();
    airports::gf_setParkAirportServices({});
    airports::detail::resetAirportLists();
}

}  // namespace
