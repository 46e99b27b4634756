/*
 * Cuts and compares short texts by plain character searches, returning new strings and keeping no
 * state. Both list splitters share one loop that trims each part, and the comma-list normaliser
 * rebuilds its text from those parts. Trimming and the normaliser's early exit use the same
 * g_trimChars set, so changing that set changes both.
 */
#include "core/text_split.h"

#include <algorithm>

#include "core/paths.h"

namespace core {

namespace {

std::vector<std::string> lf_splitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A separator at the very end moves start to text.size() and ends the loop: for "A," start
    // becomes 2 and no empty part is added. An empty text gives an empty list.
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(gf_trim(text.substr(start)));
            break;
        }
        parts.push_back(gf_trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string gf_trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(g_trimChars);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(g_trimChars);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> gf_splitCommaList(std::string_view text) { return lf_splitList(text, ','); }
std::vector<std::string> gf_splitSemicolonList(std::string_view text) { return lf_splitList(text, ';'); }

void gf_normalizeCommaList(std::string& text) {
    // Without a trim character the text is not rebuilt, so "A," keeps its last comma, while "A,
    // B," becomes "A,B".
    if (text.find_first_of(g_trimChars) == std::string::npos) return;
    std::string joined;
    bool first = true;
    for (const std::string& part : gf_splitCommaList(text)) {
        if (!first) joined += ',';
        joined += part;
        first = false;
    }
    text = std::move(joined);
}

std::string gf_splitColonPair(const std::string& text, std::string& out) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        out.clear();
        return text;
    }
    if (text.find(':', colon + 1) == std::string::npos) out = text.substr(colon + 1);
    return text.substr(0, colon);
}

std::string gf_unquote(std::string_view text) {
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) return std::string(text);
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

// b is taken by value, so the caller's text keeps its case. A lower-case ASCII letter in a makes
// the result false.
bool gf_equalsUpperCase(const std::string& a, std::string b) {
    for (char& c : b) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return a == b;
}

bool gf_equalsWithStar(std::string_view a, std::string_view b) {
    // The size test comes first because back() needs a non-empty b.
    return b.size() == a.size() + 1 && b.back() == '*' && b.substr(0, a.size()) == a;
}

std::string gf_bannerLine(int width1, int width2, bool leadingBreak, bool trailingBreak, std::string_view text) {
    std::string line = leadingBreak ? "\n" : "";
    int w = width1 + width2;
    if (w % 2 != 0) ++w;
    if (text.empty()) {
        line.append(static_cast<std::size_t>(std::max(w, 0)), '*');
    } else if (w > static_cast<int>(text.size()) + 2) {
        // One place on each side goes to the blank. Widths 4 and 5 make w 10, so "AB" gets 4 stars
        // and a blank on both sides, 12 characters in all.
        const std::string stars(static_cast<std::size_t>(w / 2 - 1), '*');
        line += stars + " " + std::string(text) + " " + stars;
    } else {
        line = std::string(text);
    }
    if (trailingBreak) line += '\n';
    return line;
}

}  // namespace core
