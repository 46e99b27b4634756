// The whole scan on the demo's sample Community folder and on small manual setups: the
// liveries found, the report files with their log lines, LiveriesScanned.xml, and the
// scan switched off afterwards.
#include "catalogue/livery_scan.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "catalogue/dbase.h"
#include "catalogue/model_fixes.h"
#include "support/native_path.h"
#include "catalogue/scan_report.h"
#include "core/errors.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/worker_slots.h"
#include "livery_reference.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/working_folder.h"

namespace catalogue {
namespace {

namespace fs = std::filesystem;

// VURN_FIXTURES has to be a string literal set by the build; the demo folder lies two levels above
// it. The tests only read from there and write into the working folder.
const fs::path kDemo = fs::path(VURN_FIXTURES) / ".." / ".." / "demo";
const fs::path kPackages = kDemo / "local" / "MSFSPackages" / "Packages";
const fs::path kCommunity = kPackages / "Community";
// The liveries the automatic scan of the sample Community folder finds.
constexpr int kSampleLiveries = 35;
// Log lines and the XML must show the same number, so a livery added to the sample folder needs a
// change in one place only.
const std::string kSampleLiveriesText = std::to_string(kSampleLiveries);

// A missing file gives an empty list, just like an empty one. Comparing with a list that has
// entries therefore also proves that the report was written, while absence needs its own check
// with fs::exists.
std::vector<std::string> fileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Moves on by one character after each hit, so overlapping hits would count too. The tests search
// for "<liv " with its trailing space, which can't overlap and doesn't match a longer element name
// that starts the same.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each test starts with empty livery tables and the demo's own database and fixes, and scans into
// global tables and report files. The members are built before SetUp runs and destroyed after
// TearDown, so they cover all the parameter changes, files and log output in between.
class LiveryScanTest : public ::testing::Test {
protected:
    // The tables are emptied before the two files are read, because the database and fixes are
    // global and could still hold entries of an earlier test.
    void SetUp() override {
        g_liveries.clear();
        lf_clearLiveryTables();
        gf_clearDbase();
        gf_clearFixes();
        gf_readDbaseFile(kDemo / "work" / "input" / "dbase.xml");
        gf_readFixesFile(kDemo / "work" / "input" / "fixes.xml");
        core::gf_setMaxWorkers(4);
        core::MSFS_2020.setValue(true);
        // The automatic scan gets no folder list. It finds its packages through this path, in the
        // Community folder below it.
        core::MSFS_INSTALL_PATH.setValue(kPackages.string());
    }
    void TearDown() override {
        // Each worker slot taken by a scan must have been given back, also after a scan that was
        // interrupted or ended in an error.
        EXPECT_EQ(core::g_activeWorkers.load(), 0);
        // Inside this namespace, testing means catalogue::testing, the helpers of the livery
        // reference. That is why GoogleTest's own names are written with a leading :: here.
        testing::clearLiveryReference();
        gf_clearFixes();
    }
    // Not used by name in the tests. It must stay the first member: it is then built before the
    // others and destroyed last.
    testsupport::ParameterSandbox parameters;
    testsupport::WorkingFolder work;
    testsupport::LogCapture log;
};

// Runs the automatic scan once and follows the result through the XML, the report files, the log
// and the window, then calls the driver again to read the stored file.
TEST_F(LiveryScanTest, SampleCommunityFolderEndToEnd) {
    // Switched on so that the check after the scan shows the driver turning it off by itself.
    core::SCAN_LIVERIES.setValue(true);
    core::LIG_AUTOMATIC.setValue(true);
    // True asks for a scan. With false, as at the end of this test, the driver reads the stored
    // XML.
    lf_scanLiveriesDriver(true);

    EXPECT_FALSE(core::SCAN_LIVERIES.value());
    // The driver leaves no liveries in memory; what stays is the XML and the number on the window.
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_EQ(core::g_mainWindow.liveryCount.load(), kSampleLiveries);
    const std::string xml = testsupport::readFile(core::g_liveriesScannedPath);
    EXPECT_EQ(count(xml, "<liv "), std::size_t{kSampleLiveries});
    // The cargo attribute appears for freighters only: the elements checked next have none.
    EXPECT_NE(xml.find("<liv airl=\"CLX\" type=\"B744\" cargo=\"true\" title=\"FSLTL B744F Cargolux LX-XCA\" "
                       "atcid=\"LX-XCA\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("<liv airl=\"ZZZ\" type=\"A320\" title=\"FSLTL A320 Airbus house colours\" atcid=\"\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("<liv airl=\"PVT\" type=\"C172\" title=\"FSLTL C172 private white\" atcid=\"N172VR\" />"),
              std::string::npos);
    // From the database: EI-XRA is flown by RUK, G-XEZA is an A320.
    EXPECT_NE(xml.find("<liv airl=\"RUK\" type=\"B38M\" title=\"AIG B38M Ryanair EI-XRA\""), std::string::npos);
    // The title says A20N, yet the type must be A320: the registration's database entry wins over
    // what the package claims.
    EXPECT_NE(xml.find("<liv airl=\"EZY\" type=\"A320\" title=\"FSLTL A20N easyJet G-XEZA\""), std::string::npos);
    // Neither the converted copy, nor the airport, nor the user's own aircraft are read.
    for (const char* absent : {"CVT A320 converted", "EDDF pushback tug", "My own A320", "base-STUB", "A320 DLH Lufthansa"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;

    const std::string aig = (kCommunity / "aig-aitraffic-oci-beta").string();
    // Only the literal part is converted, since the package path already comes from
    // fs::path::string() in native form.
    const std::string airplanes = aig + testsupport::nativeSeparators("/SimObjects/Airplanes/");
    // The reports are compared as whole files, so an extra complaint fails the test as much as a
    // missing one.
    EXPECT_EQ(fileLines(g_invalidAirlineCodesPath),
              std::vector<std::string>{"ABCD         in " + airplanes + testsupport::nativeSeparators("AIG_A359_Unknown/aircraft.cfg") + " [FLTSIM.0]"});
    // The model is wrong for the whole aircraft.cfg, so this line names no section, unlike the
    // airline line above, which ends in [FLTSIM.0].
    EXPECT_EQ(fileLines(g_invalidModelCodesPath),
              std::vector<std::string>{"XT76             in " + airplanes + testsupport::nativeSeparators("AIG_AT76_Unknown/aircraft.cfg")});
    // A fixed code is reported but still used: the XML above holds this aircraft as B38M.
    EXPECT_EQ(fileLines(g_fixMessagesPath), std::vector<std::string>{"Fix: B3XM found in " + airplanes +
                                                                     testsupport::nativeSeparators("AIG_B38M_RYR/aircraft.cfg") + " changed into B38M"});
    // The file's lines are sorted: where a line that starts with its path goes depends on
    // how the platform's absolute paths start.
    std::vector<std::string> invalidCfgLines{
        airplanes + testsupport::nativeSeparators("AIG_CRJ9_Gap/aircraft.cfg") +
            " contains non-consecutive [fltsim.x] numbers at .x=2",
        "Line icao_type_designator= is missing in [General] section of " + airplanes +
            testsupport::nativeSeparators("AIG_NoType/aircraft.cfg")};
    std::sort(invalidCfgLines.begin(), invalidCfgLines.end());
    EXPECT_EQ(fileLines(g_invalidCfgFilesPath), invalidCfgLines);
    // A title may be used once per scan. The second section with the same title is dropped and
    // listed here with its folder, without the name of the cfg file.
    EXPECT_EQ(fileLines(g_incompleteSectionsPath),
              std::vector<std::string>{airplanes + "AIG_B789_UAE [FLTSIM.1] title \"AIG B789 Emirates\" already exists"});
    EXPECT_EQ(fileLines(g_emptyCfgFilesPath), std::vector<std::string>{airplanes + testsupport::nativeSeparators("AIG_Empty/aircraft.cfg")});
    EXPECT_EQ(fileLines(g_dbaseConversionsPath).size(), 2u);
    // Nothing is skipped on priority in this scan, so the report must not be created at all, not
    // even as an empty file.
    EXPECT_FALSE(fs::exists(g_skippedOnPriorityPath));

    const std::string text = log.text();
    // Checks that each line is there, not their order. The numbers repeat the report files above:
    // two lines in the invalid cfg report, two database conversions and so on.
    for (const std::string& line : std::vector<std::string>{
             std::string("\n++++++++++++++++++++++++ liveries scan automatic starts ++++++++++++++++++++++++++++++++"),
             "Automatic scan found: \"" + aig + "\"",
             "Automatic scan found: \"" + (kCommunity / "fsltl-traffic-base").string() + "\"",
             kSampleLiveriesText + " in total",
             "\nErrors:",
             "1 invalid airline code, see " + g_invalidAirlineCodesPath.string(),
             "1 invalid model code, see " + g_invalidModelCodesPath.string(),
             "1 code fixes, see " + g_fixMessagesPath.string(),
             "2 invalid aircraft.cfg files, see " + g_invalidCfgFilesPath.string(),
             "1 incomplete [fltsim.x] sections, see " + g_incompleteSectionsPath.string(),
             "\nInformation:",
             "1 empty aircraft.cfg files, see " + g_emptyCfgFilesPath.string(),
             "2 liveries updated with real live data from dbase, see " + g_dbaseConversionsPath.string(),
             kSampleLiveriesText + " liveries in " + core::g_liveriesScannedPath.string(),
             "-------------------------- liveries scan ends   --------------------------------\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("Automatic scan found: \"" + aig + "_CVT_x\""), std::string::npos);
    // Installed aircraft that cannot be used: said on the window too, with the report's name,
    // and not replaced by the routine lines that follow the scan.
    core::g_mainWindow.setStatusLine("Reading the airports ...", true);
    // The routine status line set just before must not cover the warning, so the text still names
    // the invalid files.
    EXPECT_EQ(core::g_mainWindow.statusText(), "2 invalid aircraft.cfg files, see " + g_invalidCfgFilesPath.string());
    // The window object is global; an empty warning takes the place of the one raised here before
    // the driver runs again.
    core::g_mainWindow.showWarning({}, false);

    // The next start reads the stored scan instead.
    lf_scanLiveriesDriver(false);
    // The same number has to come back from the file, which shows that the XML can be read again
    // without loss of liveries.
    EXPECT_NE(log.text().find("No scan done, " + kSampleLiveriesText + " liveries read from " +
                              core::g_liveriesScannedPath.string()),
              std::string::npos);
    EXPECT_TRUE(g_liveries.empty());
}

// Covers folders set by hand, with gaps and unusable entries between them, and the rule that an
// earlier folder wins for the same airline and type.
TEST_F(LiveryScanTest, ManualFoldersWithPriority) {
    testsupport::writeFile(work / "plain-file.txt", "not a folder");
    fs::create_directories(core::g_outputErrorsFolder);
    // A leftover report from an earlier run. The scan finds no errors, so both the file and its
    // folder must be gone afterwards.
    testsupport::writeFile(g_fixMessagesPath, "an old report\n");
    core::LIG_AUTOMATIC.setValue(false);
    core::LIG_PRIORITIZE.setValue(true);
    // Only existing folders get a number. Entry 1 becomes folder 1, entries 3 and 4 are skipped
    // with a message, and entry 6 becomes folder 2. Lower numbers have priority.
    core::lfolder[1].setValue((kCommunity / "userpkg-aircraft-a320").string());
    core::lfolder[3].setValue((work / "missing").string());
    core::lfolder[4].setValue((work / "plain-file.txt").string());
    core::lfolder[6].setValue((kCommunity / "fsltl-traffic-base").string());
    lf_scanLiveriesDriver(true);

    // The user's A320 of DLH in folder 1 outranks the two DLH A320 liveries of folder 2.
    EXPECT_EQ(fileLines(g_skippedOnPriorityPath),
              (std::vector<std::string>{"DLH A320 \"FSLTL A320 Lufthansa D-AIZA\"",
                                        "DLH A320 \"FSLTL A320 Lufthansa Star Alliance\""}));
    // One livery from the first folder and 15 from the second make the 16 of the log; the two
    // skipped on priority leave 14.
    EXPECT_EQ(core::g_mainWindow.liveryCount.load(), 14);
    // No errors: the old reports and their folder are gone and nothing new is there.
    EXPECT_FALSE(fs::exists(core::g_outputErrorsFolder));
    const std::string text = log.text();
    // The count per folder and the total are taken before the priority rule, which is why they say
    // 15 and 16 although 14 are stored.
    for (const std::string& line : std::vector<std::string>{
             std::string("liveries scan manual starts"),
             "1 liverie found in " + core::lfolder[1].value(),
             (work / "missing").string() + " does not exist, skipped!",
             (work / "plain-file.txt").string() + " is not a folder name, skipped!",
             "15 liveries found in " + core::lfolder[6].value(),
             "16 in total",
             "\nNo errors",
             "2 liveries skipped on priority, see " + g_skippedOnPriorityPath.string(),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The IVAO model-matching package of the sample folder, scanned as a manual folder: the type
// comes from the aircraft folder's name, the airline from the title, and each section needs
// its texture folder (found in any letter case).
TEST_F(LiveryScanTest, IvaoPackageInManualMode) {
    core::LIG_AUTOMATIC.setValue(false);
    const fs::path ivao = kCommunity / "IVAO_MTL";
    // The folder is given directly, so the result doesn't depend on what the automatic scan would
    // pick from the Community folder.
    core::lfolder[0].setValue(ivao.string());
    lf_scanLiveriesDriver(true);

    const std::string xml = testsupport::readFile(core::g_liveriesScannedPath);
    EXPECT_EQ(count(xml, "<liv "), 5u);
    // The AIB title becomes the generic ZZZ. Types come out as plain codes too: a title that
    // begins with B738W is stored as B738.
    for (const char* element : {
             R"(<liv airl="BAW" type="A320" title="A320 BAW British Airways" atcid="" />)",
             R"(<liv airl="DLH" type="A320" title="A320 DLH Lufthansa" atcid="D-AIQA" />)",
             R"(<liv airl="KLM" type="B738" title="B738W KLM Royal Dutch Airlines" atcid="PH-BXA" />)",
             R"(<liv airl="RYR" type="B738" title="B738W RYR Ryanair" atcid="" />)",
             R"(<liv airl="ZZZ" type="A320" title="A320 AIB Airbus house colours" atcid="" />)",
         })
        EXPECT_NE(xml.find(element), std::string::npos) << element;

    const std::string a320 = (ivao / "SimObjects" / "Airplanes" / "IVAO_A320").string();
    // Sections 3 and 4 are each refused for a different reason. The report is sorted, so section 4
    // comes first: a space sorts before either path separator.
    EXPECT_EQ(fileLines(g_incompleteSectionsPath),
              (std::vector<std::string>{a320 + " [fltsim.4] misses airlinecode in title",
                                        a320 + testsupport::nativeSeparators("/texture.DLH_RETRO") + " [fltsim.3] does not exist"}));
    // A title without an airline code counts as an incomplete section and not as an invalid
    // airline, so this report must not exist.
    EXPECT_FALSE(fs::exists(g_invalidAirlineCodesPath));
    EXPECT_FALSE(fs::exists(g_invalidModelCodesPath));
    EXPECT_NE(log.text().find("5 liveries found in " + ivao.string()), std::string::npos);
}

// A file that is no text, an undecodable UTF-16 file and a folder named aircraft.cfg are
// each reported as an invalid aircraft.cfg with the reason, never as empty or not at all.
TEST_F(LiveryScanTest, BrokenAircraftCfgFilesAreReportedWithTheirReason) {
    core::LIG_AUTOMATIC.setValue(false);
    const fs::path folder = work / "broken";
    std::string binary(4096, '\0');
    // A fixed pattern instead of random bytes, so each run tests the same file. As 251 is a prime
    // that doesn't divide 7919, the values run through all of 0 to 250 before they repeat, zero
    // bytes included.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919u) % 251u);
    testsupport::writeFile(folder / "Random" / "aircraft.cfg", binary);
    // UTF-16 little-endian with a lone high surrogate in the title.
    const std::string utf16 = std::string("\xFF\xFE[\0f\0]\0\n\0", 10) + std::string("\x00\xD8\n\0", 4);
    // The lengths 10 and 4 given for this text are needed because it holds zero bytes, where a
    // plain literal would end. Ten bytes are the byte order mark and the four characters of the
    // section line; then comes D800, followed by a line feed instead of its second half.
    testsupport::writeFile(folder / "Utf16" / "aircraft.cfg", utf16);
    // Creates a folder with the name of the file, so the scan meets the right name on something it
    // can't open as a file.
    fs::create_directories(folder / "Dir" / "aircraft.cfg");
    // One good livery beside them: a scan that finds none ends in an error of its own.
    testsupport::writeFile(folder / "Good" / "aircraft.cfg",
                           "[GENERAL]\r\nicao_type_designator = A320\r\n[fltsim.0]\r\ntitle = \"Good A320\"\r\n"
                           "icao_airline = DLH\r\n");
    core::lfolder[0].setValue(folder.string());
    lf_scanLiveriesDriver(true);

    const std::vector<std::string> invalid = fileLines(g_invalidCfgFilesPath);
    // Compares the complete line, path and reason, so a right path with a wrong reason fails.
    const auto reported = [&](const fs::path& file, const std::string& reason) {
        return std::find(invalid.begin(), invalid.end(), file.string() + reason) != invalid.end();
    };
    EXPECT_TRUE(reported(folder / "Random" / "aircraft.cfg", " is not a text file (it holds binary data)"))
        << ::testing::PrintToString(invalid);
    EXPECT_TRUE(reported(folder / "Dir" / "aircraft.cfg", " is not a file")) << ::testing::PrintToString(invalid);
    const std::string utf16Line = (folder / "Utf16" / "aircraft.cfg").string() + " cannot be read as UTF-16 text: ";
    // The text after the colon is left open, so only the start of the line is compared; rfind with
    // position 0 finds a match at the beginning only. The count must be exactly 1, as the file may
    // not be reported twice.
    EXPECT_EQ(std::count_if(invalid.begin(), invalid.end(),
                            [&](const std::string& line) { return line.rfind(utf16Line, 0) == 0; }),
              1)
        << ::testing::PrintToString(invalid);
    EXPECT_FALSE(fs::exists(g_emptyCfgFilesPath)) << "none of them is an empty file";
}

// Folder numbers count the existing folders 1, 2, ... and stop at 10; each folder's count
// line tells what it added.
TEST_F(LiveryScanTest, FolderNumbersAndCountLines) {
    // Builds a folder with the given number of DLH A320 liveries, titled by folder and section,
    // such as "f3 0". With 0 the folder exists but holds no aircraft.cfg. The titles must differ
    // between folders, as a repeated title would be dropped.
    const auto folderWith = [&](const std::string& name, int liveries) {
        const fs::path folder = work / "liveries" / name;
        fs::create_directories(folder);
        std::string sections;
        for (int i = 0; i < liveries; ++i)
            sections += "[fltsim." + std::to_string(i) + "]\r\ntitle = \"" + name + " " + std::to_string(i) +
                        "\"\r\nicao_airline = DLH\r\n";
        if (liveries > 0)
            testsupport::writeFile(folder / "a" / "aircraft.cfg", "[GENERAL]\r\nicao_type_designator = A320\r\n" + sections);
        return folder.string();
    };
    // One counters object goes through all the calls, because folder numbers and totals run on
    // from folder to folder. The driver is not used here.
    LiveryScanCounters counters;
    // An empty folder that exists still takes number 1, so f2 gets number 2 and its name matches
    // its number.
    lf_scanLiveryFolders(counters, folderWith("empty first", 0));
    // Neither an empty entry nor a missing folder may use up a number; otherwise all the folders
    // after them would be off by one.
    lf_scanLiveryFolders(counters, "");
    lf_scanLiveryFolders(counters, (work / "missing").string());
    // Eleven folders, f2 to f12. All hold two liveries except f3 with one, which gives 11 * 2 - 1
    // = 21 and also tests the singular line.
    for (int n = 2; n <= 12; ++n) lf_scanLiveryFolders(counters, folderWith("f" + std::to_string(n), n == 3 ? 1 : 2));
    lf_scanLiveryFolders(counters, folderWith("empty later", 0));

    // The empty folder and f2 to f10 use up the numbers 1 to 10; f11, f12 and the last empty
    // folder stay at 10.
    EXPECT_EQ(counters.folderNumber, 10);
    EXPECT_EQ(counters.totalAdded, 21u);
    EXPECT_EQ(g_liveries.size(), 21u);
    for (const LiveryData& livery : g_liveries) {
        // Takes the number out of the title: for "f10 1" the space is at 3, so two characters from
        // position 1 give 10.
        const int n = std::stoi(livery.title.substr(1, livery.title.find(' ') - 1));
        EXPECT_EQ(livery.folderNumber, std::min(n, 10)) << livery.title;
    }
    const std::string text = log.text();
    // An empty folder is worded in two ways: "No liveries found" for the first one, while nothing
    // has been added yet, and "0 liveries found" for the last one.
    for (const std::string& line : std::vector<std::string>{
             "No liveries found in " + (work / "liveries" / "empty first").string(),
             (work / "missing").string() + " does not exist, skipped!",
             "2 liveries found in " + (work / "liveries" / "f2").string(),
             "1 liverie found in " + (work / "liveries" / "f3").string() + "\n",
             "0 liveries found in " + (work / "liveries" / "empty later").string(),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    g_liveries.clear();
}

// A traffic package marks its generic liveries with icao_airline "ZZZZ": they are generic
// liveries of their type, without registration, and no invalid airline is reported.
TEST_F(LiveryScanTest, GenericLiveriesMarkedZZZZ) {
    const fs::path folder = work / "traffic-package";
    // The marker is written once in quotes and capitals and once bare in small letters, and both
    // must work. The first section also has an atc_id, which has to be dropped for a generic
    // livery.
    testsupport::writeFile(folder / "SimObjects" / "Airplanes" / "B738" / "aircraft.cfg",
                           "[GENERAL]\r\nicao_type_designator = \"B738\"\r\n"
                           "[FLTSIM.0]\r\ntitle = \"Package B738 white\"\r\nicao_airline = \"ZZZZ\"\r\n"
                           "atc_id = \"N738ZZ\"\r\n"
                           "[FLTSIM.1]\r\ntitle = \"Package B738 grey\"\r\nicao_airline = zzzz\r\n"
                           "[FLTSIM.2]\r\ntitle = \"Package B738 Ryanair\"\r\nicao_airline = \"RYR\"\r\n");
    core::LIG_AUTOMATIC.setValue(false);
    core::lfolder[0].setValue(folder.string());
    lf_scanLiveriesDriver(true);

    const std::string xml = testsupport::readFile(core::g_liveriesScannedPath);
    EXPECT_EQ(count(xml, "<liv "), 3u);
    // The first element has an empty atcid although its section gives N738ZZ. The RYR section
    // beside the generics keeps its own airline.
    for (const char* element : {
             R"(<liv airl="ZZZ" type="B738" title="Package B738 white" atcid="" />)",
             R"(<liv airl="ZZZ" type="B738" title="Package B738 grey" atcid="" />)",
             R"(<liv airl="RYR" type="B738" title="Package B738 Ryanair" atcid="" />)",
         })
        EXPECT_NE(xml.find(element), std::string::npos) << element;
    // Other unknown codes of four letters are reported, as ABCD is in the sample folder, so this
    // shows that ZZZZ is recognised before that check.
    EXPECT_FALSE(fs::exists(g_invalidAirlineCodesPath));
}

// An exit during the scan stores nothing; what an interrupted scan leaves behind never
// reaches the next scan of the same process.
TEST_F(LiveryScanTest, InterruptedScanLeavesNothingForTheNext) {
    core::LIG_AUTOMATIC.setValue(true);
    // Set before the scan starts, so the driver meets the request at its first check.
    core::g_exitRequested.store(true);
    lf_scanLiveriesDriver(true);
    // The flag is global and must be taken back, or the second scan below would stop as well.
    core::g_exitRequested.store(false);
    EXPECT_FALSE(fs::exists(core::g_liveriesScannedPath));
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_TRUE(g_liveryTitles.empty());
    EXPECT_FALSE(core::SCAN_LIVERIES.value());

    // As a scan cut short in the middle of a folder would leave them:
    g_liveries.emplace_back("DLH", "A320", "stale", "", 1, false);
    // A title that the sample folder really contains. If the driver kept this set, the real livery
    // would be taken for a duplicate and only 34 would be stored.
    g_liveryTitles.insert("FSLTL A320 Lufthansa D-AIZA");
    lf_addIncompleteSection("stale message");
    // Runs on the stale tables on purpose, without clearing them here: the driver itself must
    // empty them before it scans.
    lf_scanLiveriesDriver(true);
    EXPECT_EQ(core::g_mainWindow.liveryCount.load(), kSampleLiveries);
    const std::string xml = testsupport::readFile(core::g_liveriesScannedPath);
    EXPECT_NE(xml.find("FSLTL A320 Lufthansa D-AIZA"), std::string::npos);
    EXPECT_EQ(xml.find("stale"), std::string::npos);
    // The one line is the duplicate title of the sample folder; a second would be the stale
    // message.
    EXPECT_EQ(fileLines(g_incompleteSectionsPath).size(), 1u);
}

// Covers the two ways a manual scan ends in an error for the user: no folder set at all, and
// folders that hold no livery.
TEST_F(LiveryScanTest, UserErrorsOfTheScan) {
    core::LIG_AUTOMATIC.setValue(false);
    try {
        lf_scanLiveriesDriver(true);
        // Reached only when the driver returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        ADD_FAILURE() << "no error 48";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "48: Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
    }

    fs::create_directories(work / "empty");
    // The folder exists, which gets past error 48 and lets the scan run to its end without a
    // result.
    core::lfolder[0].setValue((work / "empty").string());
    core::SCAN_LIVERIES.setValue(true);
    try {
        lf_scanLiveriesDriver(true);
        ADD_FAILURE() << "no error 53";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "53: no liveries found");
    }
    // After a failed scan the switch stays on, unlike after a good one, so the scan is still due
    // at the next start.
    EXPECT_TRUE(core::SCAN_LIVERIES.value());
    EXPECT_FALSE(fs::exists(core::g_liveriesScannedPath));
    // The window is global and may show the number of an earlier scan; a failed one has to bring
    // it to 0.
    EXPECT_EQ(core::g_mainWindow.liveryCount.load(), 0);
    EXPECT_NE(log.text().find("No liveries found in " + (work / "empty").string()), std::string::npos);
}

}  // namespace
}  // namespace catalogue
