/*
 * Checks how a park airport is loaded from its archived file, how learned data is merged over it
 * and how it is saved again. The fixture tests prepare files, call load() and compare stands,
 * globals, parameters and log text. The save tests then raise the update count or the settings
 * flag, end the visit with gf_stopParkAirport or call gf_saveLearnedApf, and look at the file left
 * behind. All this state is global, so the order of preparing, loading and saving matters. The
 * last test uses a copy of the demo data without the fixture and resets the globals itself.
 */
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

#include "park_airport_fixture.h"

namespace {

using namespace parktest;

TEST_F(ParkAirportLoading, LoadsNumbersAndLinksTheStands) {
    // With -1 no custom percentage applies. The 70 differs from the default of 30, so the check
    // further down shows that loading really replaced the value.
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    core::parking_percentage.setValue(70);
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    ASSERT_EQ(g_stands.size(), 5u);
    // Numbers start at 1, and adjacentStands holds these numbers, not indices: the 3 in A2's list
    // is A3, which sits at index 2.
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
    // The archived file carries no quality factors here, and both then read as -1.
    EXPECT_EQ(quality_, (QualityFactors{-1, -1}));
    EXPECT_EQ(core::g_mainWindow.standCount.load(), 5);
    EXPECT_EQ(core::g_mainWindow.parkingTextB.get(), "stock");
    // Without a learned file the parking percentage is the default.
    EXPECT_EQ(core::parking_percentage.value(), 30);
    const std::string text = log.text();
    EXPECT_NE(text.find("Airport file read from \"" + kArchivePath.string() + "\" for Amsterdam Schiphol"), std::string::npos)
        << text;
    EXPECT_NE(text.find("altitude                : -11 ft"), std::string::npos) << text;

    // Zero is a valid custom percentage, unlike -1, and wins over the default of 30.
    core::CUSTOM_PARKING_PERCENTAGE.setValue(0);
    EXPECT_EQ(load(), "");
    EXPECT_EQ(core::parking_percentage.value(), 0);
}

// Runs broken archived files through the same fixture one after another. Each load must return its
// message and leave the park airport inactive, so that a bad file is reported as text and the next
// one can still be tried.
TEST_F(ParkAirportLoading, FailuresEndOnlyThisParkAirport) {
    struct Case {
        const char* name;
        bool withCode;
        std::string content;
        // Only the beginning of the expected message, since the one for broken XML goes on with
        // text after the colon.
        std::string result;
    };
    // A file without this header is refused, so the cases that aim at a later check have to start
    // with it.
    const std::string meta = "<meta><info name=\"author\" value=\"Vurn\"/><info name=\"version\" value=\"9.0.1\"/>"
                             "<info name=\"date\" value=\"Mar  6, 2024\"/></meta>";
    // Each file lacks one thing only: the case without altitude has its header, and the case
    // without header has its altitude, so the message names the check that was meant.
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
        // Without a code nothing is written, and the good archived file from SetUp stays in place:
        // the missing code alone causes that failure.
        if (c.withCode) testsupport::writeFile(folder_ / kArchivePath, c.content);
        // Cut to the length of the expected text. A shorter result is compared whole and fails.
        EXPECT_EQ(load().substr(0, c.result.size()), c.result);
        EXPECT_FALSE(airports::g_parkAirportActive.load());
    }
    // A file without stands still activates the park airport.
    airports::g_parkAirportCode = "EHAM";
    testsupport::writeFile(folder_ / kArchivePath, meta + "<parameters><parameter name=\"altitude\" value=\"3\"/></parameters>");
    // A message does not always mean failure: here the text is not empty and yet the airport
    // becomes active, so a caller has to look at g_parkAirportActive as well.
    EXPECT_EQ(load(), "no stands found");
    EXPECT_TRUE(airports::g_parkAirportActive.load());
}

