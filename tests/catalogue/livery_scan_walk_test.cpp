// The folder walk and its tasks on small trees: which files are read, in which encodings,
// what a failing file does, and that the result never depends on the number of workers.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "catalogue/livery_scan.h"
#include "core/main_window.h"
#include "core/worker_slots.h"
#include "livery_reference.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace catalogue {
namespace {

using testsupport::writeFile;

std::string section(int n, const std::string& title, const std::string& airline, const std::string& extra = "") {
    return "[FLTSIM." + std::to_string(n) + "]\r\ntitle = \"" + title + "\"\r\nicao_airline = \"" + airline + "\"\r\n" +
           extra;
}

std::string cfg(const std::string& type, const std::string& sections) {
    return "[GENERAL]\r\nicao_type_designator = \"" + type + "\"\r\n\r\n" + sections;
}

std::string utf16le(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::vector<std::string> sortedTitles(std::list<LiveryData> liveries) {
    std::vector<std::string> titles;
    for (const LiveryData& l : liveries) titles.push_back(l.title);
    std::sort(titles.begin(), titles.end());
    return titles;
}

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::fillLiveryReference();
        core::gf_setMaxWorkers(4);
        core::g_mainWindow.showWarning({}, false);  // an empty status line, no warning of an earlier scan held
    }
    void TearDown() override {
        EXPECT_EQ(core::g_activeWorkers.load(), 0);
        testing::clearLiveryReference();
    }
    std::list<LiveryData> walk(const std::filesystem::path& folder, int folderNumber = 1) {
        std::list<LiveryData> liveries;
        lf_scanLiveryFolder(folderNumber, folder, liveries);
        return liveries;
    }
    testsupport::TempFolder temp;
    testsupport::LogCapture log;
};

TEST_F(WalkTest, TakesAircraftCfgInAnyCaseAndPrunesSkipWords) {
    const auto root = temp / "Community";
    const std::string body = cfg("A320", section(0, "T", "DLH"));
    const auto put = [&](const std::string& rel, const std::string& title) {
        writeFile(root / rel, cfg("A320", section(0, title, "DLH")));
    };
    put("pkg/SimObjects/Airplanes/a/aircraft.cfg", "lower");
    put("pkg/SimObjects/Airplanes/b/AIRCRAFT.CFG", "upper");
    put("pkg/SimObjects/Airplanes/c/Aircraft.Cfg", "mixed");
    put("pkg/SimObjects/Airplanes/d/aircraft.cfg.bak", "backup");
    put("pkg/SimObjects/Airplanes/e/livery.cfg", "livery cfg");
    put("some-airport-eddf/SimObjects/Airplanes/tug/aircraft.cfg", "airport");
    put("pkg_CVT_/SimObjects/Airplanes/x/aircraft.cfg", "converted");
    put("inibuilds-a310/SimObjects/Airplanes/x/aircraft.cfg", "inibuilds");
    // A folder whose path reaches 250 bytes is not entered.
    const std::string longName(250, 'l');
    put("deep/" + longName + "/aircraft.cfg", "deep");
    EXPECT_EQ(sortedTitles(walk(root)), (std::vector<std::string>{"lower", "mixed", "upper"}));
}

