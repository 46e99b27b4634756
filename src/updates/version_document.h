#pragma once
// The version document "version.json" that the download server keeps beside every data
// set. Only its first line counts, in one of two forms:
//   1.4.2
//   {"major":1,"minor":4,"patch":2}
// A multi-line JSON object gives no version, since its first line is "{".
#include <optional>
#include <string_view>

#include "core/version.h"

namespace updates {

// The longest first line read as a version; a longer one is not a version document.
inline constexpr std::size_t kMaxVersionLineLength = 1024;

// The version of the document's first line (a carriage return before the line feed is
// dropped); 0.0.0 for no first line, an empty or over-long one, or text without a version.
// nullopt when the line is refused: a number in it is no whole number from 0 to 2147483647
// (core::gf_readVersionWhole), so that no part of it passes for the server's version.
// Never throws.
std::optional<core::Version> gf_versionOfDocument(std::string_view document);

}  // namespace updates