// Loads twice with different learned parameters. The first file covers absent values, older names
// and the ways to write a boolean, the second the limits and which of two competing values wins.
TEST_F(ParkAirportLoading, LearnedSettingsComeBack) {
    // Set away from its default beforehand, so that the return to the default can be seen.
    core::MAX_LIVE.setValue(120);
    core::CUSTOM_PARKING_PERCENTAGE.setValue(-1);
    // Has to be set before the load: with AUTO_RANGE off, this 25 is what reaches setQueryRange,
    // not the 500 of the file.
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
    // Booleans are read from several spellings: "yes" counts as true here, and the "0" of
    // PARK_SOFT as false.
    EXPECT_TRUE(core::WEEK.value());
    EXPECT_FALSE(core::PARK_SOFT.value());
    // The stored 160 is brought down to the upper limit of 100.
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
    // With AUTO_RANGE on, the stored 60 becomes the saved range, and the count of 1 below stems
    // from this second load alone, as the first left it at 0.
    EXPECT_EQ(airports::g_savedLateralRange.load(), 60);
    EXPECT_EQ(computed_, 1);
    // The 99 of MAX_FIT is clamped to 47; had the older name won, this would be 3.
    EXPECT_EQ(core::MAX_FIT.value(), 47);
    EXPECT_EQ(core::parking_percentage.value(), 0);
    // The stored 2 lies below the allowed range and is raised to its minimum.
    EXPECT_EQ(core::MAX_LIVE.value(), core::MAX_LIVE.minValue);
}

// Merges one stand known to the parking file and one manual stand. M1 lies at latitude -0.0005 and
// longitude 0.01 and is taken, while M2 of the next test, at +0.0005 and the same longitude, is
// skipped: the box that stands for a missing position reaches less far south of the equator than
// north of it.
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
    // The archived radius was 50 m. The change flag makes the learned value count even when the
    // attribute is missing, and a missing number reads as 0.
    EXPECT_EQ(a2->radius_nm, 0.0);
    EXPECT_TRUE(a2->radiusChanged && a2->cargoChanged && a2->cargo);
    // The archived option (day 1, slot 10) takes the learned slot 9 of the same use, and is
    // learned from now on; 11 is new, once; the soft one is another use.
    ASSERT_EQ(a2->options.size(), 3u);
    // The learned entry names slots 9 and 10 and so shares slot 10 with the archived option. The
    // result is one option with both slots, not two.
    EXPECT_TRUE(a2->options[0].hours.test(9) && a2->options[0].hours.test(10) && a2->options[0].open);
    EXPECT_TRUE(a2->options[1].hours.test(11) && a2->options[1].open);
    EXPECT_EQ(a2->options[1].number, 2u);
    EXPECT_TRUE(a2->options[2].soft);
    EXPECT_EQ(a2->options[2].number, 3u);

    ASSERT_EQ(g_stands.size(), 6u);
    const Stand* m1 = stand("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_TRUE(m1->manual && m1->ramp);
    // Manual stands are added behind the five of the parking file and carry on its numbering.
    EXPECT_EQ(m1->number, 6u);
    EXPECT_EQ(m1->options.size(), 2u);  // a manual stand takes every option
    // The file holds degrees, the stand radians: 90.0 becomes pi/2.
    EXPECT_DOUBLE_EQ(m1->heading, 1.5707963267948966);
}

// A parkpos the merge skips makes the learned file one that is not read whole: merged without
// it, the file would be saved at the end of the visit without it (the second M1 and its
// option, Z99 and its option, gone). The airport runs without learned data and the file
// comes through the visit byte for byte.
TEST_F(ParkAirportLoading, ALearnedFileWithAParkposTheMergeSkipsComesThroughAVisitWhole) {
    // Valid on its own, with a position and a radius, so in the cases that use it the other
    // parkpos is what spoils the file.
    const std::string m1 = "<parkpos id=\"M1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\" manual=\"true\">"
                           "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>";
    // Comes first in every case and could be merged without trouble. If A2 still has one option
    // after the load, the merge was given up as a whole and not just from the bad stand on.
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
        // The 80 shows that the parameters are dropped together with the stands: the percentage
        // must end at the default of 30.
        writeLearned("<parameter name=\"parking_percentage\" value=\"80\"/>", c.parkpositions);
        const std::string before = testsupport::readFile(folder_ / kLearnedPath);
        testsupport::LogCapture log;
        // The load itself succeeds with an empty message, as the parking file is intact; the
        // trouble shows only in the log and in the flag.
        EXPECT_EQ(load(), "");
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_TRUE(airports::g_parkAirportLearnedUnreadable);
        ASSERT_EQ(g_stands.size(), 5u);  // the parking file's stands, untouched
        EXPECT_EQ(stand("A2")->options.size(), 1u);  // its archived option only
        EXPECT_EQ(core::parking_percentage.value(), 30);

        g_stands[0].options.push_back(lf_option("PH-XXD", "KLM", 4, {20}));
        // Gives the stop a reason to save. Without a pending change, an unchanged file would not
        // show that the save was held back.
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
        // The comparison is on the raw text, so even a rewrite with the same content in another
        // layout would fail. The next case can load straight away, because the stop keeps
        // g_parkAirportCode.
        EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), before);
    }
}

