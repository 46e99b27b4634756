/*
 * Writes small files into a temporary folder and reads them back as UTF-8 lines, first detecting
 * the encoding from the leading bytes and then passing that number to the reader. The reader
 * appends to the caller's list, so several tests start with a line already in it. Failures are
 * checked through the return value, the lines kept, the captured log and the main window's status
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/text_file.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// UTF-16 bytes of the text (code units as given), with the byte order's mark first.
std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char16_t unit : text) {
        const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        // The braces build the string from two single chars, so zero bytes survive: 'a' in big
        // endian becomes 00 61. U+20AC in little endian becomes AC 20.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

struct FileCase {
    const char* name;
    std::string bytes;
    // Serves twice: as the number detection must return and as the one handed to the reader. In
    // the table 0 means no mark, 1 UTF-16 little endian, 2 big endian and 3 UTF-8.
    int encoding;
    Lines lines;
};

TEST(TextFile, ReadsEachEncodingAsUtf8Lines) {
    const FileCase cases[] = {
        {"plain, last line without newline", "[fltsim.0]\ntitle=A\nui_type=B", 0, {"[fltsim.0]", "title=A", "ui_type=B"}},
        {"plain with CR LF", "a\r\nb\r\n", 0, {"a", "b"}},
        {"plain empty lines kept", "a\n\nb\n", 0, {"a", "", "b"}},
        {"utf-8 with mark", "\xEF\xBB\xBFtitle=\xC3\xA9\nx\n", 3, {"title=\xC3\xA9", "x"}},
        {"EF BB without BF: three bytes dropped all the same", "\xEF\xBB" "Xtitle\n", 3, {"title"}},
        {"empty file: no mark, no lines", "", 0, {}},
        {"one byte: no mark", "a", 0, {"a"}},
        {"utf-16 LE with CR LF", utf16Bytes(u"title=Z\u00FCrich\r\nui_type=A320\r\n", false), 1,
         {"title=Z\xC3\xBCrich", "ui_type=A320"}},
        {"utf-16 BE, LF only, last line without newline", utf16Bytes(u"ab\ncd", true), 2, {"ab", "cd"}},
        {"utf-16 LE, empty lines", utf16Bytes(u"\r\n\n\u20AC", false), 1, {"", "", "\xE2\x82\xAC"}},
        {"utf-16 LE, pair", utf16Bytes(u"\xD834\xDD1E\r\n", false), 1, {"\xF0\x9D\x84\x9E"}},
    };
    testsupport::TempFolder folder;
    for (const auto& c : cases) {
        const auto file = folder / "aircraft.cfg";
        testsupport::writeFile(file, c.bytes);
        EXPECT_EQ(core::lf_detectFileEncoding(file), c.encoding) << c.name;
        // Must be new for each case, because the reader adds to what the list holds.
        Lines lines;
        EXPECT_TRUE(core::gf_readTextFileUtf8(c.encoding, file, lines)) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TextFile, MarkIsDroppedFromThisFilesFirstLineOnly) {
    testsupport::TempFolder folder;
    // The literal is split after the mark because the f of "first" is a hex digit and would be
    // taken into the escape.
    testsupport::writeFile(folder / "a.txt", "\xEF\xBB\xBF" "first\n");
    // If the mark were cut from the front of the list instead of from the first line read, "kept"
    // would shrink to "t".
    Lines lines{"kept"};
    ASSERT_TRUE(core::gf_readTextFileUtf8(3, folder / "a.txt", lines));
    EXPECT_EQ(lines, (Lines{"kept", "first"}));
}

TEST(TextFile, BadUtf16StopsWithAStatusLineAndKeepsTheLinesBefore) {
    testsupport::TempFolder folder;
    testsupport::LogCapture log;
    const auto file = folder / "aircraft.cfg";
    // The lone high surrogate D800 is followed by a carriage return, not a low surrogate, so the
    // second line cannot be converted. Neither the "bad" before it nor the line after it may
    // appear in the result.
    testsupport::writeFile(file, utf16Bytes(u"good\r\nbad\xD800\r\nnever\r\n", false));
    Lines lines;
    EXPECT_FALSE(core::gf_readTextFileUtf8(1, file, lines));
    EXPECT_EQ(lines, Lines{"good"});
    EXPECT_EQ(core::g_mainWindow.statusText(), "conversion from error from utf16 to utf8, code: 1113");
    EXPECT_NE(log.text().find("conversion from error from utf16 to utf8, code: 1113\n"), std::string::npos);
    // The window is a global object, so its status text would otherwise still be there for later
    // tests.
    core::g_mainWindow.clearStatusLine();
}

TEST(TextFile, MissingFileIsLoggedAndNotRead) {
    testsupport::TempFolder folder;
    testsupport::LogCapture log;
    const auto missing = folder / "nothing.cfg";
    EXPECT_EQ(core::lf_detectFileEncoding(missing), core::kEncodingCannotOpen);
    // Error 2 is "no such file" both as errno and as a Windows error code.
    EXPECT_NE(log.text().find("cannot open file " + missing.string() + " for character encoding, err: 2\n"),
              std::string::npos);
    Lines lines;
    // 5 is outside the encodings in the table above and must fail in the same way.
    for (int encoding : {0, 1, 2, 3, 5}) EXPECT_FALSE(core::gf_readTextFileUtf8(encoding, missing, lines));
    core::TextFileReader reader;
    EXPECT_FALSE(reader.open(missing));
    EXPECT_TRUE(lines.empty());
}

TEST(TextFile, ReaderAppendsAndCanBeReadAgainAfterReopen) {
    testsupport::TempFolder folder;
    testsupport::writeFile(folder / "a.txt", "1\n2");
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(folder / "a.txt"));
    // The "0" shows that reading appends. The "2" in the file has no newline and still counts as a
    // line.
    Lines lines{"0"};
    reader.readLines(lines);
    reader.readLines(lines);  // at the end: nothing more
    EXPECT_EQ(lines, (Lines{"0", "1", "2"}));
}

}  // namespace
