#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/text_encoding.h"

namespace core {

void gf_dropUtf8ByteOrderMark(std::string& firstLine) {
    if (firstLine.starts_with(kUtf8ByteOrderMark)) firstLine.erase(0, kUtf8ByteOrderMark.size());
}

TextFileReader::~TextFileReader() {
    if (stream_.is_open()) stream_.close();  // a failed close only sets the fail state
}

bool TextFileReader::open(const std::filesystem::path& path) {
    stream_.open(path);
    stream_.clear();
    if (!stream_.is_open()) {
        stream_.setstate(std::ios::failbit);
        stream_.clear();
        return false;
    }
    return true;
}

void TextFileReader::readLines(std::vector<std::string>& lines) {
    std::string line;
    bool atFileStart = stream_.tellg() == std::streampos(0);
    while (std::getline(stream_, line)) {
        // Files written on the other platform end their lines with CR LF; its text mode drops the CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (atFileStart) gf_dropUtf8ByteOrderMark(line);
        atFileStart = false;
        lines.push_back(std::move(line));
    }
    stream_.clear();
}

int lf_detectFileEncoding(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        g_logger.logf("cannot open file {} for character encoding, err: {}", path.string(), errno);
        return kEncodingCannotOpen;
    }
    unsigned char bytes[2] = {0, 0};
    file.read(reinterpret_cast<char*>(bytes), 2);
    if (file.gcount() < 2) return kEncodingNone;  // too short to carry a mark
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return kEncodingUtf16Be;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return kEncodingUtf16Le;
    if (bytes[0] == 0xEF && bytes[1] == 0xBB) return kEncodingUtf8Marked;
    return kEncodingNone;
}

namespace {

// Splits UTF-16 bytes into lines of code units. The mark chooses the byte order
// (big-endian when there is none) and is not part of the text.
std::vector<std::u16string> utf16Lines(const std::string& bytes) {
    std::size_t pos = 0;
    bool bigEndian = true;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            bigEndian = false;
            pos = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            pos = 2;
        }
    }
    std::vector<std::u16string> lines;
    std::u16string line;
    bool pending = false;
    for (; pos + 1 < bytes.size(); pos += 2) {  // an odd last byte is no character
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? pos : pos + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? pos + 1 : pos]);
        const auto unit = static_cast<char16_t>((hi << 8) | lo);
        if (unit == u'\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            line.push_back(unit);
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

bool readUtf16File(const std::filesystem::path& path, std::vector<std::string>& lines) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        for (auto& line : utf16Lines(bytes)) {
            // Only a carriage return is dropped: a last line without a line end keeps its last character.
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            lines.push_back(gf_utf16ToUtf8(line));
        }
    } catch (const win32::Utf8ConversionException& e) {
        g_mainWindow.setStatusLine(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()),
                                   true);
        return false;
    } catch (const std::runtime_error& e) {
        g_mainWindow.setStatusLine(std::string("conversion from error from utf16 to utf8: ") + e.what(), true);
        return false;
    }
    return true;
}

}  // namespace

bool gf_readTextFileUtf8(int encoding, const std::filesystem::path& path, std::vector<std::string>& lines) {
    if (encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be) return readUtf16File(path, lines);
    TextFileReader reader;
    if (!reader.open(path)) return false;
    const std::size_t first = lines.size();
    reader.readLines(lines);
    if (encoding == kEncodingUtf8Marked && lines.size() > first) {
        // The mark is taken as three bytes whatever the third one is; a whole one is gone already.
        auto& line = lines[first];
        if (line.starts_with("\xEF\xBB")) line.erase(0, std::min<std::size_t>(3, line.size()));
    }
    return true;
}

}  // namespace core