TEST_F(WalkTest, ReadsEveryEncodingAndNumbersTheFolder) {
    const auto root = temp / "Community";
    const std::string text = cfg("B738", section(0, "plain", "KLM") + section(1, "second", "KLM", "atc_id = PH-BXA\r\n"));
    writeFile(root / "a/aircraft.cfg", text);
    writeFile(root / "b/aircraft.cfg", "\xEF\xBB\xBF" + cfg("A320", section(0, "marked", "DLH")));
    writeFile(root / "c/aircraft.cfg", utf16le(cfg("E190", section(0, "wide", "KLM"))));
    // UTF-16 without CR LF and without a final line end: no character may be lost.
    writeFile(root / "d/aircraft.cfg", utf16le("[GENERAL]\nicao_type_designator = C172\n[fltsim.0]\ntitle = lf only"));
    // A Latin-1 title is taken byte for byte.
    writeFile(root / "e/aircraft.cfg", cfg("A320", section(0, "Caf\xE9", "DLH")));
    // UTF-16 that does not convert gives no records and says so on the status line.
    std::string broken = utf16le(cfg("A320", section(0, "broken", "DLH")));
    broken += std::string("\x00\xD8", 2);
    writeFile(root / "f/aircraft.cfg", broken + utf16le("\r\n").substr(2));
    std::map<std::string, LiveryData> byTitle;
    for (LiveryData& l : walk(root, 7)) byTitle.emplace(l.title, std::move(l));
    ASSERT_EQ(byTitle.size(), 6u);
    EXPECT_TRUE(byTitle.contains("Caf\xE9"));
    EXPECT_NE(core::g_mainWindow.statusText().find("conversion from error from utf16 to utf8"), std::string::npos);
    core::g_mainWindow.clearStatusLine();
    EXPECT_EQ(byTitle.at("second").atcId, "PH-BXA");
    EXPECT_EQ(byTitle.at("wide").model, "E190");
    EXPECT_EQ(byTitle.at("lf only").airline, "PVT");  // a light type without airline
    for (const auto& [title, l] : byTitle) EXPECT_EQ(l.folderNumber, 7) << title;
}

TEST_F(WalkTest, FailingFileIsLoggedAndOthersStillCount) {
    const auto root = temp / "Community";
    for (int i = 0; i < 12; ++i)
        writeFile(root / ("ok" + std::to_string(i)) / "aircraft.cfg",
                  cfg("A320", section(0, "ok " + std::to_string(i), "DLH")));
    // A base container too short to name a container ends the file's task with an error.
    writeFile(root / "bad/aircraft.cfg", "[GENERAL]\r\nbase_container = \"..\"\r\n" + section(0, "bad", "DLH"));
    EXPECT_EQ(walk(root).size(), 12u);
    const std::string text = log.text();
    EXPECT_NE(text.find("exception in lf_searchLiveriesinFile " + (root / "bad" / "aircraft.cfg").string()), std::string::npos);
    EXPECT_TRUE(text.find("===> liveries search aborted, futs inner, ") != std::string::npos ||
                text.find("===> liveries search aborted, futs outer, ") != std::string::npos);
}

// A file that cannot be opened says so, and an IVAO one also that it has no character set.
TEST_F(WalkTest, AFileThatCannotBeOpenedIsLoggedWithItsReason) {
    const auto missing = temp / "IVAO_MTL" / "SimObjects" / "Airplanes" / "IVAO_A320" / "aircraft.cfg";
    EXPECT_TRUE(lf_searchLiveriesinFile(1, missing).records.empty());
    const std::string before = log.text();
    EXPECT_NE(before.find("cannot open file " + missing.string() + " for character encoding, err: "),
              std::string::npos);
    EXPECT_TRUE(lf_searchLiveriesInIvaoFile(1, missing).records.empty());
    const std::string text = log.text().substr(before.size());
    const auto reason = text.find("cannot open file " + missing.string() + " for character encoding, err: ");
    const auto error = text.find("no character set found for " + missing.string());
    ASSERT_NE(reason, std::string::npos) << text;
    ASSERT_NE(error, std::string::npos) << text;
    EXPECT_LT(reason, error);
}

// A section header commented out far along its line still ends the section above: the keys
// that follow are not that section's (which would then hold two titles and be dropped).
TEST_F(WalkTest, ACommentedHeaderFarAlongItsLineEndsTheSectionAbove) {
    const auto file = temp / "pkg" / "aircraft.cfg";
    writeFile(file, cfg("A320", section(0, "kept", "DLH") + ";       [fltsim.1]\r\ntitle = \"off\"\r\n"
                                                                "icao_airline = \"BAW\"\r\n" +
                                    section(1, "next", "BAW")));
    EXPECT_EQ(sortedTitles(lf_searchLiveriesinFile(1, file).records), (std::vector<std::string>{"kept", "next"}));
}

