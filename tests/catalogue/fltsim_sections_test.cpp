/*
 * Feeds the lines of [fltsim.N] sections to the section parsers and compares the livery records
 * and the reports they produce. The lines go in as plain string vectors. The records come back as
 * LiveryData and are flattened to one text each, while refusals and corrections land in global
 * lists such as g_incompleteSections and g_invalidAirlineCodes, read through linesOf. Those lists
 * and the set of titles already taken outlive a call, so the reference data must be filled before
 * each independent case and cleared at the end. The IVAO variant also needs real texture folders
 * on disk, which its tests create in a temporary folder.
 */
#include "catalogue/fltsim_sections.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/native_path.h"

#include "catalogue/livery_codes.h"
#include "livery_reference.h"
#include "support/temp_folder.h"

namespace catalogue {
namespace {

using testing::fillLiveryReference;
using testing::linesOf;

// Gives "airline model|title|registration", with "|cargo" added for a cargo livery. An empty
// registration still leaves its bar, so "DLH A320|t1|" has none and "DLH B748|t13||cargo" is a
// cargo livery without one.
std::string describe(const LiveryData& l) {
    return l.airline + " " + l.model + "|" + l.title + "|" + l.atcId + (l.cargo ? "|cargo" : "");
}

// Surrounds each test with filled and cleared reference data. Calls within one test still share
// the titles taken and the reports, which some tests rely on and the table loops undo by filling
// again.
class SectionTest : public ::testing::Test {
protected:
    void SetUp() override { fillLiveryReference(); }
    void TearDown() override { testing::clearLiveryReference(); }

