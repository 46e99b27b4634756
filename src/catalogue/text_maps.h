#pragma once
// Hash containers keyed by text that can be searched with a string_view without building
// a std::string, and the livery-title view.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace catalogue {

// A non-owning view of a livery title kept in the title pool (livery_index.h), which lives
// until the program ends; empty means no livery.
using TitleView = std::string_view;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
using ViewSet = std::unordered_set<std::string_view, TextHash, std::equal_to<>>;

}  // namespace catalogue
