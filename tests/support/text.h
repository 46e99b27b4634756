/*
 * Plain, case-sensitive substring test; an empty part is always found.
 */
#pragma once
#include <string>

namespace testsupport {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace testsupport
