/*
 * Converts text between UTF-8 and UTF-16 strictly: malformed input throws an exception and is
 * never replaced or skipped. Both directions check the length, then decode one code point at a
 * time and encode it again. gf_knownFolderUtf8 chains the two to validate a folder name.
 */
#include "core/text_encoding.h"

#include <limits>
#include <stdexcept>

#include "core/errors.h"
#include "platform/os/files.h"
#include "platform/os/known_folders.h"

namespace core {

namespace {

constexpr std::size_t kMaxInputLength = static_cast<std::size_t>(std::numeric_limits<int>::max());

void checkLength(std::size_t length) {
    if (length > kMaxInputLength)
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
}

// Being noreturn, it lets the decoder rely on length and cp being set once the lead byte has been
// sorted out.
[[noreturn]] void invalidUtf8() {
    throw win32::Utf8ConversionException(kInvalidUtf8Message, kNoUnicodeTranslation,
                                         win32::Utf8ConversionException::Utf8ToUtf16);
}

[[noreturn]] void invalidUtf16() {
    throw win32::Utf8ConversionException(kInvalidUtf16Message, kNoUnicodeTranslation,
                                         win32::Utf8ConversionException::Utf16ToUtf8);
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Each continuation byte adds six bits to the lead byte's payload: E2 82 AC starts with 2, becomes
// 0x82 and ends as 0x20AC. Empty input gives an empty string.
std::u16string gf_utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    checkLength(utf8.size());
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes; four
    // bytes become two units.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out.push_back(lead);
            ++p;
            continue;
        }
        int length;
        char32_t cp;
        // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
        unsigned char secondMin = 0x80, secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0) secondMin = 0xA0;  // overlong
            if (lead == 0xED) secondMax = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0) secondMin = 0x90;  // overlong
            if (lead == 0xF4) secondMax = 0x8F;  // above U+10FFFF
        } else {
            invalidUtf8();  // stray continuation byte, C0/C1, F5..FF
        }
        // Must come before the reads of p[1] and beyond, which could otherwise pass the end of the
        // input.
        if (end - p < length) invalidUtf8();  // truncated
        if (p[1] < secondMin || p[1] > secondMax) invalidUtf8();
        for (int i = 1; i < length; ++i) {
            if (!isContinuation(p[i])) invalidUtf8();
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += length;
        // Splits the 20 bits left after subtracting 0x10000 into a surrogate pair: U+1F600 leaves
        // 0xF600, which gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string gf_utf16ToUtf8(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    checkLength(utf16.size());
    std::string out;
    // Only an estimate: a unit can need three bytes, and the string then grows by itself.
    out.reserve(utf16.size() * 3 / 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate must be followed directly by a low one. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and the extra step of i skips the low half.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 == utf16.size()) invalidUtf16();
            const char32_t low = utf16[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) invalidUtf16();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate reached here has no high one before it, because valid pairs are
            // consumed above.
            invalidUtf16();
        }
        // The code point's size decides the byte count: 0x20AC takes three bytes, E2 82 AC, and
        // 0x1F600 takes four, F0 9F 98 80.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::filesystem::path gf_knownFolderUtf8(int csidl) {
    const std::filesystem::path folder = platform::gf_knownFolderPath(csidl);
    // The round trip leaves a valid name unchanged and throws Utf8ConversionException for an
    // invalid one, so callers must expect that.
    if (folder.empty()) return {};
    // The system hands out UTF-16 names; here the name is bytes, so check that it is valid UTF-8.
    return platform::gf_pathFromUtf8(gf_utf16ToUtf8(gf_utf8ToUtf16(platform::gf_pathUtf8(folder))));
}

}  // namespace core