TEST_F(ParkAirportLoading, HandmadeFileReplacesTheStands) {
    // The presence of the parameter is enough: its value is "false" and the file still counts as
    // handmade. The file also has no altitude, which the archived file may not lack.
    writeLearned("<parameter name=\"handmade\" value=\"false\"/>",
                 "<parkpos id=\"H1\" latitude=\"52.1\" longitude=\"4.1\" radius=\"20.0\" cargo=\"true\" ramp=\"false\">"
                 "<opt reg=\"G-A\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"1\"/></parkpos>"
                 "<parkpos id=\"H2\" latitude=\"52.2\" longitude=\"4.2\" radius=\"20.0\"/>");
    testsupport::LogCapture log;
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(airports::g_parkAirportHandmade);
    // The two stands take the place of the archived five and are not added to them.
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_EQ(g_stands[0].id, "H1");
    // Options of a handmade file are not marked open, unlike those merged from an ordinary learned
    // file: the handmade file stands in for the parking file, so its options are the base and not
    // something learned on top.
    EXPECT_FALSE(g_stands[0].options[0].open);
    EXPECT_TRUE(core::g_mainWindow.helipadFlag.load());  // drawn "(h)"
    EXPECT_NE(log.text().find("A handmade airport file overruled the archived file!"), std::string::npos);
    EXPECT_NE(log.text().find("Airport file read from \"" + kLearnedPath.string()), std::string::npos) << log.text();
}

// Broken XML, unlike a file that parses but is not accepted, also leaves a copy under the name
// EHAM.0.xml. The original stays where it was, as the last check shows.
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
    // Writes stands H1 to H10, with H5 twice and no H6. The doubled id keeps its own latitude 52.6
    // and registration G-A6, so it is a different stand under a used name. Latitude 52.10 of the
    // tenth equals 52.1 of the first, which does no harm: ids must be unique, positions need not
    // be.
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
        // writeLearned always adds the meta header, so the file that must lack it is written as
        // plain text.
        if (c.withMeta)
            writeLearned(c.parameters, c.parkpositions);
        else
            testsupport::writeFile(folder_ / kLearnedPath, "<parameters>" + c.parameters + "</parameters><parkpositions>" +
                                                               c.parkpositions + "</parkpositions>");
        const std::string before = testsupport::readFile(folder_ / kLearnedPath);
        // Clears the message of the previous case, which has the same wording and would otherwise
        // satisfy the check below.
        core::g_mainWindow.clearStatusLine();
        testsupport::LogCapture log;
        EXPECT_EQ(load(), "");
        EXPECT_FALSE(airports::g_parkAirportHandmade);
        EXPECT_TRUE(airports::g_parkAirportLearnedUnreadable);
        ASSERT_EQ(g_stands.size(), 5u);  // the parking file's stands, untouched
        // The second case holds an option for A1 that would be merged if the file were accepted.
        EXPECT_EQ(stand("A1")->options.size(), 0u);
        EXPECT_EQ(core::parking_percentage.value(), 30);  // as without a learned file
        const std::string shown = "\"" + kLearnedPath.string() + "\" could not be read whole: EHAM runs without learned data";
        EXPECT_NE(core::g_mainWindow.statusText().find(shown), std::string::npos) << core::g_mainWindow.statusText();

        // A learned option and a raised count make a save due at the stop, so both the unchanged
        // file and the log line show that it was refused.
        g_stands[0].options.push_back(lf_option("PH-XXC", "KLM", 4, {20}));
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
        EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), before);
        EXPECT_NE(log.text().find("learned data of EHAM not saved: \"" + kLearnedPath.string() +
                                  "\" could not be read whole and is kept as it is"),
                  std::string::npos)
            << log.text();
        // The stop also resets the flag, so one bad file does not block saving on later visits.
        EXPECT_FALSE(airports::g_parkAirportLearnedUnreadable);
    }

    // Mended by hand: all ten stands come back.
    std::string mended = tenStands;
    // The latitude is part of the search because id="H5" occurs twice, and only the entry at 52.6
    // is to be renamed. The 7 is the length of id="H5", so the latitude stays in the text.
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
    // Adds the two factors to the archived file, the real one first in QualityFactors and the soft
    // one second. They must then come through a merge that puts a new option on A1.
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
    // The archived file still says 60 and 10, but the handmade list replaces its stands and its
    // factors. The expected value is worked out from g_stands as just loaded, so this has to
    // follow the load directly.
    EXPECT_EQ(quality_, airports::gf_standStatistics());
}

