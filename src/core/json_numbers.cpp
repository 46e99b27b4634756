#include "core/json_numbers.h"

#include <cmath>
#include <limits>

namespace core {

std::optional<std::int32_t> gf_jsonInt32(const nlohmann::json& json, std::string_view key) {
    if (!json.is_object()) return std::nullopt;
    const auto member = json.find(key);
    if (member == json.end()) return std::nullopt;
    using Limits = std::numeric_limits<std::int32_t>;
    if (member->is_number_integer()) {
        // Unsigned and signed 64-bit values alike: compared before any narrowing.
        if (member->is_number_unsigned()) {
            const auto value = member->get<std::uint64_t>();
            return value <= static_cast<std::uint64_t>(Limits::max()) ? std::optional<std::int32_t>(value)
                                                                      : std::nullopt;
        }
        const auto value = member->get<std::int64_t>();
        return value >= Limits::min() && value <= Limits::max() ? std::optional<std::int32_t>(value) : std::nullopt;
    }
    if (member->is_number_float()) {
        const double value = member->get<double>();
        // The range test comes first: a cast of a value outside it is undefined.
        if (!(value >= Limits::min() && value <= Limits::max()) || std::trunc(value) != value) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    return std::nullopt;
}

}  // namespace core
