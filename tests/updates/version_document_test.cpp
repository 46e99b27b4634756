/*
 * Checks how the text of a version document becomes a core::Version, or nullopt when its first
 * line is none. The first test pairs documents with the expected result, the second lists first
 * lines that have to be refused although they hold digits, and the third compares the versions
 * read. Each document is handed over as a string, so no server or fixture is involved.
 */
#include "updates/version_document.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using core::Version;

// Both forms, three numbers with dots and a one-line JSON object, have to fill the first line
// completely. A further key such as released does no harm, but words around the numbers do.
TEST(VersionDocument, OnlyTheFirstLineCountsAndItMustBeAVersionInWhole) {
    struct Case {
        const char* name;
        std::string document;
        std::optional<Version> expected;  // nullopt: no version
    };
    // One byte order mark at the very start is skipped; a second one, or one on a later line, is
    // not. The literals are split after \xBF because a hex escape takes in all hex digits that
    // follow, so "\xBF1" would be read as one value too large for a char.
    const Case cases[] = {
        {"plain", "1.4.2", Version{1, 4, 2}},
        {"plain with a line feed", "1.4.2\n", Version{1, 4, 2}},
        {"plain with CRLF and more lines", "1.4.2\r\n9.9.9\r\n", Version{1, 4, 2}},
        {"numbers above nine", "2.10.3\n", Version{2, 10, 3}},
        {"one-line JSON", R"({"major":1,"minor":2,"patch":3})", Version{1, 2, 3}},
        {"one-line JSON with blanks and CRLF", "{\"major\": 1, \"minor\": 2, \"patch\": 3}\r\n", Version{1, 2, 3}},
        {"one-line JSON with a date", R"({"major":1,"minor":2,"patch":3,"released":"2026-12-14"})", Version{1, 2, 3}},
        // Saved by an editor that puts a byte order mark first: refused as no version before.
        {"byte order mark", "\xEF\xBB\xBF" "1.2.3", Version{1, 2, 3}},
        {"byte order mark, CRLF", "\xEF\xBB\xBF" "1.2.3\r\n", Version{1, 2, 3}},
        {"byte order mark, JSON", "\xEF\xBB\xBF" R"({"major":1,"minor":2,"patch":3})" "\n", Version{1, 2, 3}},
        {"byte order mark only", "\xEF\xBB\xBF", std::nullopt},
        {"byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" "1.2.3", std::nullopt},
        {"byte order mark on the second line", "\n\xEF\xBB\xBF" "1.2.3", std::nullopt},
        {"no-break space before", "\xC2\xA0" "1.2.3", std::nullopt},
        {"exponent", R"({"major":1e2,"minor":2,"patch":3})", std::nullopt},
        {"any one character between", "1-4-2", std::nullopt},
        {"words around", "v 1.4.2 beta", std::nullopt},
        {"pretty JSON: first line is {", "{\n  \"major\": 1,\n  \"minor\": 2,\n  \"patch\": 3\n}\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"empty first line", "\n1.2.3\n", std::nullopt},
        {"only CR", "\r\n1.2.3", std::nullopt},
        {"no version", "<html><body>Not Found</body></html>", std::nullopt},
        {"two numbers", "1.2", std::nullopt},
        {"over-long line", std::string(2000, '7'), std::nullopt},
        {"version after a long first line", std::string(1500, 'x') + "\n1.2.3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updates::gf_versionOfDocument(c.document), c.expected) << c.name;
}

// Each of these was read as a version from the digits it held (214748.6.8, 12345.7.9,
// 2026.12.14, 1.4.0), or as the last of a repeated key's values.
TEST(VersionDocument, AFirstLineThatIsNoVersionInWholeIsRefused) {
    // 2147483648 is one more than a 32-bit signed int can hold. A good second line does not rescue
    // a bad first one: 9.99999999999.1 followed by 1.2.3 is still refused, the reverse of the
    // check after this loop.
    for (const char* document :
         {"2147483648\n", "123456789\n", "2026-12-14 build 7\n", "{\"major\":1,\"minor\":1,\"released\":\"2026-12-14\"",
          "{\"major\":1e400,\"minor\":1,\"patch\":0}\n", "{\"major\":1,\"minor\":1,\"patch\":0,\"minor\":0}\r\n",
          "{\"major\":1,\"major\":2,\"minor\":1,\"patch\":0}",
          "{\"major\":1,\"minor\":1777777777777777777777777777777777777,\"patch\":6}\r\n",
          "{\"major\":1.0,\"minor\":2.5}", "9.99999999999.1\n1.2.3", "{\"minor\":-1}"})
        EXPECT_EQ(updates::gf_versionOfDocument(document), std::nullopt) << document;
    EXPECT_EQ(updates::gf_versionOfDocument("1.2.3\n9.99999999999.1"), (Version{1, 2, 3}));  // only the first line counts
}

// As text, 2.10.3 would sort before 2.9.9 and 10.0.0 before 9.99.99. An empty optional sorts below
// any value, so a left-hand document that was not read fails the check too.
TEST(VersionDocument, NewerIsNumericPerPart) {
    EXPECT_GT(updates::gf_versionOfDocument("2.10.3"), updates::gf_versionOfDocument("2.9.9"));
    EXPECT_GT(updates::gf_versionOfDocument("10.0.0"), updates::gf_versionOfDocument("9.99.99"));
}

}  // namespace