    // Runs one section with fixed folder number, cfg path and folder, so that expected reports can
    // be written out literally. It returns just the records; reports stay in the global lists for
    // the caller to inspect.
    std::vector<std::string> records(std::vector<std::string> section, const std::string& model = "A320") {
        std::list<LiveryData> made;
        lf_procesFltSimSection(made, 1, section, model, "/c/pkg/aircraft.cfg", "/c/pkg");
        std::vector<std::string> texts;
        for (const LiveryData& l : made) texts.push_back(describe(l));
        return texts;
    }
};

// The result is text with three outcomes: the digits of a numbered header, "10000" for a
// recognised header whose number is unusable, and an empty string for a line that does not count
// as a header. A comment after the bracket is accepted, but other text there, as in "[fltsim.1]
// x", makes the number unusable. The spelling matters too: "[fltsim.x]" gives "10000" and
// "[Fltsim.x]" gives nothing.
TEST(FltsimNumber, HeaderLines) {
    struct Case {
        const char* line;
        const char* number;
    };
    const Case cases[] = {
        {"[fltsim.0]", "0"},
        {"  [FLTSIM.12]  ", "12"},
        {"[FltSim.3]", "3"},
        {"[FLTSIM.3] ; old livery", "3"},
        {"[fltsim.x]", "10000"},
        {"[FLTSIM.]", "10000"},
        {"[fltsim.1] x", "10000"},
        {"// [fltsim.4]", ""},
        {";[FLTSIM.5]", ""},
        {"  ; [fltsim.5]", ""},
        {"[GENERAL]", ""},
        {"title = x", ""},
        {"[Fltsim.x]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lf_fltsimNumber(c.line), c.number) << c.line;
}

// The sections may stand in any order, but their numbers must form 0, 1, 2 and so on. The number
// reported is the one found where the sorted run breaks: 1, 2, 3 has 1 in place of 0, so .x=1; 0,
// 1, 1 has 1 in place of 2, so .x=1 again; 0, 2 has 2 in place of 1, so .x=2. Commented-out
// headers take no part.
TEST(FltsimNumbering, NumbersMustRunFromZeroWithoutGap) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool accepted;
        // Empty here means that g_invalidCfgFiles must stay empty, which is not the same as
        // accepted: a number with too many digits is refused without a line in either list.
        const char* invalidLine;  // in g_invalidCfgFiles, or empty
        // A file without a section is refused but goes to its own list, not to the invalid files.
        bool empty;               // listed in g_emptyCfgFiles
    };
    const Case cases[] = {
        {"in any order", {"[fltsim.1]", "x", "[FLTSIM.0]", "[fltsim.2]"}, true, "", false},
        {"no zero", {"[fltsim.1]", "[fltsim.2]", "[fltsim.3]"}, false,
         "f.cfg contains non-consecutive [fltsim.x] numbers at .x=1", false},
        {"repeat", {"[fltsim.0]", "[fltsim.1]", "[fltsim.1]"}, false,
         "f.cfg contains non-consecutive [fltsim.x] numbers at .x=1", false},
        {"gap", {"[fltsim.0]", "[fltsim.2]"}, false, "f.cfg contains non-consecutive [fltsim.x] numbers at .x=2",
         false},
        {"without a number", {"[fltsim.0]", "[fltsim.x]", "[fltsim.1]"}, false,
         "f.cfg contains a [fltsim.] section without a number", false},
        {"too many digits", {"[fltsim.0]", "[fltsim.99999999999]"}, false, "", false},
        {"no section", {"[GENERAL]", "icao_type_designator = A320"}, false, "", true},
        {"commented-out header", {"[fltsim.0]", ";[fltsim.1]", "// [fltsim.7]"}, true, "", false},
    };
    for (const Case& c : cases) {
        // The report lists grow with each call, so without a fresh fill a case would also see the
        // lines of the cases before it.
        fillLiveryReference();
        EXPECT_EQ(lf_checkFltsimNumbering(c.lines, "f.cfg"), c.accepted) << c.name;
        const auto invalid = linesOf(g_invalidCfgFiles);
        // Looks at the first character, so an empty text selects the branch that expects no
        // report.
        if (*c.invalidLine)
            EXPECT_EQ(invalid, std::vector<std::string>{c.invalidLine}) << c.name;
        else
            EXPECT_TRUE(invalid.empty()) << c.name;
        EXPECT_EQ(g_emptyCfgFiles.size(), c.empty ? 1u : 0u) << c.name;
    }
    // This test has no fixture, so it has to clear the global lists itself.
    testing::clearLiveryReference();
}

// Each row is a whole section with its type, followed by the records and the reports expected from
// it. Comparing the reports in each row also proves that silent refusals are silent: a title with
// the STUB suffix or one starting with PMDG gives neither a record nor a report.
TEST_F(SectionTest, KeysValuesAndRecords) {
    struct Case {
        const char* name;
        // Quotes decide where a title ends. A quoted title stops at its closing quote, so the
        // comment after it is cut, whereas an unquoted "Plain title ; note" is kept whole. An
        // unclosed quote leaves the title unset, so a later title line is taken instead of being
        // counted as a second one.
        std::vector<std::string> section;
        // The type matters when a section names no airline: the light C172 becomes a private
        // livery with code PVT, while the heavy B748 yields no record and is reported as
        // incomplete.
        std::string model;
        // One section can give several records. "EWG, DLH, CLH, DLH" is sorted and stripped of its
        // repeat, giving CLH, DLH and EWG with the same title. DLHX and FDXC lose their fourth
        // letter first. Empty, ZZZZ-like and house codes turn into ZZZ, and such a record carries
        // no registration even if the section has one.
        std::vector<std::string> records;
        // A repeated key refuses the whole section. A commented key counts as a repeat when it
        // stands between other keys, as "// icao_airline = BAW" does, but comments and blank lines
        // at the end of the section are dropped before keys are read.
        std::vector<std::string> incomplete;
        // An invalid code costs just its own record: with "ABCD, BAW" the first is reported and
        // the second still becomes a livery.
        std::vector<std::string> invalidAirlines;
    };
    // Reports on incomplete sections start with the folder, while those on invalid airlines name
    // the cfg file.
    const std::string folder = "/c/pkg";
    // A registration is used if it is a single one, has no wild card and is neither too short
    // (D-AB) nor too long (13 characters). A refused one counts as unset, so D-AI* followed by
    // D-AIZB gives D-AIZB, whereas two usable lines refuse the section. Cargo parking makes a
    // cargo livery unless a gate is listed beside it: ramp_cargo does, "GATE, CARGO" does not.
    const Case cases[] = {
        {"quoted title with comment, capital key",
         {"[FLTSIM.0]", "TITLE = \"FSLTL A320 Lufthansa\" ; first", "icao_airline = \"DLH\"", "atc_id = \"D-AIZA\""},
         "A320", {"DLH A320|FSLTL A320 Lufthansa|D-AIZA"}, {}, {}},
        {"unquoted title keeps its comment",
         {"[fltsim.0]", "title = Plain title ; note", "icao_airline = DLH"}, "A320",
         {"DLH A320|Plain title ; note|"}, {}, {}},
        {"three airlines, sorted, one title",
         {"[fltsim.0]", "title = \"Group\"", "icao_airline = \"EWG, DLH, CLH, DLH\""}, "A320",
         {"CLH A320|Group|", "DLH A320|Group|", "EWG A320|Group|"}, {}, {}},
        {"lower case airline", {"[fltsim.0]", "title = t1", "icao_airline = dlh"}, "A320", {"DLH A320|t1|"}, {}, {}},
        {"empty airline is generic", {"[fltsim.0]", "title = t2", "icao_airline = \"\"", "atc_id = D-ABCD"}, "A320",
         {"ZZZ A320|t2|"}, {}, {}},
        {"ZZZZecorder is generic", {"[fltsim.0]", "title = t3", "icao_airline = ZZZZecorder"}, "A320",
         {"ZZZ A320|t3|"}, {}, {}},
        {"house code is generic, loses registration",
         {"[fltsim.0]", "title = t4", "atc_id = N1234X", "icao_airline = BOE"}, "A320", {"ZZZ A320|t4|"}, {}, {}},
        {"fourth letter X or C cut", {"[fltsim.0]", "title = t5", "icao_airline = DLHX, FDXC"}, "A320",
         {"DLH A320|t5|", "FDX A320|t5|"}, {}, {}},
        {"invalid airline drops only its code", {"[fltsim.0]", "title = t6", "icao_airline = ABCD, BAW"}, "A320",
         {"BAW A320|t6|"}, {}, {"ABCD         in /c/pkg/aircraft.cfg [fltsim.0]"}},
        {"private fix", {"[fltsim.0]", "title = t7", "icao_airline = PRIV"}, "A320", {"PVT A320|t7|"}, {}, {}},
        {"light type without airline is private", {"[fltsim.0]", "title = t8"}, "C172", {"PVT C172|t8|"}, {}, {}},
        {"heavy type without airline", {"[fltsim.0]", "title = t9"}, "B748", {},
         {folder + " [fltsim.0] empty icao_airline="}, {}},
        {"missing title", {"[fltsim.0]", "icao_airline = DLH"}, "A320", {}, {folder + " [fltsim.0] misses title"}, {}},
        {"second title", {"[fltsim.0]", "title = a", "title = b", "icao_airline = DLH"}, "A320", {},
         {folder + " [fltsim.0] has more than one title key"}, {}},
        {"second airline line", {"[fltsim.0]", "title = t10", "icao_airline = DLH", "// icao_airline = BAW", "atc_id = D-AIZA"}, "A320",
         {}, {folder + " [fltsim.0] has more than one icao_airline key"}, {}},
        {"second parking types", {"[fltsim.0]", "title = t11", "atc_parking_types = GATE", "atc_parking_types = RAMP"},
         "A320", {}, {folder + " [fltsim.0] has more than one atc_parking_types key"}, {}},
        {"second registration", {"[fltsim.0]", "title = t12", "atc_id = D-AIZA", "atc_id=D-AIZB"}, "A320", {},
         {folder + ", [fltsim.0], has more than one atc_id key"}, {}},
        {"cargo parking", {"[fltsim.0]", "title = t13", "icao_airline = DLH", "atc_parking_types = ramp_cargo"},
         "B748", {"DLH B748|t13||cargo"}, {}, {}},
        {"gate and cargo is no cargo",
         {"[fltsim.0]", "title = t14", "icao_airline = DLH", "atc_parking_types = \"GATE, CARGO\""}, "B748",
         {"DLH B748|t14|"}, {}, {}},
        {"short registration ignored", {"[fltsim.0]", "title = t15", "icao_airline = DLH", "atc_id = D-AB"}, "A320",
         {"DLH A320|t15|"}, {}, {}},
        {"registration with comment", {"[fltsim.0]", "title = t16", "icao_airline = DLH", "atc_id = D-AIZA ; old"},
         "A320", {"DLH A320|t16|D-AIZA"}, {}, {}},
        {"two registrations give none", {"[fltsim.0]", "title = t17", "icao_airline = DLH", "atc_id = D-AIZA, D-AIZB"},
         "A320", {"DLH A320|t17|"}, {}, {}},
        {"wild card registration", {"[fltsim.0]", "title = t18", "icao_airline = DLH", "atc_id = D-AI*"}, "A320",
         {"DLH A320|t18|"}, {}, {}},
        {"too long registration", {"[fltsim.0]", "title = t19", "icao_airline = DLH", "atc_id = ABCDEFGHIJKLM"},
         "A320", {"DLH A320|t19|"}, {}, {}},
        {"stub suppressed", {"[fltsim.0]", "title = A320 base-STUB", "icao_airline = DLH"}, "A320", {}, {}, {}},
        {"PMDG skipped", {"[fltsim.0]", "title = PMDG 737 house", "icao_airline = DLH"}, "A320", {}, {}, {}},
        {"a refused registration counts as unset: the next atc_id line is read",
         {"[fltsim.0]", "title = t21", "icao_airline = DLH", "atc_id = D-AI*", "atc_id = D-AIZB"}, "A320",
         {"DLH A320|t21|D-AIZB"}, {}, {}},
        {"registration that is only a comment", {"[fltsim.0]", "title = t22", "icao_airline = DLH", "atc_id = ; none"},
         "A320", {"DLH A320|t22|"}, {}, {}},
        {"an unclosed quote leaves the title unset",
         {"[fltsim.0]", "title = \"broken", "icao_airline = DLH", "title = t23"}, "A320", {"DLH A320|t23|"}, {}, {}},
        {"trailing comments and blanks are no part",
         {"[fltsim.0]", "title = t20", "icao_airline = DLH", "", "// atc_id=D-AIZA", ""}, "A320",
         {"DLH A320|t20|"}, {}, {}},
    };
    for (const Case& c : cases) {
        // Also forgets the titles taken, so that rows stay independent of each other.
        fillLiveryReference();
        // Must run before the two list checks, because this call is what fills the lists.
        EXPECT_EQ(records(c.section, c.model), c.records) << c.name;
        EXPECT_EQ(linesOf(g_incompleteSections), c.incomplete) << c.name;
        EXPECT_EQ(linesOf(g_invalidAirlineCodes), c.invalidAirlines) << c.name;
    }
}

// The second call deliberately runs on the state left by the first. The title is taken by then, so
// even another airline, BAW, gets no record, and the report names the later section.
TEST_F(SectionTest, TitleTakenOnceAcrossSections) {
    EXPECT_EQ(records({"[fltsim.0]", "title = Same", "icao_airline = DLH"}).size(), 1u);
    EXPECT_TRUE(records({"[fltsim.1]", "title = Same", "icao_airline = BAW"}).empty());
    EXPECT_EQ(linesOf(g_incompleteSections),
              std::vector<std::string>{"/c/pkg [fltsim.1] title \"Same\" already exists"});
}

TEST_F(SectionTest, DontUseTitleAndStubSwitch) {
    // Added after SetUp has filled the reference data. A title on this list is dropped without a
    // report, as the last check of the test confirms.
    g_dontUseTitles.push_back("Retro");
    EXPECT_TRUE(records({"[fltsim.0]", "title = Retro", "icao_airline = DLH"}).empty());
    core::SUPPRESS_STUB.setValue(false);
    EXPECT_EQ(records({"[fltsim.0]", "title = A320 base-STUB", "icao_airline = DLH"}).size(), 1u);
    EXPECT_TRUE(g_incompleteSections.empty());
}

// The returned records are ignored here; what counts is that both replacements are logged in call
// order, each with the code found and the cfg path.
TEST_F(SectionTest, FixMessagesOfPrivateAndGovernmentCodes) {
    records({"[fltsim.0]", "title = t1", "icao_airline = BOTH"});
    records({"[fltsim.0]", "title = t2", "icao_airline = GOVT"});
    EXPECT_EQ(linesOf(g_fixMessages), (std::vector<std::string>{
                                          "Fix: BOTH found in /c/pkg/aircraft.cfg changed into PVT",
                                          "Fix: GOVT found in /c/pkg/aircraft.cfg changed into PVT",
                                      }));
}

// Uses a real directory tree, because the IVAO parser checks that the texture folder named by the
// section exists.
class IvaoSectionTest : public SectionTest {
protected:
    testsupport::TempFolder temp;
    // Only builds the path. The tests create the texture folders below it, and create_directories
    // makes the parents as well.
    std::filesystem::path folder() const { return temp / "IVAO_MTL/SimObjects/Airplanes/IVAO_A320"; }

