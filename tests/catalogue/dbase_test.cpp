/*
 * Runs dbase.xml files through gf_readDbaseFile and checks the global lists it fills, the lines it
 * logs and the lookups that work on those lists. The input is either a committed fixture or a
 * readable source that the scrambler turns into the stored form inside a temporary folder. The
 * lists belong to the whole process, so the tests clear them around their reads, and a lookup
 * means something only after a read or after a list was set by hand. Two tests also compare
 * committed files with what the scrambler writes from their sources.
 */
#include "catalogue/dbase.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/detail/publisher_patterns.h"
#include "catalogue_test_support.h"
#include "core/errors.h"

namespace {

using namespace catalogue;
using cattest::LogCapture;

// Metres in a nautical mile. The reader stores half wingspans in nautical miles, so the tests turn
// metres into the same unit: 35.80 m gives 35.80 * 0.5 / 1852, about 0.00967.
constexpr double kNm = 1852.0;

class DbaseTest : public ::testing::Test {
protected:
    // Cleared before and after, so a test neither sees lists left by an earlier one nor leaves its
    // own to tests outside this fixture.
    void SetUp() override { gf_clearDbase(); }
    void TearDown() override { gf_clearDbase(); }
    testsupport::TempFolder folder;
};

TEST_F(DbaseTest, ReadsEveryListOfTheFixtureUnscrambled) {
    // Opened before the read, because the lines checked at the end of the test are written while
    // the file is being read.
    LogCapture log;
    ASSERT_TRUE(gf_readDbaseFile(cattest::fixturePath("dbase.xml")));

    EXPECT_EQ(g_validModels, (CodeSet{"A20N", "A319", "A320", "A321", "B38M", "B738", "B744", "B77W", "C172", "C56X",
                                      "EC35", "F16", "J3", "PA28"}));
    EXPECT_EQ(g_highPerfTypes, (CodeSet{"F16"}));
    // A320 stands in both the heavy and the large list. The reader keeps both entries, and the
    // choice between them is left to gf_typeCategory.
    EXPECT_EQ(g_heavyTypes, (CodeSet{"A320", "B744", "B77W"}));
    EXPECT_EQ(g_largeTypes, (CodeSet{"A20N", "A319", "A320", "A321", "B38M", "B738"}));
    EXPECT_EQ(g_buzjetTypes, (CodeSet{"C56X"}));
    EXPECT_EQ(g_rotorcraftTypes, (CodeSet{"EC35"}));
    EXPECT_EQ(g_cargoTypes, (CodeSet{"B744"}));
    EXPECT_EQ(g_similarGroups, (std::vector<std::vector<std::string>>{{"A319", "A320", "A321"}, {"B38M", "B738"}}));
    EXPECT_EQ(g_icaoAirlines, (CodeSet{"DLH", "EZY", "KLM", "RYR"}));
    EXPECT_EQ(g_cargoOperators, (CodeSet{"CLX"}));
    // Sorted, the repeated group once.
    ASSERT_EQ(g_publisherPatterns.size(), 3u);
    // The first string of a group is the publisher's name and the rest are its patterns. "broken("
    // is no valid expression but stays in the list, since the search can still find it as plain
    // text.
    EXPECT_EQ(g_publisherPatterns[0], (std::vector<std::string>{"BrokenPub", "broken("}));
    EXPECT_EQ(g_publisherPatterns[1], (std::vector<std::string>{"ExamplePub", "expub_", "example-scenery"}));
    EXPECT_EQ(g_publisherPatterns[2], (std::vector<std::string>{"SampleWorks", "smpw-", "sample[0-9]+works"}));

    // The first A320 entry wins; the larger repeat still raises the maximum.
    EXPECT_EQ(g_wingspans.size(), 4u);
    EXPECT_DOUBLE_EQ(g_wingspans.at("A320"), 35.80 * 0.5 / kNm);
    // 99.0 m is the larger A320 entry. It counts for the maximum although the A320 itself keeps
    // 35.80 m, so g_maxHalfSpan can exceed every value in g_wingspans.
    EXPECT_DOUBLE_EQ(g_maxHalfSpan, 99.0 * 0.5 / kNm);
    EXPECT_FALSE(g_wingspans.contains("B752"));

    ASSERT_EQ(g_dbaseRegistrations.size(), 6u);
    const auto& klm = g_dbaseRegistrations.at("PH-XBA");  // the first of two records
    EXPECT_EQ(klm.airline, "KLM");
    EXPECT_EQ(klm.model, "B738");
    EXPECT_FALSE(klm.cargo);
    const auto& ryanair = g_dbaseRegistrations.at("EI-XRA");
    // The operator is kept apart from the airline: this record has RYR as its airline and RUK as
    // its operator.
    EXPECT_EQ(ryanair.operatorCode, "RUK");
    EXPECT_FALSE(ryanair.cargo);
    EXPECT_TRUE(g_dbaseRegistrations.at("LX-XCA").cargo);
    EXPECT_EQ(g_dbaseRegistrations.at("D-AXNA").airline, "DLH");  // stored plain, accepted
    // A record may have an empty airline and still be valid, so an empty airline must not be taken
    // to mean that there is no record.
    const auto& privat = g_dbaseRegistrations.at("N123XA");
    EXPECT_EQ(privat.airline, "");
    EXPECT_EQ(privat.model, "C172");
    EXPECT_TRUE(privat.cargo);
    EXPECT_FALSE(g_dbaseRegistrations.contains("G-XBAD"));

    const std::string text = log.text();
    for (const char* line : {"===> Unencrypted airline DLH in decrypt airl?",
                             "===> decrypt airl \"KLMXY\" error in section ICAO_airlines, skipped",
                             "===> wingspan model B752 is no valid model, skipped", "===> regcode PH-XBA already exists",
                             "===> decrypt airl \"EZYX\" error in the record of regcode G-XBAD, skipped", "EXCEPTION ",
                             "6 dbase records from \""})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

TEST_F(DbaseTest, LoadFailuresAreUserError60) {
    // The inner element is never closed, so the parser meets the wrong end tag. The other file
    // does not exist, and both causes must end in the same error number.
    testsupport::writeFile(folder / "broken.xml", "<aircrafts><aircraft types=\"x\"></aircrafts>");
    for (const auto& file : {folder / "missing.xml", folder / "broken.xml"}) {
        try {
            gf_readDbaseFile(file);
            FAIL() << file;
        } catch (const nwk::UserErrorException& e) {
            // Only the start of the message is compared, because the reason after it depends on
            // what went wrong.
            const std::string expected = "60: \"" + file.string() + "\" not read because of ";
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
        }
    }
}

TEST_F(DbaseTest, MissingOrEmptyRequiredSectionIsUserError61) {
    struct Case {
        const char* section;
        const char* item;
        const char* attribute;
    } cases[] = {
        {"aircrafts", "aircraft", "types"},     {"high_performance", "hpf", "types"}, {"heavy", "hvy", "types"},
        {"large", "lar", "types"},              {"buzjet", "bzj", "types"},           {"rotorcraft", "rot", "types"},
        {"cargo_types", "cargo_type", "types"}, {"ICAO_airlines", "ICAO", "codes"},   {"cargo_operators", "ICAO", "codes"},
    };
    for (const auto& c : cases) {
        const std::string full = cattest::minimalDbaseSource();
        // Each section is tried twice, once absent and once holding nothing but separators, and
        // both must give the same message. The dot does not match a line break and each section of
        // the minimal source has a line of its own, so the pattern takes out that one section.
        for (bool keepEmptyElement : {false, true}) {
            // Drop the section, or leave it with an attribute holding only commas and blanks.
            const std::regex section(std::string("<") + c.section + ">.*</" + c.section + ">\n");
            const std::string replacement = keepEmptyElement ? std::string("<") + c.section + "><" + c.item + " " +
                                                                   c.attribute + "=\" , ,\"/></" + c.section + ">\n"
                                                             : std::string();
            cattest::writeStoredDbase(folder / "dbase.xml", std::regex_replace(full, section, replacement));
            // Each round starts from empty lists, so codes read in the round before cannot stand
            // in for the section under test.
            gf_clearDbase();
            try {
                gf_readDbaseFile(folder / "dbase.xml");
                // ADD_FAILURE lets the loop go on, so one run reports each section that was
                // wrongly accepted, where FAIL would leave the test at the first.
                ADD_FAILURE() << c.section << " not required";
            } catch (const nwk::UserErrorException& e) {
                EXPECT_EQ(std::string(e.what()), fmt::format("61: In an xml file section {} {} {} is empty ", c.section,
                                                             c.item, c.attribute));
            }
        }
    }
}

TEST_F(DbaseTest, OptionalSectionsMayBeMissing) {
    LogCapture log;
    cattest::writeStoredDbase(folder / "dbase.xml", cattest::minimalDbaseSource());
    EXPECT_TRUE(gf_readDbaseFile(folder / "dbase.xml"));
    EXPECT_TRUE(g_dbaseRegistrations.empty());
    EXPECT_TRUE(g_similarGroups.empty());
    // With no publisher groups the search answers "unknown" and not an empty string.
    EXPECT_EQ(gf_findPublisher("/any/path"), "unknown");
    EXPECT_NE(log.text().find("0 dbase records from"), std::string::npos);
    // Without any wingspan every category still has a usable size.
    for (double halfSpan : g_categoryHalfSpans) EXPECT_GT(halfSpan, 0.0);
}

TEST_F(DbaseTest, EmptyListPiecesAreDropped) {
    // Stored text written directly: the generator itself never writes empty pieces.
    cattest::writeStoredDbase(folder / "dbase.xml", cattest::minimalDbaseSource());
    std::string stored = testsupport::readFile(folder / "dbase.xml");
    // 7 is the length of types=", so the text lands right after the opening quote of the first
    // such attribute, the one of the aircrafts section. It puts two blank pieces before the seven
    // real types, and the count must stay at 7.
    stored.replace(stored.find("types=\"") + 7, 0, " , ,");
    testsupport::writeFile(folder / "dbase.xml", stored);
    gf_readDbaseFile(folder / "dbase.xml");
    EXPECT_FALSE(g_validModels.contains(""));
    EXPECT_EQ(g_validModels.size(), 7u);
}

TEST_F(DbaseTest, RegistrationLookupRetriesWithDash) {
    gf_readDbaseFile(cattest::fixturePath("dbase.xml"));
    struct Case {
        const char* query;
        const char* airline;  // nullptr: no record
    } cases[] = {
        {"PH-XBA", "KLM"}, {"PHXBA", "KLM"},  {"DAXNA", "KLM"},  // "DA-XNA" wins over "D-AXNA"
        {"D-AXNA", "DLH"}, {"EIXRA", "RYR"},  {"N123XA", ""},    {"LXXCA", "CLX"},
        {"PH-XB", nullptr}, {"PHXB", nullptr}, {"D-AXN", nullptr}, {"", nullptr}, {"ZZZZZZ", nullptr},
    };
    // An exact match comes first, then the query is tried with a dash put in. "DAXNA" could be
    // "DA-XNA" or "D-AXNA", and the dash after the second character wins. Shortened registrations
    // such as "PH-XB" find nothing, so there is no prefix search.
    for (const auto& c : cases) {
        const auto record = gf_lookupRegistration(c.query);
        EXPECT_EQ(record.has_value(), c.airline != nullptr) << c.query;
        EXPECT_EQ(gf_isKnownRegistration(c.query), c.airline != nullptr) << c.query;
        // An empty string comes back both for no record and for a record without an airline.
        // "N123XA" and "ZZZZZZ" look alike here and differ only in the two checks above.
        EXPECT_EQ(gf_airlineOfRegistration(c.query), c.airline ? c.airline : "") << c.query;
    }
    EXPECT_EQ(gf_operatorOfRegistration("EIXRA"), "RUK");
    EXPECT_EQ(gf_operatorOfRegistration("PHXBA"), "");
    EXPECT_EQ(gf_modelOfRegistration("LX-XCA"), "B744");
}

TEST_F(DbaseTest, PublisherSearch) {
    gf_readDbaseFile(cattest::fixturePath("dbase.xml"));
    struct Case {
        const char* path;
        const char* publisher;
    } cases[] = {
        {"/Community/smpw-eddf-frankfurt/scenery", "SampleWorks"},
        {"/Community/SAMPLE12WORKS-lowi", "SampleWorks"},  // pattern, case ignored
        {"/Community/the-ExamplePub-airport", "ExamplePub"},  // the name itself
        {"/Community/EXPUB_LFPG", "ExamplePub"},
        {"/Community/BrokenPub/x", "BrokenPub"},  // the name hits although the pattern is invalid
        {"/Community/broken(/x", "BrokenPub"},
        {"/Community/samplexworks", "unknown"},
        {"", "unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_findPublisher(c.path), c.publisher) << c.path;
    // This function tests the expression alone, so the invalid "broken(" gives false and does not
    // throw. The hit for the same text in the table above must therefore come from comparing it as
    // plain text.
    EXPECT_FALSE(gf_matchPublisherPattern("/a/broken(", "broken("));
    EXPECT_TRUE(gf_matchPublisherPattern("/a/SMPW-x", "smpw-"));
    // The pattern is matched as ".*pattern.*" over the whole path: a top-level alternative
    // binds to one end of the path.
    struct Match {
        const char* path;
        const char* pattern;
        bool matches;
    } matches[] = {
        {"/a/eddf-scenery/b", "lfpg|eddf", false},
        {"eddf-scenery/b", "lfpg|eddf", true},
        {"/a/scenery-lfpg", "lfpg|eddf", true},
        {"/a/EDDF-scenery/b", "(lfpg|eddf)", true},
        {"/a/eddf/b", "^eddf", false},
        {"/a/eddf", "eddf$", true},
    };
    // For "lfpg|eddf" the whole expression is ".*lfpg|eddf.*": the path must end in lfpg or begin
    // with eddf. "/a/eddf-scenery/b" does neither and fails, while the brackets in "(lfpg|eddf)"
    // keep both alternatives free to match anywhere.
    for (const auto& m : matches) EXPECT_EQ(gf_matchPublisherPattern(m.path, m.pattern), m.matches) << m.pattern << " " << m.path;
}

TEST_F(DbaseTest, CategoryAndTypeLookups) {
    gf_readDbaseFile(cattest::fixturePath("dbase.xml"));
    struct Case {
        const char* type;
        AircraftCategory category;
        bool valid;
    } cases[] = {
        {"A320", Large, true},  // in large and heavy: Large wins
        {"B744", Heavy, true},    {"C56X", Buzjets, true}, {"EC35", Rotorcraft, true}, {"F16", HighPerf, true},
        {"C172", Light, true},    {"J3", Light, true},     {"ZZZZ", Light, false},     {"", Light, false},
    };
    // Light is the answer for a type found in none of the category lists, known or not: J3 is
    // valid and ZZZZ is not, yet both are Light. Code that needs to know whether a type exists
    // must ask gf_isValidModel.
    for (const auto& c : cases) {
        EXPECT_EQ(gf_typeCategory(c.type), c.category) << c.type;
        EXPECT_EQ(gf_isValidModel(c.type), c.valid) << c.type;
    }
    EXPECT_TRUE(gf_isIcaoAirline("KLM"));
    EXPECT_FALSE(gf_isIcaoAirline("CLX"));  // a cargo operator only
    EXPECT_FALSE(gf_isIcaoAirline(""));

    // Own entry, else the category average; an empty category has a real size.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("B744"), 64.44 * 0.5 / kNm);
    // A321 has no entry and takes the Large average, which rests on the A320's 35.80 m. The
    // ignored 99.0 m entry must not enter that average.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("A321"), 35.80 * 0.5 / kNm);
    // J3 takes the mean of the two light entries: (11.00 + 10.67) / 2 = 10.835 m, half of which is
    // 5.4175 m or about 0.00293 nautical miles.
    EXPECT_DOUBLE_EQ(gf_wingspanOf("J3"), (11.00 + 10.67) / 2 * 0.5 / kNm);
    EXPECT_DOUBLE_EQ(gf_wingspanOf("ZZZZ"), g_categoryHalfSpans[Light]);
    // The fixture gives no wingspan for these three categories, so their averages have nothing to
    // divide. A zero here would give such aircraft no size.
    for (AircraftCategory c : {Buzjets, HighPerf, Rotorcraft}) {
        EXPECT_GT(g_categoryHalfSpans[c], 0.0) << c;
        EXPECT_LT(g_categoryHalfSpans[c], g_maxHalfSpan) << c;
    }
}

TEST_F(DbaseTest, ASecondReadReplacesTheFirst) {
    gf_readDbaseFile(cattest::fixturePath("dbase.xml"));
    gf_readDbaseFile(cattest::fixturePath("dbase.xml"));
    // The groups are kept in a vector, where appending on the second read would show as 4.
    EXPECT_EQ(g_similarGroups.size(), 2u);
    EXPECT_EQ(g_publisherPatterns.size(), 3u);
    EXPECT_EQ(gf_findPublisher("/x/smpw-y"), "SampleWorks");
}

TEST_F(DbaseTest, PatternsTheExpressionLibraryCannotBearAreRefusedWhenRead) {
    // A back-reference with a huge number overflows inside the library; a very long pattern
    // exhausts the stack. Both are refused with a line; the names still hit as substrings.
    const std::string longPattern(100000, 'a');
    // In these raw strings a backslash stands for itself: the first group holds a reference with a
    // huge number, and the last holds two backslashes before the 1, which match one literal
    // backslash.
    const std::string source = cattest::minimalDbaseSource(
        R"(<publishers><pub names="BackRef,\11111111111111111111,ok[0-9]"/>)"
        R"(<pub names="LongOne,)" + longPattern + R"("/><pub names="Plain,x\\1y"/></publishers>)");
    cattest::writeStoredDbase(folder / "dbase.xml", source);
    LogCapture log;
    ASSERT_TRUE(gf_readDbaseFile(folder / "dbase.xml"));
    // Refusing a pattern does not remove its group, so all three names can still be found.
    ASSERT_EQ(g_publisherPatterns.size(), 3u);
    const std::string text = log.text();
    EXPECT_NE(text.find("===> publisher pattern \"\\11111111111111111111\" refused: back-reference"),
              std::string::npos) << text;
    // The log shows the first 60 characters and three dots, which keeps a pattern of 100,000
    // characters from filling it.
    EXPECT_NE(text.find("===> publisher pattern \"" + std::string(60, 'a') + "...\" refused: longer than 256 characters"),
              std::string::npos) << text;
    EXPECT_EQ(text.find("x\\\\1y"), std::string::npos) << "an escaped backslash before a digit is no back-reference";

    EXPECT_EQ(gf_findPublisher("/c/ok7/x"), "BackRef");  // the group's other pattern still counts
    // Shows that the long pattern is dropped and not shortened: cut to 60 or 256 letters, it would
    // match these 300.
    EXPECT_EQ(gf_findPublisher("/c/" + std::string(300, 'a')), "unknown");
    EXPECT_EQ(gf_findPublisher("/c/LongOne/x"), "LongOne");
    EXPECT_EQ(gf_findPublisher("/c/X\\1Y/x"), "Plain");
    EXPECT_FALSE(gf_matchPublisherPattern("/c/a", R"(\11111111111111111111)"));
    // The path contains the pattern letter for letter, yet the answer is false. The refusal
    // therefore also holds for a direct call that never went through the reader.
    EXPECT_FALSE(gf_matchPublisherPattern("/c/" + longPattern, longPattern));
}

TEST(PublisherPatternFault, LengthAndBackReferences) {
    struct Case {
        std::string pattern;
        std::optional<std::string> fault;
    };
    // No value means the pattern is accepted. The limits are tested on both sides: 256 characters
    // pass and 257 do not. In the last case a{1,}, b* and c+ make three open repetitions and
    // d{2,5} has an upper end, so it stays within the limit that a+b+c+d+ breaks with four.
    const std::vector<Case> cases = {
        {"smpw-", std::nullopt},
        {"sample[0-9]+works", std::nullopt},
        {R"(a\.b)", std::nullopt},
        {R"(a\\1)", std::nullopt},        // an escaped backslash, then a plain 1
        {R"(\0)", std::nullopt},           // the NUL character, no reference
        {R"((a)\1)", "back-reference"},
        {R"(\\\2)", "back-reference"},     // escaped backslash, then \2
        {R"((?<n>a)\k<n>)", "back-reference"},
        {std::string(256, 'a'), std::nullopt},
        {std::string(257, 'a'), "longer than 256 characters"},
        {"a\\", std::nullopt},            // a trailing backslash is the library's to judge
        // Repetitions whose backtracking over one path may take hours.
        {"+smpw-", "repetition of a repetition"},  // ".*+smpw-.*" repeats the leading ".*"
        {"b++roken", "repetition of a repetition"},
        {"(ab+)*c", "repetition of a repetition"},
        {"((a)+x)+", "repetition of a repetition"},
        {"x(|*)", "repetition of a repetition"},
        {"a{2,}{3}", "repetition of a repetition"},
        {"a*?b", std::nullopt},             // lazy, no nesting
        {"(ab)+c", std::nullopt},
        {"[+*]+x", std::nullopt},           // inside a class they are plain characters
        {R"(\++)", std::nullopt},           // an escaped '+', repeated once
        {"a+b+c+", std::nullopt},
        {"a+b+c+d+", "more than 3 open repetitions"},
        {"a{1,}b*c+d{2,5}", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::lf_publisherPatternFault(c.pattern), c.fault) << c.pattern;
}

TEST_F(DbaseTest, PublisherGroupsSetWithoutTheReaderAreSearchedToo) {
    // The list is filled by assignment, with no read before it, so the search must not depend on
    // anything prepared only by gf_readDbaseFile.
    g_publisherPatterns = {{"Direct", "dir[0-9]"}};
    EXPECT_EQ(gf_findPublisher("/x/DIR7/y"), "Direct");
    EXPECT_EQ(gf_findPublisher("/x/dir/y"), "unknown");
}

TEST_F(DbaseTest, SourceAndGeneratedFixtureAgree) {
    // The committed fixture is what the generator writes from its source.
    std::mt19937 engine(20250105);
    const std::string generated =
        gf_scrambleDbaseSourceText(testsupport::readFile(cattest::fixturePath("dbase.source.xml")), engine);
    EXPECT_EQ(generated, testsupport::readFile(cattest::fixturePath("dbase.xml")));
}

}  // namespace

namespace {

TEST(DemoDbase, ReadsAndMatchesItsSource) {
    const std::string demo = std::string(VURN_FIXTURES) + "/../../demo";
    std::mt19937 engine(20250105);
    EXPECT_EQ(catalogue::gf_scrambleDbaseSourceText(testsupport::readFile(demo + "/sources/dbase.source.xml"), engine),
              testsupport::readFile(demo + "/work/input/dbase.xml"));
    // This test has no fixture class, so it clears the shared lists itself, here and at its end.
    catalogue::gf_clearDbase();
    catalogue::gf_readDbaseFile(demo + "/work/input/dbase.xml");
    EXPECT_EQ(catalogue::g_dbaseRegistrations.size(), 9u);
    EXPECT_EQ(catalogue::g_wingspans.size(), 25u);
    EXPECT_EQ(catalogue::gf_airlineOfRegistration("PHXBA"), "KLM");
    EXPECT_EQ(catalogue::gf_operatorOfRegistration("EIXRA"), "RUK");
    // The airlines of the demo's sample liveries and traffic.
    for (const char* airline : {"KLM", "DAL", "SAS", "TAP", "TRA", "CLH", "CLX", "ZZZ"})
        EXPECT_TRUE(catalogue::gf_isIcaoAirline(airline)) << airline;
    catalogue::gf_clearDbase();
}

}  // namespace

namespace {

// Every plain character at every position survives the stored file: the XML writer and
// reader and the comma lists in between.
TEST(DbaseScrambler, EveryCodeRoundTripsThroughTheStoredFile) {
    using namespace catalogue;
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    CodeSet types, airlines;
    std::vector<std::string> registrations;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char c = chars[i];
        // 7 has no factor in common with the 37 characters, so d also takes each of them once
        // while c runs through the list. For i = 0, c is 'A' and d is 'D', which gives the types
        // "AD", "DAA" and "ZADA".
        const char d = chars[(i * 7 + 3) % chars.size()];
        for (std::string type : {std::string{c, d}, std::string{d, c, 'A'}, std::string{'Z', c, d, c}}) types.insert(type);
        for (std::string airline : {std::string{c, d, 'K'}, std::string{'K', c, d}}) airlines.insert(airline);
        // The tail of 0 to 19 repeats makes registrations of 3 to 22 characters. The first
        // character differs in each round, so no two are equal.
        registrations.push_back(std::string{c, '-', d} + std::string(i % 20, c));
    }
    std::string typeList, airlineList;
    // Types are joined with a blank after the comma and airlines without one, so the test also
    // shows that the blank does not become part of a code.
    for (const auto& t : types) typeList += (typeList.empty() ? "" : ", ") + t;
    for (const auto& a : airlines) airlineList += (airlineList.empty() ? "" : ",") + a;
    std::string source = cattest::minimalDbaseSource();
    // A length of 0 makes replace insert before the text it finds. The search includes C172
    // because "A320,B738" alone also stands in the large section.
    source.replace(source.find("A320,B738,C172"), 0, typeList + ",");
    source.replace(source.find("KLM,DLH"), 0, airlineList + ",");
    source += "<dbase>";
    // The airline and type come from the lists just inserted, so the records name codes that the
    // same file declares valid.
    for (const auto& reg : registrations) source += "<db reg=\"" + reg + "\" airl=\"" + *airlines.begin() + "\" type=\"" + *types.begin() + "\"/>";
    source += "</dbase>";

    testsupport::TempFolder folder;
    cattest::writeStoredDbase(folder / "dbase.xml", source);
    gf_clearDbase();
    gf_readDbaseFile(folder / "dbase.xml");
    for (const auto& t : types) EXPECT_TRUE(g_validModels.contains(t)) << t;
    for (const auto& a : airlines) EXPECT_TRUE(g_icaoAirlines.contains(a)) << a;
    for (const auto& reg : registrations) {
        // ASSERT stops the test here when a registration is missing, since the at() calls below
        // would throw.
        ASSERT_TRUE(g_dbaseRegistrations.contains(reg)) << reg;
        EXPECT_EQ(g_dbaseRegistrations.at(reg).airline, *airlines.begin());
        EXPECT_EQ(g_dbaseRegistrations.at(reg).model, *types.begin());
    }
    gf_clearDbase();
}

}  // namespace
