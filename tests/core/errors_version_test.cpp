#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/version.h"

namespace {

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
    core::Version expected;
};

TEST(Version, ParsesTextAndJson) {
    const VersionCase cases[] = {
        {"9.0.1", {9, 0, 1}},
        {"ver 10.2.33 beta", {10, 2, 33}},
        {"1-2-3", {1, 2, 3}},
        {R"({"major":9,"minor":1,"patch":0})", {9, 1, 0}},
        {R"({"major":9,"minor":1})", {9, 1, 0}},
        {R"({"major":"x"})", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"abc", {0, 0, 0}},
        {"99999999999.1.1", {0, 0, 0}},
        {R"({"major":9,"minor":2,"patch":0,"date":"2024-06-01"})", {9, 2, 0}},
        {R"( {"released":"2024-06-01"})", {0, 0, 0}},
        {R"({"major":9,"minor":3)", {0, 0, 0}},
        {R"({broken} 9.4.1)", {9, 4, 1}},
        // A number that is no whole number from 0 to 2^31-1 makes the text no version at all:
        // read in part it passed for 1.0.0 or 9.0.0.
        {R"({"major":1,"minor":1777777777777777777777777777777777777,"patch":6})", {0, 0, 0}},
        {R"({"major":1,"minor":4294967297,"patch":6})", {0, 0, 0}},
        {R"({"major":2,"minor":3,"patch":-9223372036854775808})", {0, 0, 0}},
        {R"({"major":1e40,"minor":1,"patch":6})", {0, 0, 0}},
        {R"({"major":9.5,"minor":1,"patch":6})", {0, 0, 0}},
        {R"({"major":9.0,"minor":1,"patch":6})", {9, 1, 6}},
        {"9.99999999999.1", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::gf_parseVersion(c.text), c.expected) << c.text;
    }
}

TEST(Version, ATextNotReadWholeIsRefusedNotReadInPart) {
    const char* refused[] = {
        R"({"major":1,"minor":1777777777777777777777777777777777777,"patch":6})",
        R"({"major":1.0,"minor":2.5})",
        R"({"minor":-1})",
        R"({"major":1,"minor":-1,"patch":0})",
        R"({"major":"1","minor":2,"patch":3})",
        R"({"major":1,"minor":2,"patch":null})",
        "9.99999999999.1",
        "2147483648.0.0",
    };
    for (const char* text : refused) EXPECT_EQ(core::gf_readVersionWhole(text), std::nullopt) << text;
    const std::pair<const char*, core::Version> whole[] = {
        {"2147483647.0.1", {2147483647, 0, 1}},
        {R"({"major":1.0,"minor":2})", {1, 2, 0}},
        {R"({"released":"2024-06-01"})", {0, 0, 0}},
        {"abc", {0, 0, 0}},
        {"1.-1.0", {0, 0, 0}},  // no version text at all
    };
    for (const auto& [text, version] : whole) EXPECT_EQ(core::gf_readVersionWhole(text), version) << text;
}

TEST(Version, PrintsAndOrders) {
    EXPECT_EQ(core::gf_versionToText(core::g_programVersion), "9.0.1");
    EXPECT_GT((core::Version{9, 1, 0}), (core::Version{9, 0, 5}));
    EXPECT_GT((core::Version{10, 0, 0}), (core::Version{9, 9, 9}));
    EXPECT_FALSE((core::Version{9, 0, 1}) > (core::Version{9, 0, 1}));
}

}  // namespace