TEST_F(ParkAirportLoading, FakeOptionsFillTheStandsButAreNeverSaved) {
    airports::g_parkAirportCode = "LFPG";
    // The airport goes by another code here, so both files are renamed to match. writeLearned
    // knows only the EHAM path, hence write first and rename after; load() is bound to the EHAM
    // archive too, so the reader is called directly.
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
        // The fake option is looked for at the end, because A2 already has its archived option in
        // front of it.
        const StandOption& fake = s.options.back();
        EXPECT_EQ(fake.airline, "ZZZ");
        EXPECT_EQ(fake.type, "B738");
        EXPECT_TRUE(fake.fake && fake.soft && !fake.open);
        ++counter;
        if (s.id == "A3") {
            EXPECT_EQ(fake.callsign, "FAKE3");
        }
    }
    // A1, A2 and A3. Without this count the test would also pass if the loop had checked no stand
    // at all.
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
    // Stands keep the radius in nautical miles, so the 70 m are converted first.
    g_stands[2].radius_nm = 70.0 * airports::kNmPerMetre;
    g_stands[2].radiusChanged = true;
    airports::g_parkAirportUpdateCount = 1;
    // Removes the folder SetUp made, so the save has to create the whole path again.
    fs::remove_all(folder_ / "airports/learned");  // folders are made as needed

    testsupport::LogCapture log;
    airports::gf_stopParkAirport();
    EXPECT_FALSE(airports::g_parkAirportActive.load());
    EXPECT_EQ(airports::g_parkAirportUpdateCount.load(), 0);
    // The stop leaves the stands in the list but takes out options that came from the parking
    // file. Otherwise they would be written as learned and doubled on the next visit.
    EXPECT_TRUE(stand("A2")->options.empty());  // the parking file's own options left the stands
    EXPECT_NE(log.text().find("\"" + kLearnedPath.string() + "\" saved with 1 update "), std::string::npos) << log.text();

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(kLearnedPath.c_str()));
    std::vector<std::string> ids;
    for (const pugi::xml_node p : document.child("parkpositions").children("parkpos")) ids.emplace_back(p.attribute("id").value());
    // Only stands with something learned are written: A1 for its option, A3 for its radius. A2, C1
    // and R1 are absent because the parking file already holds all there is to know about them.
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A3"}));

    // The next visit finds what was learned.
    EXPECT_EQ(load(), "");
    ASSERT_EQ(stand("A1")->options.size(), 1u);
    EXPECT_EQ(stand("A1")->options[0].registration, "PH-XXB");
    EXPECT_TRUE(stand("A1")->options[0].open);
    // The radius has been through text and a conversion of units, so it is compared with a
    // tolerance.
    EXPECT_NEAR(stand("A3")->radius_nm, 70.0 * airports::kNmPerMetre, 1e-9);
    EXPECT_EQ(stand("A2")->options.size(), 1u);  // the archived option again, from the parking file
}

