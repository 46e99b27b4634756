/*
 * Checks the text helpers that trim, split, unquote, compare and frame short strings, and the
 * random variation of a number. Most tests walk a local table of input and expected result and
 * print the input on failure, so a broken rule can be traced to its row. Many rows cover the
 * edges: empty text, blank text, missing separators and separators at either end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/thread_random.h"
#include "core/text_split.h"

namespace {

using Parts = std::vector<std::string>;

TEST(TextSplit, Trim) {
    EXPECT_EQ(core::gf_trim(" \t A B\r\n"), "A B");
    EXPECT_EQ(core::gf_trim(" \r\n\t"), "");
    EXPECT_EQ(core::gf_trim(""), "");
    EXPECT_EQ(core::gf_trim("x"), "x");
}

TEST(TextSplit, CommaAndSemicolonLists) {
    struct Case {
        const char* text;
        Parts parts;
    };
    // Parts are trimmed, and a single empty part at the very end is dropped: "A320," gives one
    // part, "A320,," gives two. An empty text has no parts, but one blank gives one part that
    // trims to nothing.
    const Case cases[] = {
        {" A320,B738 ,,C172", {"A320", "B738", "", "C172"}},
        {"A320,", {"A320"}},
        {"A320,,", {"A320", ""}},
        {",A320", {"", "A320"}},
        {"", {}},
        {" ", {""}},
        {"DLH", {"DLH"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::gf_splitCommaList(c.text), c.parts) << '"' << c.text << '"';
        std::string semicolons = c.text;
        // Turns each comma into a semicolon, so both splitters are held to the same table.
        for (char& ch : semicolons) ch = ch == ',' ? ';' : ch;
        EXPECT_EQ(core::gf_splitSemicolonList(semicolons), c.parts) << '"' << semicolons << '"';
    }
}

TEST(TextSplit, NormalizeCommaList) {
    struct Case {
        const char* text;
        const char* normalized;
    };
    const Case cases[] = {
        {"A320, B738 ,\tC172", "A320,B738,C172"},
        {"A320,B738", "A320,B738"},
        {"A320 ,", "A320"},
        {"A B", "A B"},  // trimming keeps inner blanks
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Works in place on the string passed in. "A320 ," loses its last comma, in line with the
        // dropped empty part when splitting.
        core::gf_normalizeCommaList(text);
        EXPECT_EQ(text, c.normalized) << '"' << c.text << '"';
    }
}

TEST(TextSplit, ColonPair) {
    struct Case {
        const char* text;
        const char* result;
        const char* out;  // out starts as "old"
    };
    // The second part goes to out and the first is returned. Without a colon out is cleared, but
    // with a second colon it keeps its former value, so a caller must not take out as freshly set.
    const Case cases[] = {
        {"EDDF:V155", "EDDF", "V155"},
        {"EDDF:V155:X", "EDDF", "old"},
        {"EDDF", "EDDF", ""},
        {"EDDF:", "EDDF", ""},
        {":V155", "", "V155"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(core::gf_splitColonPair(c.text, out), c.result) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(TextSplit, Unquote) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The result is the text between the first two quotes. A quote that is never closed gives an
    // empty text, whereas a text with no quotes comes back whole.
    const Case cases[] = {
        {R"(title="Airbus A320 Neo")", "Airbus A320 Neo"},
        {R"(a "b" "c")", "b"},
        {R"(x "")", ""},
        {R"(x "open)", ""},
        {R"(x ")", ""},
        {"no quotes", "no quotes"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::gf_unquote(c.text), c.result) << c.text;
}

TEST(TextSplit, Comparisons) {
    EXPECT_TRUE(core::gf_equalsUpperCase("EDDF", "eddf"));
    EXPECT_TRUE(core::gf_equalsUpperCase("EDDF", "EdDf"));
    EXPECT_FALSE(core::gf_equalsUpperCase("eddf", "EDDF")) << "the first text is taken as it is";
    EXPECT_FALSE(core::gf_equalsUpperCase("EDDF", "eddm"));

    // The second text must be the first plus exactly one star. The star is no wildcard here:
    // "V155" without it does not match.
    EXPECT_TRUE(core::gf_equalsWithStar("V155", "V155*"));
    EXPECT_FALSE(core::gf_equalsWithStar("V155", "V155"));
    EXPECT_FALSE(core::gf_equalsWithStar("V155", "V155**"));
    EXPECT_FALSE(core::gf_equalsWithStar("V155", "V156*"));
    EXPECT_TRUE(core::gf_equalsWithStar("", "*"));
    EXPECT_FALSE(core::gf_equalsWithStar("V155", ""));
}

TEST(TextSplit, BannerLine) {
    const std::string stars34(34, '*');
    // The width leaves out the text itself: 34 stars and a blank on each side make 70, and the 10
    // letters bring the line to 80.
    EXPECT_EQ(core::gf_bannerLine(70, 0, false, false, "Parameters"), stars34 + " Parameters " + stars34);
    EXPECT_EQ(core::gf_bannerLine(70, 0, false, false, "Parameters").size(), 80u);
    EXPECT_EQ(core::gf_bannerLine(3, 2, true, true, ""), "\n******\n") << "odd width rounds up";
    // The two flags ask for a newline before and after, but when the text does not fit, only the
    // one after it remains.
    EXPECT_EQ(core::gf_bannerLine(4, 0, true, true, "ABCD"), "ABCD\n") << "too long: the text alone";
    EXPECT_EQ(core::gf_bannerLine(8, 0, true, false, "ABCD"), "\n*** ABCD ***");
}

TEST(Random, RandomizePercentGoesEitherWay) {
    bool sawUp = false, sawDown = false;
    // Five percent of 10 is 0.5, so each draw gives 10.5 or 9.5 and nothing between. If both ways
    // are equally likely, 200 draws all going one way is practically impossible.
    for (int i = 0; i < 200; ++i) {
        const double v = core::gf_randomizePercent(10.0, 5.0);
        ASSERT_TRUE(v == 10.5 || v == 9.5) << v;
        sawUp |= v == 10.5;
        sawDown |= v == 9.5;
    }
    EXPECT_TRUE(sawUp && sawDown);
    EXPECT_EQ(core::gf_randomizePercent(10.0, 0.0), 10.0);
    // A negative percentage leaves the value alone, just as zero does.
    EXPECT_EQ(core::gf_randomizePercent(10.0, -3.0), 10.0);
}

}  // namespace
