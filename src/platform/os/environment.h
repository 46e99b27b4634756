#pragma once
// Reading and setting the process's environment variables, as UTF-8 (tests and the demo point the
// known folders elsewhere through them).
#include <optional>
#include <string>

namespace platform {

// Sets `name` to `value`, or removes it when `value` is empty (std::nullopt).
void gf_setEnvironment(const char* name, const std::optional<std::string>& value);

// The variable's value, or std::nullopt when it is not set.
std::optional<std::string> gf_environment(const char* name);

}  // namespace platform
