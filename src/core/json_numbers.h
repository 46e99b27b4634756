#pragma once
// Integers of JSON from outside (the traffic service's answers, the download server's
// version documents), read without ever converting a value that does not fit.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace core {

// The member's value when it is a number with an integral value within 32 bits (2000 and
// 2000.0 alike); nullopt when the JSON is no object, or the member is missing, not a number,
// fractional or out of range ({"status":1e10}, {"minor":1777777777777777777777}).
std::optional<std::int32_t> gf_jsonInt32(const nlohmann::json& json, std::string_view key);

}  // namespace core