    // This parser returns a single record instead of filling a list, and an empty airline marks a
    // refused section. That case is mapped to an empty text, since describe would turn an empty
    // record into " ||".
    std::string ivao(std::vector<std::string> section, const std::string& model = "A320") {
        const std::filesystem::path f = folder();
        LiveryData l = lf_procesIvaoFltSimSection(2, section, model, (f / "aircraft.cfg").string(), f.string());
        return l.airline.empty() ? std::string{} : describe(l);
    }
};

// The airline is read from the title, right after the model, with or without a blank: "A320 DLH
// Lufthansa" and "A320DLH two" both give DLH, but "Airbus DLH" gives none. A house code such as
// BOE again becomes ZZZ and loses its registration. Unlike the ordinary parser, this one keeps the
// comment behind a registration.
TEST_F(IvaoSectionTest, AirlineFromTitleAndTextureFolder) {
    std::filesystem::create_directories(folder() / "texture.DLH");
    // Lower case on purpose: the section says BOE, so the row passes on a case-sensitive file
    // system only if the parser compares names without regard to case.
    std::filesystem::create_directories(folder() / "texture.boe");
    const std::string f = folder().string();
    struct Case {
        const char* name;
        std::vector<std::string> section;
        std::string record;
        std::vector<std::string> incomplete;
    };
    const Case cases[] = {
        {"airline after the model", {"[fltsim.0]", "title = \"A320 DLH Lufthansa\"", "texture = DLH", "atc_id = D-AIZA ; x"},
         "DLH A320|A320 DLH Lufthansa|D-AIZA ; x", {}},
        {"texture letter case ignored", {"[fltsim.0]", "title = A320 BOE house", "texture = BOE", "atc_id = N12345"},
         "ZZZ A320|A320 BOE house|", {}},
        {"refused registration", {"[fltsim.0]", "title = A320DLH two", "texture = DLH", "atc_id = G-BAFM"},
         "DLH A320|A320DLH two|", {}},
        {"missing texture folder", {"[fltsim.0]", "title = A320 DLH x", "texture = BAW"}, "",
         {f + testsupport::nativeSeparators("/texture.BAW") + " [fltsim.0] does not exist"}},
        {"no airline in title", {"[fltsim.0]", "title = Airbus DLH", "texture = DLH"}, "",
         {f + " [fltsim.0] misses airlinecode in title"}},
        {"second title", {"[fltsim.0]", "title = A320 DLH a", "title = A320 DLH b", "texture = DLH"}, "",
         {f + " [fltsim.0] has more than one title key"}},
    };
    for (const Case& c : cases) {
        // Resets the reports and titles; the texture folders on disk stay for the following rows.
        fillLiveryReference();
        EXPECT_EQ(ivao(c.section), c.record) << c.name;
        EXPECT_EQ(linesOf(g_incompleteSections), c.incomplete) << c.name;
    }
}

// The title set is shared between the two calls, so the second section is refused although its
// texture folder and airline are valid. The wording differs from that of the ordinary parser, with
// the title at the end.
TEST_F(IvaoSectionTest, RepeatedTitleIsReported) {
    std::filesystem::create_directories(folder() / "texture.DLH");
    EXPECT_FALSE(ivao({"[fltsim.0]", "title = A320 DLH", "texture = DLH"}).empty());
    EXPECT_TRUE(ivao({"[fltsim.1]", "title = A320 DLH", "texture = DLH"}).empty());
    EXPECT_EQ(linesOf(g_incompleteSections),
              std::vector<std::string>{folder().string() + " [fltsim.1] title already exists: A320 DLH"});
}

}  // namespace
}  // namespace catalogue
