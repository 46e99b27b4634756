/*
 * Tests how registration codes get tied to livery titles. They come from the atc_id of the
 * installed liveries, then from AIG-regcodes.xml, then from the user's text files, and a later
 * source overrides an earlier one. A test that installs writes its source files into the working
 * folder first, because installing the fleet is what reads them. The outcome is then checked in
 * the global tables g_regcodeTitles and g_specialTitles, in the report files under output and in
 * the captured log. The last test skips the install and calls the two readers of don't-use titles
 * directly.
 */
#include "catalogue/regcode_tables.h"

#include <gtest/gtest.h>

#include "catalogue/livery_index.h"
#include "catalogue_scenario.h"
#include "catalogue_test_support.h"
#include "support/native_path.h"

namespace {

using namespace catalogue;
using testsupport::nativeSeparators;

class RegcodeTablesTest : public cattest::CatalogueTest {
protected:
    // Source files must be written before this call, as the tables and reports are checked right
    // after it. The fleet is laid out for the cases below: two KLM liveries share PH-BXA, with
    // "retro" listed before "other", and four liveries have no atc_id, so their regcodes can come
    // only from the files.
    void installFleet() {
        install({{"DLH", "A320", "FSLTL A320 Lufthansa D-AIZA", "D-AIZA"},
                 {"DLH", "A320", "FSLTL A320 Lufthansa D-AIZB", ""},
                 {"EZY", "A320", "FSLTL A20N easyJet", ""},
                 {"KLM", "B738", "FSLTL B738 KLM", ""},
                 {"KLM", "B738", "KLM B738 retro", "PH-BXA"},
                 {"KLM", "B738", "KLM B738 other", "PH-BXA"},
                 {"GEC", "B744", "FSLTL B748F Lufthansa Cargo", "", true}});
    }
    static std::string titleOf(const char* regcode) {
        const auto it = g_regcodeTitles.find(regcode);
        return it == g_regcodeTitles.end() ? "<none>" : std::string(it->second);
    }
    std::string report() { return testsupport::readText(work.path() / "output/info/OfflineRegcodes.txt"); }
};

// The elements cover one rule each: G-EZOA is given twice so that the later element wins, one reg
// list holds a 12 and a 13 character regcode to test the length limit, and one title is not
// installed. The last two elements repeat a title, once without reg and once with an empty reg;
// both forms mark it as a don't-use title.
constexpr const char* kAigFile = R"(<?xml version="1.0" encoding="utf-8"?>
<AIG-regcodes>
  <livery title="FSLTL A320 Lufthansa D-AIZA" reg="D-AIZA" special="true"/>
  <livery title="FSLTL A20N easyJet" reg="G-EZOA, G-EZOB" special="no"/>
  <livery title="FSLTL A320 Lufthansa D-AIZB" reg="G-EZOA"/>
  <livery title="FSLTL B738 KLM" reg="PH-BXA,ABCDEFGHIJKL,ABCDEFGHIJKLM"/>
  <livery title="Not installed" reg="X-XXXX"/>
  <livery title="FSLTL B738 KLM old colours"/>
  <livery title="FSLTL B738 KLM old colours" reg=""/>
</AIG-regcodes>
)";

// Fields are separated by ";" and regcodes by ",". The first line ends in CR LF, and D-AIZB is
// found only if the CR is dropped. A single regcode reserves its title; a list does so only with
// "#" as third field, as in the Cargo line. A line with a title alone is a don't-use title, but
// "SHORT" is not taken as one. Four fields are reported as a wrong format.
constexpr const char* kUserFile =
    "FSLTL A320 Lufthansa D-AIZB;D-AIZB\r\n"
    "FSLTL B748F Lufthansa Cargo;D-ABYA, D-ABYB;#\n"
    "FSLTL B738 KLM;G-EZOB, PH-BXB\n"
    "FSLTL B738 KLM retro livery\n"
    "SHORT\n"
    "\n"
    "A;B;C;D\n"
    "FSLTL B738 KLM;PH-BXC;x\n";

