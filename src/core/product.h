#pragma once
#include <string_view>

namespace core {

// The product's short name: window class, window title and log banner.
inline constexpr std::string_view kProductShortName = "Vurn";

}  // namespace core
