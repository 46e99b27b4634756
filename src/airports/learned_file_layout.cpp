#include "airports/learned_file_layout.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace airports {

namespace {

constexpr char32_t kLineFeed = 0x0A;
constexpr char32_t kCarriageReturn = 0x0D;
constexpr char32_t kByteOrderMark = 0xFEFF;

// The code units of one encoding: their size in bytes and their byte order.
struct CodeUnits {
    std::size_t size = 1;
    bool bigEndian = false;

    std::size_t count(std::string_view bytes) const { return bytes.size() / size; }
    char32_t at(std::string_view bytes, std::size_t index) const {
        char32_t unit = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes[index * size + (bigEndian ? i : size - 1 - i)]);
            unit = (unit << 8) | byte;
        }
        return unit;
    }
    void append(std::string& bytes, char32_t unit) const {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    }
};

CodeUnits lf_codeUnits(pugi::xml_encoding encoding) {
    switch (encoding) {
        case pugi::encoding_utf16_le:
            return {2, false};
        case pugi::encoding_utf16_be:
            return {2, true};
        case pugi::encoding_utf32_le:
            return {4, false};
        case pugi::encoding_utf32_be:
            return {4, true};
        default:
            return {1, false};
    }
}

pugi::xml_encoding lf_writtenEncoding(pugi::xml_encoding encoding) {
    switch (encoding) {
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be:
        case pugi::encoding_utf32_le:
        case pugi::encoding_utf32_be:
        case pugi::encoding_latin1:
            return encoding;
        default:
            return pugi::encoding_utf8;
    }
}

bool lf_startsWithMark(std::string_view bytes, pugi::xml_encoding encoding) {
    if (encoding == pugi::encoding_latin1) return false;  // Latin-1 has no mark
    if (encoding == pugi::encoding_utf8) return bytes.starts_with("\xEF\xBB\xBF");
    const CodeUnits units = lf_codeUnits(encoding);
    return units.count(bytes) > 0 && units.at(bytes, 0) == kByteOrderMark;
}

// Whether the first line feed follows a carriage return. A line feed is one code unit of its
// own in each of these encodings (no byte of a longer UTF-8 sequence, no unit of a UTF-16
// surrogate pair is one).
bool lf_firstLineEndsInCrLf(std::string_view bytes, const CodeUnits& units) {
    const std::size_t count = units.count(bytes);
    for (std::size_t i = 0; i < count; ++i)
        if (units.at(bytes, i) == kLineFeed) return i > 0 && units.at(bytes, i - 1) == kCarriageReturn;
    return false;
}

// A carriage return before every line feed that has none.
std::string lf_withCrLf(std::string_view bytes, const CodeUnits& units) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    const std::size_t count = units.count(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = units.at(bytes, i);
        if (unit == kLineFeed && (i == 0 || units.at(bytes, i - 1) != kCarriageReturn))
            units.append(out, kCarriageReturn);
        out += bytes.substr(i * units.size, units.size);
    }
    return out;
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

std::string lf_saved(const pugi::xml_document& document, unsigned flags, pugi::xml_encoding encoding) {
    StringWriter writer;
    document.save(writer, "\t", flags, encoding);
    return std::move(writer.text);
}

// The encoding a reader finds in the bytes: a mark, the byte pattern of "<?", or the declaration
// when it comes first. A file read as UTF-8 whose declaration, found after other bytes, names
// ISO-8859-1 is written with the declaration first, and is read as Latin-1 from then on: it is
// written in Latin-1 then, so that its characters read back as they were.
pugi::xml_encoding lf_encodingReadFrom(std::string_view bytes) {
    pugi::xml_document probe;
    return probe.load_buffer(bytes.data(), bytes.size(), pugi::parse_minimal).encoding;
}

}  // namespace

LearnedFileLayout gf_learnedFileLayout(std::string_view bytes, pugi::xml_encoding encoding) {
    LearnedFileLayout layout;
    layout.encoding = lf_writtenEncoding(encoding);
    layout.byteOrderMark = lf_startsWithMark(bytes, layout.encoding);
    layout.crLf = lf_firstLineEndsInCrLf(bytes, lf_codeUnits(layout.encoding));
    return layout;
}

std::string gf_learnedFileBytes(const pugi::xml_document& document, const LearnedFileLayout& layout) {
    const unsigned flags = pugi::format_default | (layout.byteOrderMark ? pugi::format_write_bom : 0u);
    pugi::xml_encoding encoding = lf_writtenEncoding(layout.encoding);
    std::string bytes = lf_saved(document, flags, encoding);
    if (const pugi::xml_encoding readAs = lf_encodingReadFrom(bytes); readAs != encoding) {
        encoding = readAs;
        bytes = lf_saved(document, flags, encoding);
    }
    return layout.crLf ? lf_withCrLf(bytes, lf_codeUnits(encoding)) : bytes;
}

}  // namespace airports
