/*
 * Tests the texts of the exception classes and the reading, printing and ordering of version
 * numbers. Two functions read a version: gf_readVersionWhole tells a failure apart by returning no
 * value, while gf_parseVersion gives 0.0.0 for it. Both are run over one table of texts, so that
 * they cannot drift apart in what they accept.
 */
#include <optional>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/version.h"

namespace {

// The code goes before the message, and stays there when the message is empty. Code 99 is the
// exception and shows the message alone. System errors have a prefix of their own.
TEST(Errors, UserErrorMessageCarriesCodeExceptFor99) {
    EXPECT_STREQ(nwk::UserErrorException(3, "abc").what(), "3: abc");
    EXPECT_STREQ(nwk::UserErrorException(99, "abc").what(), "abc");
    EXPECT_STREQ(nwk::UserErrorException(41, "").what(), "41: ");
    EXPECT_STREQ(nwk::SysErrorException(40, "abc").what(), "sys error 40: abc");
}

TEST(Errors, ConversionErrorKeepsCodeAndDirection) {
    const win32::Utf8ConversionException e("bad", 1113, 1);
    EXPECT_STREQ(e.what(), "bad");
    EXPECT_EQ(e.errorCode(), 1113u);
    EXPECT_EQ(e.direction(), 1u);
}

struct VersionCase {
    const char* text;
    std::optional<core::Version> expected;  // nullopt: no version
};

// A version is three whole numbers with dots between, or a JSON object giving each of major,
// minor and patch once; anything else is no version, never the digits it happens to hold.
TEST(Version, ReadsOnlyATextThatIsAVersionInWhole) {
    using core::Version;
    // White space around the text is allowed, but not inside it. Numbers must fit a 32-bit int:
    // 2147483647 is read, 2147483648 is not. In JSON the order of members is free and other
    // members are ignored, but a name given twice makes the text invalid, even one that is not
    // part of the version. Values such as 4294967297, which is 2^32 + 1 and would become 1 if cut
    // to 32 bits, must be refused and not wrapped.
    const VersionCase cases[] = {
        {"9.0.1", Version{9, 0, 1}},
        {"9.0.1\n", Version{9, 0, 1}},
        {" 9.0.1\r\n", Version{9, 0, 1}},
        {"2147483647.0.1", Version{2147483647, 0, 1}},
        {"0.0.0", Version{0, 0, 0}},
        {R"({"major":9,"minor":1,"patch":0})", Version{9, 1, 0}},
        {"{\"major\": 9, \"minor\": 1, \"patch\": 0}\r\n", Version{9, 1, 0}},
        {R"({"major":9,"minor":2,"patch":0,"date":"2024-06-01"})", Version{9, 2, 0}},
        {R"({"patch":3,"minor":2,"major":1})", Version{1, 2, 3}},
        // Text with digits in it.
        {"2147483648", std::nullopt},
        {"123456789", std::nullopt},
        {"2026-12-14 build 7", std::nullopt},
        {"ver 10.2.33 beta", std::nullopt},
        {"1-2-3", std::nullopt},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"1.-1.0", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"9.99999999999.1", std::nullopt},
        {"2147483648.0.0", std::nullopt},
        {"", std::nullopt},
        {" \r\n", std::nullopt},
        {"abc", std::nullopt},
        {"9.0.1 9.0.2", std::nullopt},
        // JSON cut short, ambiguous or with members that are no whole numbers in range.
        {R"({"major":1,"minor":1,"released":"2026-12-14")", std::nullopt},
        {R"({"major":9,"minor":3)", std::nullopt},
        {R"({"major":1e400,"minor":1,"patch":0})", std::nullopt},
        {R"({"major":1,"minor":1,"patch":0,"minor":0})", std::nullopt},
        {R"({"major":1,"major":2,"minor":1,"patch":0})", std::nullopt},
        {R"({"major":1,"minor":1,"patch":0,"released":"a","released":"b"})", std::nullopt},
        {R"({"major":9,"minor":1})", std::nullopt},
        {R"({"released":"2024-06-01"})", std::nullopt},
        {R"({"major":"x"})", std::nullopt},
        {R"({"major":"1","minor":2,"patch":3})", std::nullopt},
        {R"({"major":1,"minor":2,"patch":null})", std::nullopt},
        {R"({"major":1,"minor":1777777777777777777777777777777777777,"patch":6})", std::nullopt},
        {R"({"major":1,"minor":4294967297,"patch":6})", std::nullopt},
        {R"({"major":2,"minor":3,"patch":-9223372036854775808})", std::nullopt},
        {R"({"major":1e40,"minor":1,"patch":6})", std::nullopt},
        {R"({"major":9.5,"minor":1,"patch":6})", std::nullopt},
        // A whole number is written with digits only: these were 100.2.3, 1.2.3 and 9.1.6.
        {R"({"major":1e2,"minor":2,"patch":3})", std::nullopt},
        {R"({"major":1.0,"minor":2,"patch":3})", std::nullopt},
        {R"({"major":1E0,"minor":2,"patch":3})", std::nullopt},
        {R"({"major":10e-1,"minor":2,"patch":3})", std::nullopt},
        {R"({"major":1,"minor":2,"patch":3e0})", std::nullopt},
        {R"({"major":9.0,"minor":1,"patch":6})", std::nullopt},
        {R"({"major":-0,"minor":2,"patch":3})", std::nullopt},
        {R"({"major":1,"minor":-1,"patch":0})", std::nullopt},
        {R"({broken} 9.4.1)", std::nullopt},
        {R"({"major":1,"minor":2,"patch":3} 9.4.1)", std::nullopt},
        {R"([1,2,3])", std::nullopt},
        {R"("1.2.3")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::gf_readVersionWhole(c.text), c.expected) << c.text;
        // A failure and the valid text "0.0.0" give the same result here, so a caller who must
        // know the difference needs gf_readVersionWhole.
        EXPECT_EQ(core::gf_parseVersion(c.text), c.expected.value_or(Version{})) << c.text;
    }
}

TEST(Version, PrintsAndOrders) {
    EXPECT_EQ(core::gf_versionToText(core::g_programVersion), "9.0.1");
    // The minor number decides before the patch number is looked at, so 9.1.0 is above 9.0.5. The
    // parentheses are needed because the macro would otherwise split its arguments at the commas
    // inside the braces.
    EXPECT_GT((core::Version{9, 1, 0}), (core::Version{9, 0, 5}));
    // The parts are compared as numbers. Compared as text, "10" would come before "9".
    EXPECT_GT((core::Version{10, 0, 0}), (core::Version{9, 9, 9}));
    // A version is not newer than itself, so equal versions must not count as an update.
    EXPECT_FALSE((core::Version{9, 0, 1}) > (core::Version{9, 0, 1}));
}

}  // namespace
