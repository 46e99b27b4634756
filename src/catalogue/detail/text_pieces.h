#pragma once
// Small text helpers shared by the catalogue's readers.
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::detail {

inline std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kTrim = " \t\n\r";
    const auto first = text.find_first_not_of(kTrim);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kTrim);
    return text.substr(first, last - first + 1);
}

// The trimmed pieces between separators, without empty pieces: an empty piece would be a
// code that matches nothing real (or, as a pattern, everything).
inline std::vector<std::string> nonEmptyPieces(std::string_view text, char separator = ',') {
    std::vector<std::string> pieces;
    while (true) {
        const auto end = text.find(separator);
        const std::string_view piece = trimmed(text.substr(0, end));
        if (!piece.empty()) pieces.emplace_back(piece);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return pieces;
}

}  // namespace catalogue::detail
