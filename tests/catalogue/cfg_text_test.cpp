/*
 * Checks the text rules for lines of a cfg file: finding the value of a key, taking quotes off and
 * splitting comma lists. The value from keyLineValue still has its quotes and whatever follows
 * them, so gf_unquote and quotedOrRawValue are tested on raw values of that form.
 */
#include "catalogue/detail/cfg_text.h"

#include <regex>

#include <gtest/gtest.h>

#include "core/text_split.h"

namespace catalogue::detail {
namespace {

// The key matcher must accept exactly what the full-line pattern accepts.
TEST(KeyLineValue, AgreesWithTheFullLinePattern) {
    // Group 2 ends in \S, so a value needs one visible character and loses its trailing blanks:
    // "Title = " has none and fails. The dot stops at \r, so "x\r" gives "x" while "x\ry" fails.
    const std::regex pattern("\\s*(title)\\s*=\\s*(.*\\S)\\s*", std::regex::icase);
    const char* lines[] = {
        "title=A",
        "  TITLE  =  \"FSLTL A320\" ; comment  ",
        "\ttitle\t=\tx\t",
        "Title = ",
        "title",
        "title = =x",
        "titles = x",
        "xtitle = x",
        "title x = y",
        "title = a b   c",
        "title == \"q\"",
        "title = \"unclosed",
        " = title",
        "",
        "title = x\ry",
        "title = x\r",
    };
    for (const char* line : lines) {
        std::cmatch match;
        const bool matches = std::regex_match(line, match, pattern);
        const auto value = keyLineValue(line, "title");
        EXPECT_EQ(value.has_value(), matches) << '"' << line << '"';
        if (matches && value) {
            EXPECT_EQ(*value, match[2].str()) << '"' << line << '"';
        }
    }
}

TEST(KeyLineValue, VeryLongLineIsReadWithoutRecursion) {
    std::string line = "title = \"" + std::string(2'000'000, 'x') + "\"";
    const auto value = keyLineValue(line, "title");
    ASSERT_TRUE(value.has_value());
    // The two quotes are still part of the value: 2,000,000 + 2.
    EXPECT_EQ(value->size(), 2'000'002u);
}

TEST(QuoteRules, UnquotedAndTitleRule) {
    struct Case {
        const char* raw;
        const char* unquotedText;
        std::optional<std::string> titleValue;
    };
    // An empty or unclosed quote gives "" from gf_unquote but no value at all from
    // quotedOrRawValue.
    const Case cases[] = {
        {"\"DLH\"", "DLH", "DLH"},
        {"\"FSLTL A320\" ; first", "FSLTL A320", "FSLTL A320"},
        {"FSLTL A320 ; first", "FSLTL A320 ; first", "FSLTL A320 ; first"},
        {"\"\"", "", std::nullopt},
        {"\"open", "", std::nullopt},
        {"a\"b\"c", "b", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::gf_unquote(c.raw), c.unquotedText) << c.raw;
        EXPECT_EQ(quotedOrRawValue(c.raw), c.titleValue) << c.raw;
    }
}

TEST(CommaLists, SplitAndNormalise) {
    // Blanks are trimmed and the empty piece in the middle is kept, but the one after the last
    // comma is dropped.
    EXPECT_EQ(core::gf_splitCommaList(" DLH ,CLH,, EWG,"), (std::vector<std::string>{"DLH", "CLH", "", "EWG"}));
    EXPECT_TRUE(core::gf_splitCommaList("").empty());
    std::string list = "GATE, RAMP_CARGO";
    core::gf_normalizeCommaList(list);
    EXPECT_EQ(list, "GATE,RAMP_CARGO");
    std::string plain = "GATE,,RAMP";
    core::gf_normalizeCommaList(plain);
    EXPECT_EQ(plain, "GATE,,RAMP");
}

}  // namespace
}  // namespace catalogue::detail
