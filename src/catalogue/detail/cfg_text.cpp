/*
 * Picks values out of cfg lines with plain ASCII comparisons that do not depend on the locale.
 * keyLineValue isolates what follows the '=', and quotedOrRawValue can then be applied to that to
 * strip quotes.
 */
#include "catalogue/detail/cfg_text.h"

namespace catalogue::detail {

namespace {
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

bool isRegexBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bytes outside a to z stay as they are, so UTF-8 sequences survive and the length does not
// change.
void toUpperAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string upperAscii(std::string_view text) {
    std::string result(text);
    toUpperAscii(result);
    return result;
}

// The result is a view into line and is valid only as long as that text. For key "title", the line
// " Title = A 1 " gives "A 1".
std::optional<std::string_view> keyLineValue(std::string_view line, std::string_view key) {
    std::size_t pos = 0;
    while (pos < line.size() && isRegexBlank(line[pos])) ++pos;
    if (line.size() - pos < key.size() || !equalsIgnoringAsciiCase(line.substr(pos, key.size()), key)) return {};
    pos += key.size();
    while (pos < line.size() && isRegexBlank(line[pos])) ++pos;
    // This also refuses longer keys: "titles=x" matches "title" up to the 's', which is not '='.
    if (pos >= line.size() || line[pos] != '=') return {};
    ++pos;
    while (pos < line.size() && isRegexBlank(line[pos])) ++pos;
    std::size_t end = line.size();
    while (end > pos && isRegexBlank(line[end - 1])) --end;
    if (end == pos) return {};
    // '.' of the pattern does not match a line break inside the value.
    const std::string_view value = line.substr(pos, end - pos);
    // Breaks at the end were trimmed above, so only one between other characters is refused.
    if (value.find_first_of("\n\r") != std::string_view::npos) return {};
    return value;
}

std::optional<std::string> quotedOrRawValue(std::string_view rawValue) {
    const auto open = rawValue.find('"');
    if (open == std::string_view::npos) return std::string(rawValue);
    const auto close = rawValue.find('"', open + 1);
    // Text outside the first pair is ignored: x "A" "B" gives A, while "" gives no value.
    if (close == std::string_view::npos || close == open + 1) return {};
    return std::string(rawValue.substr(open + 1, close - open - 1));
}

}  // namespace catalogue::detail
