/*
 * Turns the raw bytes of a cfg file into UTF-8 lines. readFileBytes loads the bytes, and
 * decodeCfgLines picks one of two splitters by the encoding mark: UTF-16 is converted unit by
 * unit, anything else is cut at LF without checking that it is valid UTF-8. Both splitters append
 * to lines and do not clear it, so a caller who wants only this file's lines passes an empty
 * vector.
 */
#include "catalogue/detail/cfg_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/os/files.h"

namespace catalogue::detail {

CfgEncoding detectCfgEncoding(std::string_view bytes) {
    // Too short for any mark; this also guards the two reads below.
    if (bytes.size() < 2) return CfgEncoding::Plain;
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFE && b1 == 0xFF) return CfgEncoding::Utf16Be;
    if (b0 == 0xFF && b1 == 0xFE) return CfgEncoding::Utf16Le;
    if (b0 == 0xEF && b1 == 0xBB) return CfgEncoding::Utf8Bom;
    return CfgEncoding::Plain;
}

namespace {

// A final LF ends the last line and starts no further one: "a\r\nb\n" gives "a" and "b", while
// "a\n\nb" keeps the empty line in the middle.
void splitUtf8Lines(std::string_view text, std::vector<std::string>& lines) {
    lines.reserve(lines.size() + text.size() / 24 + 16);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) end = text.size();
        std::size_t lineEnd = end;
        // The test against start keeps an empty line from looking at the byte before it, which for
        // the first line would lie outside the text.
        if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
        lines.emplace_back(text.substr(start, lineEnd - start));
        if (lastLine) break;
        start = end + 1;
    }
}

// Writes one code point as one to four bytes, six bits to each continuation byte: 0xE9 becomes C3
// A9 and 0x20AC becomes E2 82 AC. Surrogates are not checked here; decodeUtf16Lines must have
// combined or refused them.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool decodeUtf16Lines(std::string_view bytes, bool littleEndian, std::vector<std::string>& lines,
                      std::string& error) {
    const std::size_t units = bytes.size() / 2;  // an odd last byte is no character
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended into the
        // upper bits.
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return littleEndian ? (a | (b << 8)) : ((a << 8) | b);
    };
    lines.reserve(lines.size() + units / 24 + 16);
    std::string line;
    bool open = false;  // a line has begun and is not yet ended by LF
    for (std::size_t i = 1; i < units; ++i) {  // unit 0 is the mark
        std::uint32_t unit = unitAt(i);
        if (unit == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is built.
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // At the end of the text 0 stands in for the missing unit; it fails the range test
            // below, so a cut-off pair is an error too.
            const std::uint32_t low = i + 1 < units ? unitAt(i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                error = "Invalid UTF-16 sequence found in input string.";
                return false;
            }
            // Each half gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i then passes over the low half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            error = "Invalid UTF-16 sequence found in input string.";
            return false;
        }
        appendUtf8(line, unit);
    }
    // Text after the last LF is still a line; a text ending in LF gets no empty extra one.
    if (open) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

bool decodeCfgLines(std::string_view bytes, std::vector<std::string>& lines, std::string& error) {
    switch (detectCfgEncoding(bytes)) {
        case CfgEncoding::Utf16Le:
            return decodeUtf16Lines(bytes, true, lines, error);
        case CfgEncoding::Utf16Be:
            return decodeUtf16Lines(bytes, false, lines, error);
        case CfgEncoding::Utf8Bom:
            // The mark was recognised by two bytes only, and substr(3) would throw on a file of
            // just those two.
            splitUtf8Lines(bytes.size() >= 3 ? bytes.substr(3) : std::string_view{}, lines);
            return true;
        case CfgEncoding::Plain:
            splitUtf8Lines(bytes, lines);
            return true;
    }
    return true;
}

// Binary mode keeps CR and UTF-16 bytes unchanged. When opening fails bytes keeps its old content;
// after a read error it holds what was read so far.
bool readFileBytes(const std::filesystem::path& file, std::string& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(platform::gf_openFile(file, "rb"), &std::fclose);
    if (!stream) return false;
    bytes.clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) bytes.append(buffer, got);
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
    return !std::ferror(stream.get());
}

}  // namespace catalogue::detail
