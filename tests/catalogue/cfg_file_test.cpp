/*
 * Feeds raw file bytes to decodeCfgLines and compares the lines it hands back, stripped of their
 * line ends. One table holds the inputs it accepts, with utf16 building the two-byte encodings
 * from readable literals. A second test holds a failure, where the call returns false, sets an
 * error text and leaves the lines finished before the fault in place.
 */
#include "catalogue/detail/cfg_file.h"

#include <gtest/gtest.h>

namespace catalogue::detail {
namespace {

// Puts the byte order mark first, then two bytes for each code unit: U+00C5 becomes C5 00 in
// little-endian order and 00 C5 in big-endian order.
std::string utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes = littleEndian ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += littleEndian ? lo : hi;
        bytes += littleEndian ? hi : lo;
    }
    return bytes;
}

TEST(CfgFileLines, EncodingsAndLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain CRLF", "[fltsim.0]\r\ntitle = a\r\n", {"[fltsim.0]", "title = a"}},
        {"plain LF, last line open", "[fltsim.0]\ntitle = a", {"[fltsim.0]", "title = a"}},
        {"empty lines stay", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF[fltsim.0]\r\n", {"[fltsim.0]"}},
        {"EF BB without BF: three bytes dropped", "\xEF\xBBX[fltsim.0]\n", {"[fltsim.0]"}},
        {"UTF-16 LE CRLF", utf16(u"[fltsim.0]\r\ntitle = \u00C5\r\n", true), {"[fltsim.0]", "title = \xC3\x85"}},
        {"UTF-16 BE, LF, last line open", utf16(u"[fltsim.0]\ntitle = x", false), {"[fltsim.0]", "title = x"}},
        {"UTF-16 surrogate pair", utf16(u"t = \U0001F600", true), {"t = \xF0\x9F\x98\x80"}},
        {"Latin-1 bytes pass as they are", "title = Caf\xE9\r\n", {"title = Caf\xE9"}},
        {"one byte", "x", {"x"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        std::string error;
        EXPECT_TRUE(decodeCfgLines(c.bytes, lines, error)) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(CfgFileLines, UnpairedSurrogateFailsKeepingEarlierLines) {
    std::u16string text = u"a\r\nb";
    text += char16_t(0xD800);
    std::vector<std::string> lines;
    std::string error;
    EXPECT_FALSE(decodeCfgLines(utf16(text, true), lines, error));
    EXPECT_EQ(lines, std::vector<std::string>{"a"});
    EXPECT_EQ(error, "Invalid UTF-16 sequence found in input string.");
}

}  // namespace
}  // namespace catalogue::detail