TEST_F(WalkTest, MissingFolderIsAnIteratorProblem) {
    EXPECT_TRUE(walk(temp / "nowhere").empty());
    EXPECT_NE(log.text().find("===> liveries search in folder " + (temp / "nowhere").string() +
                              " aborted because of iterator problem: "),
              std::string::npos);
}

TEST_F(WalkTest, ZeroHardwareThreadsStillScans) {
    core::gf_setMaxWorkers(0);
    writeFile(temp / "C/a/aircraft.cfg", cfg("A320", section(0, "one", "DLH")));
    writeFile(temp / "C/b/aircraft.cfg", cfg("A320", section(0, "two", "DLH")));
    EXPECT_EQ(walk(temp / "C").size(), 2u);
}

// The files of a tree in the order a recursive directory iteration lists them.
std::vector<std::filesystem::path> cfgFilesInWalkOrder(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() == "aircraft.cfg") files.push_back(entry.path());
    return files;
}

// Sub-folders are walked by tasks of their own, yet the records come out in the order of a
// recursive iteration (files and sub-folders interleaved at every level), and a title found
// again in another file stays with the file walked first: the same records and messages for
// any number of workers, run after run.
TEST_F(WalkTest, RecordsComeInWalkOrderAndTheFirstFileKeepsARepeatedTitle) {
    const auto root = temp / "Community";
    const char* airlines[] = {"DLH", "KLM", "BAW", "EZY"};
    for (int p = 0; p < 6; ++p) {
        const auto pkg = root / ("pkg" + std::to_string(p));
        // A file beside the sub-folders, and nested folders of different depths.
        writeFile(pkg / "aircraft.cfg", cfg("A320", section(0, "pkg" + std::to_string(p) + " top", "DLH")));
        for (int a = 0; a < 5; ++a) {
            const auto folder = pkg / "SimObjects" / "Airplanes" / ("ac" + std::to_string(a)) /
                                (a % 2 ? std::filesystem::path("deeper") : std::filesystem::path());
            // Every package holds "shared N" titles, each package with another airline.
            writeFile(folder / "aircraft.cfg",
                      cfg("B738", section(0, "shared " + std::to_string(a), airlines[p % 4]) +
                                      section(1, "pkg" + std::to_string(p) + " ac" + std::to_string(a), "KLM")));
        }
    }
    std::vector<std::string> expectedTitles;
    std::vector<std::string> expectedRepeats;
    std::map<std::string, std::string> airlineOfTitle;  // of the file walked first
    for (const auto& file : cfgFilesInWalkOrder(root)) {
        const std::string text = testsupport::readFile(file);
        for (std::size_t at = text.find("title = \""); at != std::string::npos; at = text.find("title = \"", at + 1)) {
            const std::size_t begin = at + 9;
            const std::string title = text.substr(begin, text.find('"', begin) - begin);
            const std::size_t airlineAt = text.find("icao_airline = \"", begin) + 16;
            const std::string airline = text.substr(airlineAt, 3);
            if (airlineOfTitle.emplace(title, airline).second)
                expectedTitles.push_back(title);
            else
                expectedRepeats.push_back(file.parent_path().string() + " [FLTSIM.0] title \"" + title + "\" already exists");
        }
    }
    std::sort(expectedRepeats.begin(), expectedRepeats.end());
    ASSERT_EQ(expectedRepeats.size(), 25u);
    for (int workers : {1, 3, 8, 8, 8}) {
        testing::fillLiveryReference();
        core::gf_setMaxWorkers(workers);
        std::vector<std::string> titles;
        for (const LiveryData& l : walk(root)) {
            titles.push_back(l.title);
            EXPECT_EQ(l.airline, airlineOfTitle.at(l.title)) << l.title << " with " << workers << " workers";
        }
        EXPECT_EQ(titles, expectedTitles) << workers << " workers";
        std::vector<std::string> repeats = testing::linesOf(g_incompleteSections);
        std::sort(repeats.begin(), repeats.end());
        EXPECT_EQ(repeats, expectedRepeats) << workers << " workers";
    }
}

