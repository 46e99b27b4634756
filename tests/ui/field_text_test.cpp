/*
 * Feeds typed texts to the helpers that read a number from the start of a field, and checks both
 * the kind of result and the number. The kinds matter because a caller can then tell text without
 * a number from a number that does not fit. The last test covers the UTF-8 helpers for callsigns
 * and paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/field_text.h"

namespace {

using ui::NumberRead;

TEST(FieldText, LeadingIntegerIsReadLikeTheStandardConversion) {
    struct Case {
        const char* text;
        NumberRead result;
        // Leading blanks and one sign are accepted, and reading stops at the first character that
        // does not fit: "3.9" gives 3 and "0x10" gives 0. 2147483647 is the largest 32-bit int, so
        // one more is out of range.
        int value;
    } const cases[] = {
        {"42", NumberRead::Number, 42},          {"  17", NumberRead::Number, 17},
        {"\t+7", NumberRead::Number, 7},         {"-3", NumberRead::Number, -3},
        {"25km", NumberRead::Number, 25},        {"3.9", NumberRead::Number, 3},
        {"0x10", NumberRead::Number, 0},         {"2147483647", NumberRead::Number, 2147483647},
        {"", NumberRead::NotANumber, 0},         {"abc", NumberRead::NotANumber, 0},
        {"+-1", NumberRead::NotANumber, 0},      {"- 1", NumberRead::NotANumber, 0},
        {"nan", NumberRead::NotANumber, 0},      {"inf", NumberRead::NotANumber, 0},
        {"2147483648", NumberRead::OutOfRange, 0}, {"-99999999999", NumberRead::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        const ui::IntRead read = ui::gf_readLeadingInt(c.text);
        EXPECT_EQ(read.result, c.result) << c.text;
        // The value is compared only after a successful read; the zeros in the other rows are
        // fillers.
        if (c.result == NumberRead::Number) {
            EXPECT_EQ(read.value, c.value) << c.text;
        }
    }
}

TEST(FieldText, LeadingFloatIsReadWithoutTheLocaleAndOnlyWhenFinite) {
    struct Case {
        const char* text;
        NumberRead result;
        float value;
    } const cases[] = {
        {"3.5", NumberRead::Number, 3.5F},   {" 3.3h", NumberRead::Number, 3.3F}, {".5", NumberRead::Number, 0.5F},
        {"+24", NumberRead::Number, 24.0F},  {"1e1", NumberRead::Number, 10.0F},  {"3,5", NumberRead::Number, 3.0F},
        {"-2", NumberRead::Number, -2.0F},   {"abc", NumberRead::NotANumber, 0},  {"", NumberRead::NotANumber, 0},
        {"nan", NumberRead::NotFinite, 0},   {"-inf", NumberRead::NotFinite, 0},  {"Infinity", NumberRead::NotFinite, 0},
        {"1e99", NumberRead::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        const ui::FloatRead read = ui::gf_readLeadingFloat(c.text);
        EXPECT_EQ(read.result, c.result) << c.text;
        if (c.result == NumberRead::Number) {
            EXPECT_FLOAT_EQ(read.value, c.value) << c.text;
        }
    }
}

TEST(FieldText, CallsignHelpersCountCharactersAndUpperCaseAsciiOnly) {
    EXPECT_EQ(ui::gf_asciiUpper("klm1234é"), "KLM1234é");
    // The é takes two bytes in UTF-8, so this text has five bytes but four characters.
    EXPECT_EQ(ui::gf_characterCount("abcé"), 4u);
    EXPECT_EQ(ui::gf_characterCount(""), 0u);
    const std::string path = "D:/Jeux/Flight Simulator é/Packages";
    EXPECT_EQ(ui::gf_pathToUtf8(ui::gf_pathFromUtf8(path)), path);
}

}  // namespace
