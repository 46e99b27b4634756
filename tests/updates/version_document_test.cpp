#include "updates/version_document.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using core::Version;

TEST(VersionDocument, OnlyTheFirstLineCounts) {
    struct Case {
        const char* name;
        std::string document;
        Version expected;
    };
    const Case cases[] = {
        {"plain", "1.4.2", {1, 4, 2}},
        {"plain with CRLF and more lines", "1.4.2\r\n9.9.9\r\n", {1, 4, 2}},
        {"any one character between", "1-4-2", {1, 4, 2}},
        {"words around", "v 1.4.2 beta", {1, 4, 2}},
        {"numbers above nine", "2.10.3\n", {2, 10, 3}},
        {"one-line JSON", R"({"major":1,"minor":2,"patch":3})", {1, 2, 3}},
        {"one-line JSON with blanks and CRLF", "{\"major\": 1, \"minor\": 2, \"patch\": 3}\r\n", {1, 2, 3}},
        {"pretty JSON: first line is {", "{\n  \"major\": 1,\n  \"minor\": 2,\n  \"patch\": 3\n}\n", {}},
        {"empty", "", {}},
        {"empty first line", "\n1.2.3\n", {}},
        {"only CR", "\r\n1.2.3", {}},
        {"no version", "<html><body>Not Found</body></html>", {}},
        {"two numbers", "1.2", {}},
        {"over-long line", std::string(2000, '7'), {}},
        {"version after a long first line", std::string(1500, 'x') + "\n1.2.3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updates::gf_versionOfDocument(c.document), c.expected) << c.name;
}

// A first line with a number that is no whole number in range is refused, not read in part.
TEST(VersionDocument, AFirstLineNotReadWholeIsRefused) {
    for (const char* document : {"{\"major\":1,\"minor\":1777777777777777777777777777777777777,\"patch\":6}\r\n",
                                 "{\"major\":1.0,\"minor\":2.5}", "9.99999999999.1\n1.2.3", "{\"minor\":-1}"})
        EXPECT_EQ(updates::gf_versionOfDocument(document), std::nullopt) << document;
    EXPECT_EQ(updates::gf_versionOfDocument("1.2.3\n9.99999999999.1"), (Version{1, 2, 3}));  // only the first line counts
}

TEST(VersionDocument, NewerIsNumericPerPart) {
    EXPECT_GT(updates::gf_versionOfDocument("2.10.3"), updates::gf_versionOfDocument("2.9.9"));
    EXPECT_GT(updates::gf_versionOfDocument("10.0.0"), updates::gf_versionOfDocument("9.99.99"));
    EXPECT_FALSE(updates::gf_versionOfDocument("")->isSet());
}

}  // namespace
