#pragma once
// Reading the elements of a record array of the traffic service: an element that is missing
// reads as null, a text element that is not a text reads as empty.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace feed::detail {

inline const nlohmann::json& element(const nlohmann::json& value, std::size_t index) {
    static const nlohmann::json kNull;
    return index < value.size() ? value[index] : kNull;
}

inline std::string textOrEmpty(const nlohmann::json& j) {
    return j.is_string() ? j.get<std::string>() : std::string();
}

}  // namespace feed::detail
