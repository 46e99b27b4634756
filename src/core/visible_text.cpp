#include "core/visible_text.h"

#include <cstdint>

#include <fmt/format.h>

namespace core {

namespace {

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;  // bytes taken; 0 when the byte at the start is no part of UTF-8
};

// One UTF-8 sequence at the start of the text: no overlong forms, surrogates or values above
// U+10FFFF.
Decoded lf_decodeOne(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t first = byte(0);
    if (first < 0x80) return {first, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, smallest = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, smallest = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

// Characters that show as nothing or as a plain blank: controls, the no-break and the other
// Unicode spaces, the zero-width and direction marks, the byte order mark, the soft hyphen.
bool lf_unseen(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0)) return true;
    if (c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x17B4 ||
        c == 0x17B5 || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0)
        return true;
    return (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF0 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

std::string gf_visibleText(std::string_view utf8, std::size_t maxCharacters) {
    std::string shown;
    std::size_t characters = 0;
    while (!utf8.empty()) {
        if (characters == maxCharacters) {
            shown += "...";
            break;
        }
        const Decoded decoded = lf_decodeOne(utf8);
        if (decoded.length == 0) {
            shown += fmt::format("\\x{:02X}", static_cast<std::uint8_t>(utf8.front()));
            utf8.remove_prefix(1);
        } else {
            if (lf_unseen(decoded.codePoint))
                shown += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(decoded.codePoint));
            else
                shown += utf8.substr(0, decoded.length);
            utf8.remove_prefix(decoded.length);
        }
        ++characters;
    }
    return shown;
}

}  // namespace core