TEST_F(ParkAirportLoading, LearnedFileGoesWhereTheLoaderReadsIt) {
    // A stock file whose publisher text is not exactly "stock" is still learned beside it.
    AirportParkingFile archive = lf_archive();
    // Differs from the folder name "stock" only in its capital letter. The loader goes by the
    // folder, and the save must choose the same place, or the next visit would not find the data.
    archive.publisher = "Stock";
    ASSERT_TRUE(lf_writeArchive(archive));
    ASSERT_EQ(load(), "");
    g_stands[0].manual = true;
    // The settings flag alone causes a save, with no update counted, and a completed save clears
    // it.
    airports::g_parkAirportSettingsChanged = true;
    airports::gf_saveLearnedApf();
    EXPECT_TRUE(fs::exists(folder_ / kLearnedPath));
    EXPECT_FALSE(fs::exists(folder_ / "airports/learned/thirdparty/Stock"));
    EXPECT_FALSE(airports::g_parkAirportSettingsChanged.load());
    // Taken by itself the text "Stock" leads to the thirdparty folder, which is where the file
    // must not have gone. An empty publisher gives thirdparty without a subfolder.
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
    // Index 1 is H2, which has no options, so the radius is the only thing that changes on it.
    g_stands[1].radius_nm = 35.0 * airports::kNmPerMetre;  // grown by an aircraft that did not fit
    g_stands[1].radiusChanged = true;
    airports::g_parkAirportUpdateCount = 2;
    testsupport::LogCapture log;
    airports::gf_stopParkAirport();
    EXPECT_NE(log.text().find(" handmade \"" + kLearnedPath.string() + "\" saved with 2 updates"), std::string::npos)
        << log.text();

    ASSERT_EQ(load(), "");
    // Two stands and not the archived five: the saved file still carries the handmade parameter.
    ASSERT_EQ(g_stands.size(), 2u);
    EXPECT_DOUBLE_EQ(g_stands[1].latitude, 52.2);  // not moved to 0,0
    EXPECT_TRUE(g_stands[1].ramp);
    EXPECT_NEAR(g_stands[1].radius_nm, 35.0 * airports::kNmPerMetre, 1e-9);
    // This option is not open, and an ordinary save would leave such an option out as belonging to
    // the parking file. A handmade file is the only place it is kept, so it has to be written.
    EXPECT_EQ(g_stands[0].options.size(), 1u);  // its own option kept
}

TEST_F(ParkAirportLoading, FailedSaveIsReportedAndNeverThrows) {
    ASSERT_EQ(load(), "");
    fs::remove_all(folder_ / "airports/learned");
    // A plain file now has the name of the folder, so the folder cannot be made and the save must
    // fail. The real folder has to be removed first.
    testsupport::writeFile(folder_ / "airports/learned", "a file where the folder should be");
    airports::g_parkAirportUpdateCount = 3;
    testsupport::LogCapture log;
    EXPECT_NO_THROW(airports::gf_stopParkAirport());
    EXPECT_NE(log.text().find("saving \"" + kLearnedPath.string() + "\" did not succeed"), std::string::npos) << log.text();
    EXPECT_FALSE(airports::g_parkAirportActive.load());
    // The visit ends in full even when the save fails: the airport is inactive and the three
    // updates are no longer counted.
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
    // Works on a copy in the temporary folder, so nothing the test writes can reach the demo
    // itself.
    fs::copy(demo / "airports", folder / "airports", fs::copy_options::recursive);
    fs::copy(demo / "input", folder / "input", fs::copy_options::recursive);
    // Drops lists an earlier test may have filled, so the airports come from the copied files.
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
    // The same position as the service reports above, now looked up among the loaded stands: both
    // ways must lead to D7.
    EXPECT_EQ(airports::gf_nearestStandName({52.30930, 4.76280}, true), "D7");
    const std::string text = log.text();
    // A learned stand missing from the parking file is logged with these words, so their absence
    // shows that the two demo files fit together.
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
    // Each flag was gathered over all stands, so this asks for at least one stand of each kind,
    // not for one stand that has them all.
    EXPECT_TRUE(helipad && cargo && ramp && manual && changed);
    // Neighbouring stands of a row do not overlap: they are a radius sum plus 5 m apart.
    for (const Stand& s : g_stands) EXPECT_TRUE(s.adjacentStands.empty()) << s.id;

    // There is no TearDown here, so the globals, the services and the lists are put back by hand
    // for the tests that follow.
    g_stands.clear();
    airports::g_parkAirportCode.clear();
    airports::g_parkAirportActive = false;
    airports::gf_clearParkAirports();
    airports::gf_setParkAirportServices({});
    airports::detail::resetAirportLists();
}

}  // namespace