// An IVAO file's sections take their titles through the walk as well, with the IVAO message.
TEST_F(WalkTest, IvaoTitleRepeatedInTheSameFileIsReported) {
    const auto aircraft = temp / "Community" / "IVAO_MTL" / "SimObjects" / "Airplanes" / "IVAO_A320";
    std::filesystem::create_directories(aircraft / "texture.DLH");
    writeFile(aircraft / "aircraft.cfg", "[fltsim.0]\r\ntitle = A320 DLH Lufthansa\r\ntexture = DLH\r\n"
                                         "[fltsim.1]\r\ntitle = A320 DLH Lufthansa\r\ntexture = DLH\r\n");
    for (int workers : {1, 8}) {
        testing::fillLiveryReference();
        core::gf_setMaxWorkers(workers);
        const std::list<LiveryData> liveries = walk(temp / "Community");
        ASSERT_EQ(liveries.size(), 1u) << workers << " workers";
        EXPECT_EQ(liveries.front().airline, "DLH");
        EXPECT_EQ(testing::linesOf(g_incompleteSections),
                  std::vector<std::string>{aircraft.string() + " [fltsim.1] title already exists: A320 DLH Lufthansa"});
    }
}

// Many files, some with repeated titles inside one file: one worker and many workers must
// give the same records and the same messages.
TEST_F(WalkTest, ResultDoesNotDependOnTheNumberOfWorkers) {
    const auto root = temp / "Community";
    const char* types[] = {"A320", "B738", "E190", "B77W", "C172", "XYZ1"};
    const char* airlines[] = {"DLH", "KLM", "BAW, EZY", "ABCD", "", "PRIV"};
    for (int f = 0; f < 150; ++f) {
        std::string sections;
        const int count = 1 + f % 7;
        for (int s = 0; s < count; ++s) {
            // Every fifth file repeats its first title in its last section.
            const std::string title = (f % 5 == 0 && s == count - 1 && s > 0) ? "file " + std::to_string(f) + " s0"
                                                                              : "file " + std::to_string(f) + " s" +
                                                                                    std::to_string(s);
            sections += section(s, title, airlines[(f + s) % 6], s % 2 ? "atc_parking_types = RAMP_CARGO\r\n" : "");
        }
        std::string text = cfg(types[f % 6], sections);
        if (f % 11 == 0) text += "[fltsim.9]\r\n";  // numbering gap
        const auto file = root / ("pkg" + std::to_string(f % 4)) / ("ac" + std::to_string(f)) / "aircraft.cfg";
        writeFile(file, f % 3 == 0 ? utf16le(text) : text);
    }
    const auto scan = [&](int workers) {
        testing::fillLiveryReference();
        core::gf_setMaxWorkers(workers);
        std::list<LiveryData> liveries = walk(root);
        liveries.sort();
        std::vector<std::vector<std::string>> messages = {
            testing::linesOf(g_incompleteSections), testing::linesOf(g_invalidAirlineCodes),
            testing::linesOf(g_invalidModelCodes), testing::linesOf(g_invalidCfgFiles),
            testing::linesOf(g_fixMessages)};
        for (auto& list : messages) std::sort(list.begin(), list.end());
        return std::pair(std::vector<LiveryData>(liveries.begin(), liveries.end()), messages);
    };
    const auto [serial, serialMessages] = scan(1);
    const auto [parallel, parallelMessages] = scan(8);
    ASSERT_GT(serial.size(), 300u);
    ASSERT_EQ(serial.size(), parallel.size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        EXPECT_TRUE(serial[i].sameLivery(parallel[i])) << serial[i].title << " / " << parallel[i].title;
    }
    EXPECT_EQ(serialMessages, parallelMessages);
    EXPECT_FALSE(serialMessages[0].empty());
}

}  // namespace
}  // namespace catalogue