TEST_F(RegcodeTablesTest, ThreeSourcesOverrideInOrder) {
    testsupport::writeFile("input/regcodesAIG/AIG-regcodes.xml", kAigFile);
    testsupport::writeFile("input/my_regcodes/mine.txt", kUserFile);
    // The two text files have no regcode in common, so the order in which the folder is listed
    // cannot change the result. The upper case extension is accepted, while the .csv file is
    // passed over.
    testsupport::writeFile("input/my_regcodes/UPPER.TXT", "FSLTL A20N easyJet;D-AIZA\n");
    testsupport::writeFile("input/my_regcodes/ignored.csv", "FSLTL A20N easyJet;D-AIZB\n");
    cattest::LogCapture log;
    installFleet();

    struct Case {
        const char* regcode;
        const char* title;
    } cases[] = {
        {"D-AIZA", "FSLTL A20N easyJet"},           // atc_id, then the XML, then a user file
        {"G-EZOA", "FSLTL A320 Lufthansa D-AIZB"},  // the later element of the XML
        {"G-EZOB", "FSLTL B738 KLM"},               // a user file over the XML
        {"PH-BXA", "FSLTL B738 KLM"},               // the XML over an atc_id
        {"ABCDEFGHIJKL", "FSLTL B738 KLM"},         // 12 characters are accepted
        {"ABCDEFGHIJKLM", "<none>"},                // 13 are not
        {"D-AIZB", "FSLTL A320 Lufthansa D-AIZB"},
        {"D-ABYA", "FSLTL B748F Lufthansa Cargo"},
        {"PH-BXB", "FSLTL B738 KLM"},
        {"PH-BXC", "<none>"},  // third field not "#"
        {"X-XXXX", "<none>"},  // title not installed
        {"", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(titleOf(c.regcode), c.title) << c.regcode;

    // Reserved: single regcodes and "#" lines; not the two-regcode line. The XML's special
    // title lost its only special regcode (D-AIZA) to a user file and is free again.
    for (const char* title : {"FSLTL A20N easyJet", "FSLTL A320 Lufthansa D-AIZB", "FSLTL B748F Lufthansa Cargo"})
        EXPECT_TRUE(gf_isSpecialTitle(gf_liveryTitleView(title))) << title;
    // The KLM title holds several regcodes, but they come from lists without a special mark, so it
    // stays free.
    for (const char* title : {"FSLTL B738 KLM", "FSLTL A320 Lufthansa D-AIZA"})
        EXPECT_FALSE(gf_isSpecialTitle(gf_liveryTitleView(title))) << title;
    // The XML gives one, mine.txt three and UPPER.TXT one. D-AIZA is given as special twice, by
    // the XML and by UPPER.TXT, and both count, although the table of regcodes holds it once.
    EXPECT_EQ(g_specialTitles.size(), 5u);  // every special regcode given

    const std::string text = report();
    // Each line is searched for anywhere in the report, so this loop does not fix their order.
    // nativeSeparators adapts the slashes to the platform, since the program prints paths in
    // native form.
    for (const std::string line : {
             "Processing input/regcodesAIG/AIG-regcodes.xml\n",
             "   regcode G-EZOA for \"FSLTL A320 Lufthansa D-AIZB\", instead of for \"FSLTL A20N easyJet\"\n",
             "   regcode PH-BXA for \"FSLTL B738 KLM\", instead of for \"KLM B738 other\"\n",
             "===> wrong regcode length \"ABCDEFGHIJKLM\" in FSLTL B738 KLM\n",
             "input/regcodesAIG/AIG-regcodes.xml: 4 new regcodes added, 2 regcodes replaced, 1 regcode defined as special\n",
             "Processing files in input/my_regcodes\n",
             "input/my_regcodes/UPPER.TXT: 0 new regcodes added, 1 regcode replaced, 1 regcode defined as special\n",
             "===> input/my_regcodes/mine.txt wrong format: A;B;C;D\n",
             "input/my_regcodes/mine.txt: 4 new regcodes added, 1 regcode replaced, 3 regcodes defined as special\n",
         })
        EXPECT_NE(text.find(nativeSeparators(line)), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("ignored.csv"), std::string::npos);
    EXPECT_EQ(text.find("X-XXXX"), std::string::npos);
    const std::string logText = log.text();
    EXPECT_NE(logText.find(nativeSeparators("===> input/my_regcodes/mine.txt wrong format: A;B;C;D")), std::string::npos);
    EXPECT_NE(logText.find(nativeSeparators(
                  "Offline regcode files processed, results can be found in \"output/info/OfflineRegcodes.txt\"")),
              std::string::npos);
    EXPECT_NE(logText.find("5 special liveries"), std::string::npos);
    // This counts distinct regcodes: two from atc_id (D-AIZA, PH-BXA), three more from the XML
    // (G-EZOA, G-EZOB and the one of 12 characters) and four more from mine.txt (D-AIZB, D-ABYA,
    // D-ABYB, PH-BXB). Replacing a title adds no entry.
    EXPECT_NE(logText.find("9 registration codes"), std::string::npos) << logText;
}

TEST_F(RegcodeTablesTest, InlineClashKeepsTheFirstLivery) {
    cattest::LogCapture log;
    installFleet();
    EXPECT_EQ(titleOf("PH-BXA"), "KLM B738 other");  // sorts before "retro" by title
    EXPECT_EQ(titleOf("D-AIZA"), "FSLTL A320 Lufthansa D-AIZA");
    EXPECT_EQ(testsupport::readText(work.path() / "output/errors/InlineRegcodes.txt"),
              "[KLM B738] PH-BXA \"KLM B738 retro\" => in use by \"KLM B738 other\"\n");
    // The livery that loses the clash also has its own atc_id blanked, so that no two liveries
    // claim the same regcode.
    for (const LiveryData& livery : g_liveries) {
        if (livery.title == "KLM B738 retro") {
            EXPECT_EQ(livery.atcId, "");
        }
    }
    EXPECT_NE(log.text().find(nativeSeparators("===> 1 in-line regcode clashes, see \"output/errors/InlineRegcodes.txt\"")),
              std::string::npos);
}

TEST_F(RegcodeTablesTest, WithoutSourcesThereIsNoReport) {
    // A report left by an earlier run has to disappear even when there is nothing new to write, or
    // it would pass for the result of this run. The folder for user files exists here but is
    // empty, which counts as having no source.
    testsupport::writeFile("output/info/OfflineRegcodes.txt", "from an earlier run\n");
    std::filesystem::create_directories("input/my_regcodes");
    cattest::LogCapture log;
    installFleet();
    EXPECT_FALSE(std::filesystem::exists("output/info/OfflineRegcodes.txt"));
    EXPECT_EQ(log.text().find("special liveries"), std::string::npos);
    EXPECT_TRUE(g_specialTitles.empty());
}

// The XML is well formed, so this is no load failure: the file is simply searched for another top
// element and yields nothing. The summary leaves out the parts on replaced and special regcodes
// when their counts are zero.
TEST_F(RegcodeTablesTest, OtherTopElementGivesAnEmptySummary) {
    testsupport::writeFile("input/regcodesAIG/AIG-regcodes.xml",
                           R"(<regcodes><livery title="FSLTL B738 KLM" reg="PH-BXZ"/></regcodes>)");
    installFleet();
    EXPECT_EQ(report(), nativeSeparators("Processing input/regcodesAIG/AIG-regcodes.xml\n"
                                         "input/regcodesAIG/AIG-regcodes.xml: 0 new regcodes added\n"));
}

TEST_F(RegcodeTablesTest, ReservationFollowsTheSpecialRegcodes) {
    // AIG-regcodes.xml reserves two titles; the user's files move their regcodes around.
    testsupport::writeFile("input/regcodesAIG/AIG-regcodes.xml", R"(<AIG-regcodes>
  <livery title="FSLTL A320 Lufthansa D-AIZA" reg="D-AIZA" special="1"/>
  <livery title="FSLTL B738 KLM" reg="PH-BXA, PH-BXB" special="Y"/>
  <livery title="FSLTL A20N easyJet" reg="G-EZOA" special="false"/>
</AIG-regcodes>)");
    // A reservation belongs to the regcode and the line that gave it, not to the title for good.
    // D-AIZA and PH-BXA lose their special state when this list takes them over. G-EZOA was not
    // special in the XML, and becomes so here because it stands alone on its line.
    testsupport::writeFile("input/my_regcodes/a.txt",
                           "KLM B738 retro;D-AIZA, PH-BXA\n"  // two regcodes: reserves nothing
                           "FSLTL A320 Lufthansa D-AIZB;G-EZOA\n");  // one regcode: reserves
    installFleet();
    struct Case {
        const char* title;
        bool reserved;
    } cases[] = {
        {"FSLTL A320 Lufthansa D-AIZA", false},  // its only special regcode moved away
        {"FSLTL B738 KLM", true},                // still holds PH-BXB
        {"KLM B738 retro", false},               // took special regcodes without a mark of its own
        {"FSLTL A320 Lufthansa D-AIZB", true},
        {"FSLTL A20N easyJet", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_isSpecialTitle(gf_liveryTitleView(c.title)), c.reserved) << c.title;
    EXPECT_EQ(titleOf("PH-BXB"), "FSLTL B738 KLM");
    EXPECT_EQ(titleOf("D-AIZA"), "KLM B738 retro");
}

TEST_F(RegcodeTablesTest, BadFilesAndLinesAreReported) {
    testsupport::writeFile("input/regcodesAIG/AIG-regcodes.xml", "<AIG-regcodes><livery title=\"x\"");
    // The first line keeps PH-BXZ although its second regcode is too long. The line ";" has only
    // empty fields and is skipped without a message.
    testsupport::writeFile("input/my_regcodes/b.TxT",
                           "FSLTL B738 KLM;PH-BXZ,ABCDEFGHIJKLM\n"
                           ";\n"
                           "FSLTL B738 KLM;PH-1;PH-2;PH-3\n");
    testsupport::writeFile("input/my_regcodes/empty.txt", "");
    cattest::LogCapture log;
    installFleet();
    // The whole report is compared, so an extra line would fail too. The broken XML gets a failure
    // line and no summary, and the user's files are still processed. The empty file leaves no
    // trace. For a text file the length message names the file, where for the XML it names the
    // title.
    EXPECT_EQ(report(), nativeSeparators("Processing input/regcodesAIG/AIG-regcodes.xml\n"
                                         "===>  Failed to load regcode file input/regcodesAIG/AIG-regcodes.xml\n"
                                         "Processing files in input/my_regcodes\n"
                                         "===> wrong regcode length \"ABCDEFGHIJKLM\" in input/my_regcodes/b.TxT\n"
                                         "===> input/my_regcodes/b.TxT wrong format: FSLTL B738 KLM;PH-1;PH-2;PH-3\n"
                                         "input/my_regcodes/b.TxT: 1 new regcode added\n"));
    EXPECT_EQ(titleOf("PH-BXZ"), "FSLTL B738 KLM");
    // The line with PH-BXZ reserves nothing: it gave two regcodes, even though one was refused.
    EXPECT_TRUE(g_specialTitles.empty());
    EXPECT_NE(log.text().find(nativeSeparators("===> input/my_regcodes/b.TxT wrong format: FSLTL B738 KLM;PH-1;PH-2;PH-3\n")),
              std::string::npos);
}

TEST_F(RegcodeTablesTest, DontUseTitles) {
    testsupport::writeFile("input/regcodesAIG/AIG-regcodes.xml", kAigFile);
    // kUserFile ends with a newline, so the added lines stand on their own. They repeat one
    // don't-use title and one title with a regcode, which are reported with different messages.
    testsupport::writeFile("input/my_regcodes/mine.txt",
                           std::string(kUserFile) + "FSLTL B738 KLM retro livery\nFSLTL B738 KLM;PH-BXD\n");
    // The list is global and the readers are called without an install, so the test empties it
    // before and after to stay independent of other tests.
    g_dontUseTitles.clear();
    cattest::LogCapture log;
    lf_readDontUseTitlesAig();
    lf_readDontUseTitlesTxt();
    // The order shows the XML title first, then the user's. A repeated title is stored once. The
    // inner parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(g_dontUseTitles, (std::vector<std::string>{"FSLTL B738 KLM old colours", "FSLTL B738 KLM retro livery"}));
    const std::string text = log.text();
    for (const char* line :
         {"===> don't use title \"FSLTL B738 KLM old colours\" not unique in file input/regcodesAIG/AIG-regcodes.xml",
          "1 don't use title read from files in input/regcodesAIG/AIG-regcodes.xml",
          "===> don't use title \"FSLTL B738 KLM retro livery\" not unique in file input/my_regcodes/mine.txt",
          "===> title \"FSLTL B738 KLM\" not unique in file input/my_regcodes/mine.txt",
          "1 don't use title read from files in input/my_regcodes"})
        EXPECT_NE(text.find(nativeSeparators(line)), std::string::npos) << line << "\nin:\n" << text;
    g_dontUseTitles.clear();
}

}  // namespace
