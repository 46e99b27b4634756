#pragma once
#include <algorithm>
#include <filesystem>
#include <string>

namespace testsupport {

// An expected message whose every '/' is a path separator, with the platform's own
// separator instead ('\' on Windows): the program logs paths as std::filesystem::path
// composes them.
inline std::string nativeSeparators(std::string text) {
    std::replace(text.begin(), text.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
    return text;
}

}  // namespace testsupport
