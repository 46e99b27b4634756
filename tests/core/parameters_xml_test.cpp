/*
 * Exercises how parameters travel between the global catalogue objects and parameters.xml.
 * Start-up reads the file through a registry, clamps numbers, appends keys that are absent and
 * logs the values, while save changes a single entry later on. The sandbox gives each fixture test
 * its own file, and since the parameters are shared by the whole process, tests set or reset them
 * before they read. Other cases cover unreadable files, saves from several threads and the values
 * derived after loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "core/parameters_xml.h"
#include "platform/os/barrier.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/text.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

std::string fileWith(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<parameters>\n" + entries + "</parameters>\n";
}

// Key and value go in as they are, without XML escaping, so callers must not pass quotes,
// ampersands or angle brackets.
std::string entry(const std::string& key, const std::string& value) {
    return "<parameter name=\"" + key + "\" value=\"" + value + "\" />\n";
}

// The key/value pairs of parameters.xml in file order.
std::vector<std::pair<std::string, std::string>> entriesOf(const std::filesystem::path& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_node n : doc.child("parameters").children("parameter"))
        out.emplace_back(n.attribute("name").value(), n.attribute("value").value());
    return out;
}

// Gives the first match, and a marker that differs from an empty value, so a test can tell an
// absent entry from an empty one.
std::string valueIn(const std::filesystem::path& file, const std::string& key) {
    for (auto& [k, v] : entriesOf(file))
        if (k == key) return v;
    return "<missing>";
}

using testsupport::contains;

class ParametersXml : public ::testing::Test {
protected:
    // Declared before the sandbox, so the capture is already running when the sandbox is set up
    // and is still there when it is torn down.
    testsupport::LogCapture log;
    testsupport::ParameterSandbox sandbox;
};

// With no file present, start-up has to put back the defaults, even over a value already in
// memory, and write them out.
TEST_F(ParametersXml, FirstRunWritesEveryRegisteredKeyButTheFoldersInListOrder) {
    core::MAX_LIVE.setValue(77);  // a value left from an earlier run in this process
    core::gf_readParameters(core::gf_makeParameterRegistry());

    const auto entries = entriesOf(sandbox.file());
    // The registry holds 68 keys. The 20 folder keys among them are left out while they are empty,
    // which leaves 48.
    ASSERT_EQ(entries.size(), 48u);
    EXPECT_EQ(entries.front(), std::make_pair(std::string("SIM_TIME"), std::string("false")));
    // Index 26 is the first entry after the 26 check boxes, so this checks that the lists follow
    // one another.
    EXPECT_EQ(entries[26], std::make_pair(std::string("CUSTOM_PARKING_PERCENTAGE"), std::string("-1")));
    EXPECT_EQ(entries.back(), std::make_pair(std::string("MSFS_2024_INSTALL_PATH"), std::string("")));
    EXPECT_EQ(valueIn(sandbox.file(), "PROGRAM_VERSION"), "");
    EXPECT_EQ(valueIn(sandbox.file(), "MAX_LIVE"), "300");
    EXPECT_EQ(valueIn(sandbox.file(), "lfolder0"), "<missing>");
    EXPECT_EQ(core::MAX_LIVE.value(), 300);
    const std::string text = log.text();
    EXPECT_TRUE(contains(text, sandbox.file().string() + " not found, default values taken:\n"));
    EXPECT_TRUE(contains(text, "\nMAX_LIVE=300\n"));
    EXPECT_TRUE(contains(text, "\nMSFS_2020=true\n"));
    EXPECT_TRUE(contains(text, std::string(34, '*') + " parameters " + std::string(34, '*') + "\n"));
}

struct NumberCase {
    const char* text;
    core::IntParameter* parameter;
    int expected;
};

// Leading blanks are skipped, 0x means hexadecimal, and reading stops at the first character that
// does not fit, so " 55km" gives 55. Text without a number gives 0, which the range of
// MATCHING_DEPTH raises to 1. Numbers too large for an int end at the limit of the type and are
// then clamped, here to 100 or 2.
TEST_F(ParametersXml, IntegersAreReadByTheXmlRuleAndClamped) {
    const NumberCase cases[] = {
        {"9", &core::MATCHING_DEPTH, 4},          {"abc", &core::MATCHING_DEPTH, 1},
        {" -5", &core::MATCHING_DEPTH, 1},        {"3", &core::MATCHING_DEPTH, 3},
        {"0x10", &core::LATERAL_RANGE, 16},       {"99999999999", &core::LATERAL_RANGE, 100},
        {"-99999999999", &core::LATERAL_RANGE, 2}, {" 55km", &core::LATERAL_RANGE, 55},
        {"-1", &core::CUSTOM_PARKING_PERCENTAGE, -1},
    };
    for (const NumberCase& c : cases) {
        writeFile(sandbox.file(), fileWith(entry(c.parameter->name, c.text)));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(sandbox.file().c_str()));
        EXPECT_TRUE(c.parameter->read(doc, true));
        EXPECT_EQ(c.parameter->value(), c.expected) << c.parameter->name << " from \"" << c.text << "\"";
    }
    EXPECT_TRUE(contains(log.text(), "\nLATERAL_RANGE=100\n"));  // the clamped value is what is logged
}

// Only the first character decides, and leading blanks are not skipped, unlike with integers: "
// true" is false.
TEST_F(ParametersXml, BoolsAreTrueOnlyForTextsBeginningWithOneTOrY) {
    const std::pair<const char*, bool> cases[] = {{"yes", true},  {"True", true}, {"1", true}, {"t", true},
                                                  {"no", false},  {"", false},    {"0", false}, {" true", false}};
    for (const auto& [text, expected] : cases) {
        // Starting from the opposite value proves that the read really sets it, also when the
        // expected result is false.
        core::LOG.setValue(!expected);
        writeFile(sandbox.file(), fileWith(entry("LOG", text)));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(sandbox.file().c_str()));
        EXPECT_TRUE(core::LOG.read(doc));
        EXPECT_EQ(core::LOG.value(), expected) << "\"" << text << "\"";
    }
}

TEST_F(ParametersXml, StartUpLoadKeepsTheFileAndAppendsWhatIsMissing) {
    // One file with many special cases: a number out of range, a duplicate key, an entry without a
    // value, an empty folder key, and two keys that are not read from the file.
    writeFile(sandbox.file(), fileWith(entry("MAX_LIVE", "500") + entry("LOG", "false") + entry("MAX_LIVE", "50") +
                                       "<parameter name=\"SIM_TIME\" />\n" + entry("lfolder3", "") +
                                       entry("afolder1", "D:/airports") + entry("parking_percentage", "77") +
                                       entry("CALLSIGN_2_OBJECTID", "ABC123") + entry("BLOCK_CALLSIGN", "DLH4")));
    // Set to true so that the false expected below must come from the entry without a value, not
    // from the value before.
    core::SIM_TIME.setValue(true);
    core::gf_readParameters(core::gf_makeParameterRegistry());

    EXPECT_EQ(core::MAX_LIVE.value(), 300);  // first entry wins, clamped
    EXPECT_FALSE(core::LOG.value());
    EXPECT_FALSE(core::SIM_TIME.value());  // found without a value attribute
    EXPECT_EQ(core::afolder[1].value(), "D:/airports");
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "DLH4");
    EXPECT_EQ(core::parking_percentage.value(), 30);  // never read from the file
    EXPECT_EQ(core::CALLSIGN_2_OBJECTID.value(), "");
    const auto entries = entriesOf(sandbox.file());
    EXPECT_EQ(entries[0], std::make_pair(std::string("MAX_LIVE"), std::string("500")));  // the file keeps its text
    // An empty folder entry is dropped from the file and gets no value line in the log, only the
    // line about its removal.
    EXPECT_EQ(valueIn(sandbox.file(), "lfolder3"), "<missing>");
    EXPECT_EQ(valueIn(sandbox.file(), "MATCHING_DEPTH"), "4");  // appended
    EXPECT_EQ(valueIn(sandbox.file(), "lfolder0"), "<missing>");  // folder keys are never appended
    const std::string text = log.text();
    EXPECT_TRUE(contains(text, "from \"" + sandbox.file().string() + "\"\n"));
    EXPECT_TRUE(contains(text, "\nParameter lfolder3 removed\n"));
    EXPECT_TRUE(contains(text, "\nafolder1=D:/airports\n"));
    EXPECT_FALSE(contains(text, "lfolder3="));
    EXPECT_TRUE(contains(text, "\"" + sandbox.file().string() + "\" saved\n"));
}

// The file is well-formed XML, so it is not treated as unreadable. Start-up leaves it alone, and
// only a later save adds the parameters element.
TEST_F(ParametersXml, FileWithoutParametersElementTakesDefaultsAndStaysAsItIs) {
    writeFile(sandbox.file(), "<?xml version=\"1.0\"?>\n<settings><parameter name=\"MAX_LIVE\" value=\"20\"/></settings>\n");
    core::gf_readParameters(core::gf_makeParameterRegistry());
    EXPECT_EQ(core::MAX_LIVE.value(), 300);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(sandbox.file().c_str()));
    EXPECT_FALSE(doc.child("parameters"));

    core::MAX_LIVE.setValue(99);
    core::MAX_LIVE.save();
    ASSERT_TRUE(doc.load_file(sandbox.file().c_str()));
    // The foreign element survives the save, and the new one holds just the saved key, not the
    // whole catalogue.
    EXPECT_TRUE(doc.child("settings"));
    EXPECT_EQ(entriesOf(sandbox.file()), (std::vector<std::pair<std::string, std::string>>{{"MAX_LIVE", "99"}}));
}

TEST_F(ParametersXml, SavedValuesComeBackAtTheNextStart) {
    core::gf_readParameters(core::gf_makeParameterRegistry());
    core::MSFS_2020.setValue(false);
    core::MSFS_2020.save();
    core::AIRPORT_HEIGHT.setValue(12000);
    core::AIRPORT_HEIGHT.save();
    // The bytes beyond ASCII are UTF-8 and have to come back unchanged from the file.
    core::MSFS_2024_INSTALL_PATH.setValue("C:/Users/Pilot/Packages \xC3\xA9t\xC3\xA9");
    core::MSFS_2024_INSTALL_PATH.save();
    core::lfolder[2].setValue("D:/liveries");
    core::lfolder[2].save();

    // Wipes the values in memory, so what is compared below can only have come from the file.
    testsupport::resetAllParametersToDefaults();
    core::gf_readParameters(core::gf_makeParameterRegistry());
    EXPECT_FALSE(core::MSFS_2020.value());
    EXPECT_EQ(core::AIRPORT_HEIGHT.value(), 12000);
    EXPECT_EQ(core::MSFS_2024_INSTALL_PATH.value(), "C:/Users/Pilot/Packages \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(core::lfolder[2].value(), "D:/liveries");
    const std::string text = log.text();
    EXPECT_TRUE(contains(text, "\nMSFS_2020=false\n"));
    EXPECT_TRUE(contains(text, "\nAIRPORT_HEIGHT=12000\n"));
    // No temporary file may stay behind next to the settings after the saves.
    EXPECT_FALSE(std::filesystem::exists(sandbox.folder() / "parameters.xml.tmp"));
}

// The entry exists but lacks the attribute, so save has to create the attribute and not just
// overwrite it.
TEST_F(ParametersXml, SaveGivesAnEntryWithoutValueItsValue) {
    writeFile(sandbox.file(), fileWith("<parameter name=\"DBASE_VERSION\" />\n"));
    core::DBASE_VERSION.setValue("2.1.0");
    core::DBASE_VERSION.save();
    EXPECT_EQ(valueIn(sandbox.file(), "DBASE_VERSION"), "2.1.0");
}

TEST_F(ParametersXml, UnreadableFileIsKeptAsideAndNoSettingIsLost) {
    // A complete document followed by a cut-off tag. The parser rejects the whole file although
    // the entry in it looks intact.
    const std::string broken = fileWith(entry("MAX_LIVE", "120")) + "<parameter name=";
    writeFile(sandbox.file(), broken);
    // These two are changed in memory only. Saving LOG must still write them, because the old file
    // cannot supply the other entries.
    core::AIRPORT_RANGE.setValue(25);
    core::BLOCK_CALLSIGN.setValue("BAW12");
    core::LOG.setValue(false);
    core::LOG.save();

    EXPECT_EQ(readFile(sandbox.folder() / "parameters0.xml"), broken);
    EXPECT_EQ(valueIn(sandbox.file(), "LOG"), "false");
    EXPECT_EQ(valueIn(sandbox.file(), "AIRPORT_RANGE"), "25");
    EXPECT_EQ(valueIn(sandbox.file(), "BLOCK_CALLSIGN"), "BAW12");
    // The new file is written from the complete catalogue, not just from the key that was saved.
    EXPECT_EQ(entriesOf(sandbox.file()).size(), 48u);
    EXPECT_TRUE(contains(log.text(), "===> The settings file \"" + sandbox.file().string() + "\" could not be read"));
}

TEST_F(ParametersXml, UnreadableFileAtStartUpIsKeptAsideBeforeDefaultsAreWritten) {
    writeFile(sandbox.file(), "not xml at all <");
    core::gf_readParameters(core::gf_makeParameterRegistry());
    EXPECT_EQ(readFile(sandbox.folder() / "parameters0.xml"), "not xml at all <");
    EXPECT_EQ(entriesOf(sandbox.file()).size(), 48u);
    // Said once, in the log and in the window, and never contradicted by a "not found".
    const std::string said = "The settings file \"" + sandbox.file().string() + "\" could not be read";
    const std::string text = log.text();
    ASSERT_TRUE(contains(text, said)) << text;
    // The first and the last occurrence are at the same place, so the message appears exactly
    // once.
    EXPECT_EQ(text.find(said), text.rfind(said));
    EXPECT_TRUE(contains(text, "kept as \"" + (sandbox.folder() / "parameters0.xml").string() + "\", default values taken"));
    EXPECT_FALSE(contains(text, "not found"));
    EXPECT_TRUE(contains(core::g_mainWindow.statusText(), said));
    // A warning: the routine lines of the start-up that follow do not replace it.
    core::g_mainWindow.setStatusLine("Reading the aircraft database ...", true);
    EXPECT_TRUE(contains(core::g_mainWindow.statusText(), said)) << core::g_mainWindow.statusText();
    // The window object is global, so the warning is taken back here to keep it out of later
    // tests.
    core::g_mainWindow.showWarning({}, false);
}

// Each thread changes its own key, but all of them share one file. If two saves overlapped, one
// could write back an old copy and undo the entry of the other.
TEST_F(ParametersXml, ConcurrentSavesLoseNothing) {
    core::gf_readParameters(core::gf_makeParameterRegistry());
    std::vector<core::IntParameter*> mine = {&core::MATCHING_DEPTH, &core::LATERAL_RANGE, &core::MAX_LIVE,
                                             &core::AIRPORT_RANGE,  &core::AIRPORT_HEIGHT, &core::TIME_SHIFT_DAYS,
                                             &core::TIME_SHIFT_HOURS, &core::TIME_SHIFT_MINS};
    constexpr int kRounds = 40;
    // Eight number threads and the text thread make nine parties. The barrier lets them start
    // together, which makes overlapping saves likely.
    platform::Barrier start(static_cast<std::ptrdiff_t>(mine.size() + 1));
    {
        std::vector<std::jthread> threads;
        for (core::IntParameter* p : mine) {
            threads.emplace_back([p, &start] {
                start.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i) {
                    // Clamping keeps narrow ranges valid: MATCHING_DEPTH starts at 1 and stays at
                    // 4 once i reaches 3.
                    p->setValue(p->clamp(p->minValue + i));
                    p->save();
                }
            });
        }
        threads.emplace_back([&start] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                core::ARCHIVE_VERSION.setValue("1.0." + std::to_string(i));
                core::ARCHIVE_VERSION.save();
            }
        });
    }
    // The jthreads were joined at the end of the block above, so every save is finished before the
    // file is read.
    for (core::IntParameter* p : mine)
        EXPECT_EQ(valueIn(sandbox.file(), p->name), std::to_string(p->clamp(p->minValue + kRounds - 1))) << p->name;
    EXPECT_EQ(valueIn(sandbox.file(), "ARCHIVE_VERSION"), "1.0." + std::to_string(kRounds - 1));
    // Still the number of entries from start-up: the saves replaced entries and neither added nor
    // dropped one.
    EXPECT_EQ(entriesOf(sandbox.file()).size(), 48u);
}

// A click saves while the start-up read holds the file and sets the value from it: the file
// ends with the value the memory holds, whatever the order.
TEST_F(ParametersXml, ASaveDuringTheStartUpReadKeepsFileAndMemoryTogether) {
    core::gf_readParameters(core::gf_makeParameterRegistry());
    core::LOG.setValue(true);
    core::LOG.save();
    // Holding the file mutex plays the part of the start-up read, so the save in the other thread
    // has to wait for it.
    std::unique_lock reading(core::gf_parametersFileMutex());  // the read is under way
    core::LOG.setValue(false);                                   // the click
    platform::Barrier started(2);
    std::jthread click([&started] {
        started.arrive_and_wait();
        core::LOG.save();
    });
    // Makes sure that the thread is running before the value changes. Whether it already waits for
    // the mutex is left open, and the result must not depend on it.
    started.arrive_and_wait();
    core::LOG.setValue(true);  // the read sets the value of the file
    // The mutex has to be released before the join, since the save needs it and the two threads
    // would otherwise wait for each other.
    reading.unlock();
    click.join();
    // Compares file and memory rather than expecting a fixed value. A save that picked up false
    // before waiting would leave them different.
    EXPECT_EQ(valueIn(sandbox.file(), "LOG"), core::LOG.value() ? "true" : "false");
}

TEST_F(ParametersXml, RemoveDeletesOnlyThatEntry) {
    writeFile(sandbox.file(), fileWith(entry("AIG_VERSION", "3") + entry("LOG", "true")));
    core::gf_removeParameter(core::AIG_VERSION);
    EXPECT_EQ(entriesOf(sandbox.file()), (std::vector<std::pair<std::string, std::string>>{{"LOG", "true"}}));
    EXPECT_TRUE(contains(log.text(), "Parameter AIG_VERSION removed\n"));
    // The key has gone by now, so this second call must change nothing and log nothing.
    core::gf_removeParameter(core::AIG_VERSION);  // nothing to remove: no second line
    EXPECT_EQ(log.text().find("removed"), log.text().rfind("removed"));
}

TEST_F(ParametersXml, StartUpDerivesTheTrafficRangeAfterTheVersionStep) {
    writeFile(sandbox.file(), fileWith(entry("LATERAL_RANGE", "60")));
    bool stepRan = false;
    // The callback runs after the file has been read and before the ranges are derived, so a
    // version step can still correct loaded values.
    core::gf_buildParameterRegistry([&] {
        stepRan = true;
        EXPECT_EQ(core::LATERAL_RANGE.value(), 60);
        core::LATERAL_RANGE.setValue(400);  // out of range: clamped afterwards
    });
    EXPECT_TRUE(stepRan);
    EXPECT_EQ(core::LATERAL_RANGE.value(), 100);
    EXPECT_EQ(core::g_rtRangeNm.load(), 100.0);
    // The range in metres is taken from the clamped value plus a margin: 100 * 1852 + 10000 =
    // 195200. Using the 400 set in the step would give 750800.
    EXPECT_EQ(core::g_rtRangeMetres.load(), 100 * 1852 + 10000);
}

TEST(ParameterXmlHelpers, FolderKeysAndAttributeReaders) {
    // The test is for lfolder or afolder anywhere in the key, so a prefix does no harm, while
    // folder alone is not enough.
    EXPECT_TRUE(core::lf_isFolderParameter("lfolder3"));
    EXPECT_TRUE(core::lf_isFolderParameter("my_afolder"));
    EXPECT_FALSE(core::lf_isFolderParameter("folder1"));
    EXPECT_EQ(core::gf_parameterQuery("LOG"), "/parameters/parameter[@name='LOG']");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<p a=\"51.25\" b=\" -0.5x\" c=\"abc\" d=\"Yes\" e=\"\"/>"));
    const pugi::xml_node p = doc.child("p");
    EXPECT_DOUBLE_EQ(core::gf_xmlAttributeAsDouble(p, "a"), 51.25);
    // A leading blank is skipped and the trailing x ignored, the same leniency as for integers.
    EXPECT_DOUBLE_EQ(core::gf_xmlAttributeAsDouble(p, "b"), -0.5);
    EXPECT_DOUBLE_EQ(core::gf_xmlAttributeAsDouble(p, "c"), 0.0);
    EXPECT_DOUBLE_EQ(core::gf_xmlAttributeAsDouble(p, "missing"), 0.0);
    EXPECT_TRUE(core::gf_xmlAttributeAsBool(p, "d"));
    EXPECT_FALSE(core::gf_xmlAttributeAsBool(p, "e"));
    // A null node acts like one without attributes, so callers may pass the result of a failed
    // lookup.
    EXPECT_FALSE(core::gf_xmlAttributeAsBool(pugi::xml_node(), "d"));
}

}  // namespace
