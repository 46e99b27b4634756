#include "core/visible_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(VisibleText, WritesOutWhatAReaderCannotSee) {
    struct Case {
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3"},
        {" 1.2.3", " 1.2.3"},                              // a plain blank is seen as one
        {"\xC2\xA0" "1.2.3", "\\u00A01.2.3"},              // no-break space
        {"\xEF\xBB\xBF" "1.2.3", "\\uFEFF1.2.3"},          // a byte order mark inside a text
        {"1.2.3\xE2\x80\x8B", "1.2.3\\u200B"},             // zero-width space
        {"1\t2\r3\x7F", "1\\u00092\\u000D3\\u007F"},        // controls
        {"\xE3\x80\x80x", "\\u3000x"},                      // ideographic space
        {"Z\xC3\xBCrich \xE2\x9C\x88", "Z\xC3\xBCrich \xE2\x9C\x88"},  // letters and signs stay
        {"\xF3\xA0\x80\x81", "\\uE0001"},                   // a tag character, above U+FFFF
        {"1.2.\xFF" "3", "1.2.\\xFF3"},                    // no UTF-8
        {"\xC0\xAF", "\\xC0\\xAF"},                         // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                // a surrogate
        {"\xE2\x80", "\\xE2\\x80"},                         // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(core::gf_visibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, ShowsAtMostTheCharactersAsked) {
    EXPECT_EQ(core::gf_visibleText(std::string(81, '7')), std::string(80, '7') + "...");
    EXPECT_EQ(core::gf_visibleText(std::string(80, '7')), std::string(80, '7'));
    // Characters, not bytes: a sequence is never cut.
    EXPECT_EQ(core::gf_visibleText("\xC3\xBC\xC3\xBC\xC3\xBC", 2), "\xC3\xBC\xC3\xBC...");
    EXPECT_EQ(core::gf_visibleText("\xC2\xA0\xC2\xA0", 1), "\\u00A0...");
}

}  // namespace
