/*
 * Checks the conversion between UTF-8 and UTF-16 and the lookup of a known folder, which has to
 * yield valid UTF-8. Tables of good text go through both conversion functions and must match
 * exactly. Tables of malformed text must make them throw, with the message, the code and the
 * direction compared. The last test drives the folder lookup through an environment variable,
 * which belongs to the whole process and is therefore put back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "core/errors.h"
#include "core/text_encoding.h"

namespace {

struct ValidCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(TextEncoding, ValidTextConvertsBothWays) {
    // The case with a zero inside passes its length of 3, because a string built from the bare
    // literal would end at the zero. The surrogate pairs are written as two hex units: F0 9D 84 9E
    // is U+1D11E, which less 0x10000 leaves 0xD11E, split into D834 and DD1E.
    const ValidCase cases[] = {
        {"empty", "", u""},
        {"ascii", "EGLL A320", u"EGLL A320"},
        {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "Z\xC3\xBCrich", u"Z\u00FCrich"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"last before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"first after surrogates", "\xEE\x80\x80", u"\uE000"},
        {"highest of the basic plane", "\xEF\xBF\xBF", u"\uFFFF"},
        {"four bytes", "\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::gf_utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(core::gf_utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

struct InvalidUtf8Case {
    const char* name;
    std::string bytes;
};

TEST(TextEncoding, MalformedUtf8IsRejectedWithCode1113) {
    // Overlong forms carry a value that fits in fewer bytes: E0 9F BF would decode to 0x7FF, which
    // two bytes can hold. F4 90 80 80 would be 0x110000, one past the highest code point.
    const InvalidUtf8Case cases[] = {
        {"stray continuation", "a\x80"},
        {"stray last continuation", "\xBF"},
        {"overlong zero", std::string("\xC0\x80", 2)},
        {"overlong two bytes", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x9F\xBF"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
        {"high surrogate", "\xED\xA0\x80"},
        {"low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"truncated two bytes", "abc\xC3"},
        {"truncated three bytes", "\xE2\x82"},
        {"truncated four bytes", "\xF0\x9D\x84"},
        {"ascii in place of continuation", "\xC3("},
        {"ascii as third byte", "\xE2\x82("},
    };
    for (const auto& c : cases) {
        try {
            core::gf_utf8ToUtf16(c.bytes);
            // Reached only if the call returned. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const win32::Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.") << c.name;
            EXPECT_EQ(e.errorCode(), 1113u) << c.name;
            // The direction tells which conversion failed: 0 here for UTF-8 to UTF-16, 1 in the
            // next test for the way back.
            EXPECT_EQ(e.direction(), 0u) << c.name;
        }
    }
}

TEST(TextEncoding, UnpairedSurrogatesAreRejectedWithCode1113) {
    const std::u16string cases[] = {
        u"\xD800",        // high at the end
        u"a\xD83D",       // high at the end after text
        u"\xDC00",        // low alone
        u"\xD800" u"a",   // high followed by a plain unit
        u"\xDC00\xD800",  // the pair the wrong way round
        u"\xD800\xD800\xDC00",
    };
    for (const auto& text : cases) {
        try {
            core::gf_utf16ToUtf8(text);
            ADD_FAILURE() << "no exception for a text of " << text.size() << " units";
        } catch (const win32::Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-16 sequence found in input string.");
            EXPECT_EQ(e.errorCode(), 1113u);
            EXPECT_EQ(e.direction(), 1u);
        }
    }
}

TEST(TextEncoding, KnownFolderIsTheOverrideAndMustBeUtf8) {
    const char* old = std::getenv("VURN_ROAMING_DIR");
    // Copied at once, since changing the environment can invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    const auto base = std::filesystem::temp_directory_path() / "vurn-known-folder-test";
    platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(base / "r\xC3\xBC"));
    EXPECT_EQ(core::gf_knownFolderUtf8(26), base / "r\xC3\xBC");
#ifndef _WIN32  // Windows names are UTF-16: they cannot hold bytes that are not UTF-8
    // A lone FC byte is never valid in UTF-8, while a file name on other systems may contain it.
    platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(base / "r\xFC"));
    EXPECT_THROW(core::gf_knownFolderUtf8(26), win32::Utf8ConversionException);
#endif
    EXPECT_TRUE(core::gf_knownFolderUtf8(3).empty());
    std::filesystem::remove_all(base);
    // An unset variable and an empty one both leave the saved text empty, so the pointer's null
    // state decides between them.
    if (old) {
        platform::gf_setEnvironment("VURN_ROAMING_DIR", saved);
    } else {
        platform::gf_setEnvironment("VURN_ROAMING_DIR", std::nullopt);
    }
}

}  // namespace
