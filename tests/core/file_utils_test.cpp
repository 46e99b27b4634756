/*
 * Tests the helpers for folders, text files and XML files that other parts of the program build
 * on. The tests work in temporary folders and compare the exact bytes or lines, since line ends,
 * byte order marks and failed writes are what matters here. Reading is tested both on a stream and
 * through TextFileReader, which must give the same lines. Saving XML returns nothing, so its
 * outcome is checked in the log.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/file_utils.h"
#include "core/parameters_xml.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

TEST(Paths, WorkingFolderTreeIsCreatedWithTheFixedNames) {
    TempFolder work;
    core::gf_createWorkingFolders(work.path());
    const char* expected[] = {
        "input/regcodesAIG",        "input/my_regcodes",         "output/info",
        "output/errors",            "airports/archive/stock",    "airports/archive/simaddon",
        "airports/archive/thirdparty", "airports/learned/stock", "airports/learned/simaddon",
        "airports/learned/thirdparty", "airports/my_simaddon",   "airports/my_thirdparty",
        "TO_BE_LEARNED_OFFLINE",
    };
    for (const char* folder : expected) EXPECT_TRUE(fs::is_directory(work / folder)) << folder;
    // These paths are relative, so they lead into the created tree only while the process runs in
    // the working folder.
    EXPECT_EQ(core::g_aigRegcodesPath, fs::path("input/regcodesAIG/AIG-regcodes.xml"));
    EXPECT_EQ(core::g_liveriesScannedPath, fs::path("output/LiveriesScanned.xml"));
    EXPECT_EQ(core::g_myParkAirportsPath, fs::path("airports/my_park_airports.txt"));
    core::gf_createWorkingFolders(work.path());  // a second run finds them all
}

TEST(Paths, DataFolderIsUnderTheRoamingFolder) {
    TempFolder roaming;
    // The path of the parameters file is global to the process. It is kept and put back at the
    // end, so that later tests do not point into a temporary folder that has been deleted.
    const fs::path previous = core::gf_parametersXmlPath();
    core::gf_initDataFolder(roaming.path());
    EXPECT_EQ(core::g_dataFolder, roaming / "Vurn");
    EXPECT_EQ(core::gf_parametersXmlPath(), roaming / "Vurn" / "parameters.xml");
    core::gf_setParametersXmlPath(previous);
}

// Despite its name the function returns a count. For "mixed" that is 3, from x.txt, y.txt and z:
// the folder "sub" is not counted and its content is not searched. A missing path gives 0 and no
// error.
TEST(FileUtils, DirectoryHasEntriesCountsRegularFilesOnly) {
    TempFolder t;
    fs::create_directories(t / "only-folders" / "a");
    fs::create_directories(t / "only-folders" / "b");
    for (const char* name : {"x.txt", "y.txt", "z"}) testsupport::writeFile(t / "mixed" / name, "1");
    fs::create_directories(t / "mixed" / "sub");
    testsupport::writeFile(t / "mixed" / "sub" / "deep.txt", "1");
    testsupport::writeFile(t / "a-file", "1");

    EXPECT_EQ(core::gf_directoryHasEntries(t / "only-folders"), 0);
    EXPECT_EQ(core::gf_directoryHasEntries(t / "mixed"), 3);
    EXPECT_EQ(core::gf_directoryHasEntries(t / "missing"), 0);
    EXPECT_EQ(core::gf_directoryHasEntries(t / "a-file"), 0) << "a file is no folder, and no error";
}

TEST(FileUtils, WriteLinesReplacesTheContent) {
    TempFolder t;
    testsupport::writeFile(t / "list.txt", "old content that is longer\n");
    // Each entry is followed by a newline, the last one too, and an empty entry becomes an empty
    // line. The old content is longer than the new, so a leftover of it would show.
    ASSERT_TRUE(core::gf_writeLinesToFile({"EDDF", "", "KJFK"}, t / "list.txt"));
    EXPECT_EQ(testsupport::readText(t / "list.txt"), "EDDF\n\nKJFK\n");
    ASSERT_TRUE(core::gf_writeListToFile(std::list<std::string>{"one"}, t / "list.txt"));
    EXPECT_EQ(testsupport::readText(t / "list.txt"), "one\n");
}

TEST(FileUtils, WriteFailuresAreReported) {
    TempFolder t;
    // The folder of the target is not created on the way, so a wrong path is reported as a failure
    // and leaves nothing behind.
    EXPECT_FALSE(core::gf_writeLinesToFile({"a"}, t / "missing" / "list.txt"));
    EXPECT_FALSE(fs::exists(t / "missing"));
    EXPECT_FALSE(core::gf_writeListToFile({"a"}, t / "missing" / "list.txt"));
    // A device that is full: the open succeeds, the write does not.
    if (fs::exists("/dev/full")) {
        // A successful open is not enough for true: the state of the stream after writing must
        // count as well. The check runs only where this device exists.
        EXPECT_FALSE(core::gf_writeLinesToFile({std::string(100000, 'x')}, "/dev/full"));
    }
}

TEST(FileUtils, ReadLinesAppendsAndClearsTheStream) {
    std::istringstream in("first\r\nsecond\n\nlast");
    // The list starts with an entry to show that reading adds to it and does not replace it. CR is
    // dropped, an empty line is kept, and a last line without newline still counts.
    std::list<std::string> lines{"kept"};
    core::gf_readLines(in, lines);
    EXPECT_EQ(lines, (std::list<std::string>{"kept", "first", "second", "", "last"}));
    // Reading to the end sets the stream's end state; it is cleared, so the caller can go on using
    // the stream.
    EXPECT_TRUE(in.good());
}

// Editors on Windows begin a UTF-8 file with a mark; every line reader drops it from the file's
// first line, and only there.
TEST(FileUtils, LineReadersDropTheMarkBeforeTheFirstLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // The literals are split after the mark because a hex escape takes in all hex digits that
    // follow, and the "E" of "EHAM" would become part of it. A mark alone still gives one empty
    // line, since the text was not empty.
    const Case cases[] = {
        {"mark, CR LF", "\xEF\xBB\xBF" "EHAM,D7\r\nEGLL\r\n", {"EHAM,D7", "EGLL"}},
        {"mark, one line without newline", "\xEF\xBB\xBF" "EHAM", {"EHAM"}},
        {"mark alone", "\xEF\xBB\xBF", {""}},
        {"a mark on a later line is text", "EHAM\n\xEF\xBB\xBF" "EGLL\n", {"EHAM", "\xEF\xBB\xBF" "EGLL"}},
        {"two bytes of a mark are text", "\xEF\xBB" "EHAM\n", {"\xEF\xBB" "EHAM"}},
        {"no mark", "EHAM\n", {"EHAM"}},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        // Adds the name of the case to each failure inside the loop, as the two comparisons do not
        // print it themselves.
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        std::list<std::string> read;
        core::gf_readLines(in, read);
        EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), c.lines);

        testsupport::writeFile(folder / "file.txt", c.text);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(folder / "file.txt"));
        std::vector<std::string> lines;
        reader.readLines(lines);
        EXPECT_EQ(lines, c.lines);
    }
    // A stream read from its middle keeps what it holds.
    std::istringstream in("EHAM\n\xEF\xBB\xBF" "EGLL\n");
    std::string first;
    // Moves the stream past its start, so the mark that comes next belongs to a later line and has
    // to be kept.
    std::getline(in, first);
    std::list<std::string> rest;
    core::gf_readLines(in, rest);
    EXPECT_EQ(rest, (std::list<std::string>{"\xEF\xBB\xBF" "EGLL"}));
}

TEST(FileUtils, SaveXmlDocumentLogsTheOutcome) {
    TempFolder t;
    testsupport::LogCapture log;
    pugi::xml_document doc;
    doc.append_child("parameters").append_child("parameter").append_attribute("name") = "LOG";
    core::gf_saveXmlDocument(doc, t / "p.xml");
    // The folder is missing, so this save fails; the caller learns of it only from the log.
    core::gf_saveXmlDocument(doc, t / "missing" / "p.xml");
    EXPECT_EQ(testsupport::readFile(t / "p.xml"),
              "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"LOG\" />\n</parameters>\n");
    EXPECT_EQ(log.text(), "\"" + (t / "p.xml").string() + "\" saved\ncould not save to \"" +
                              (t / "missing" / "p.xml").string() + "\"\n");
}

TEST(FileUtils, AFailedSaveLeavesTheOldFileWhole) {
    TempFolder t;
    testsupport::LogCapture log;
    pugi::xml_document first;
    first.append_child("liveries").append_attribute("count") = 30000;
    // The document is written to a file with ".tmp" added to its name, which takes the place of
    // the old one only when it is complete. Writing straight to the target would empty the old
    // list before a failure showed.
    core::gf_saveXmlDocument(first, t / "LiveriesScanned.xml");
    const std::string before = testsupport::readFile(t / "LiveriesScanned.xml");
    // The temporary file's place is taken, so the second save cannot be written.
    std::filesystem::create_directory(t / "LiveriesScanned.xml.tmp");
    pugi::xml_document second;
    second.append_child("liveries").append_attribute("count") = 1;
    core::gf_saveXmlDocument(second, t / "LiveriesScanned.xml");
    EXPECT_EQ(testsupport::readFile(t / "LiveriesScanned.xml"), before);
    EXPECT_NE(log.text().find("could not save to"), std::string::npos);
}

}  // namespace
