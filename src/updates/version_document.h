#pragma once
// The version document "version.json" that the download server keeps beside every data
// set. Only its first line counts, in one of two forms:
//   1.4.2
//   {"major":1,"minor":4,"patch":2}
// A multi-line JSON object gives no version, since its first line is "{". A UTF-8 byte order
// mark before the first line (an editor on Windows saved the document) is no part of it.
#include <optional>
#include <string>
#include <string_view>

#include "core/version.h"

namespace updates {

// The longest first line read as a version; a longer one is not a version document.
inline constexpr std::size_t kMaxVersionLineLength = 1024;

// The document's first line without its line feed and without a byte order mark before it.
std::string gf_firstLineOfDocument(std::string_view document);

// The version of the document's first line, read whole as core::gf_readVersionWhole reads a
// text (blanks and the carriage return before the line feed allowed around it); nullopt when
// the line is no version: missing, empty, over-long, a date, a bare number, JSON cut short or
// with a key twice. Such a document never passes for a version of the server. Never throws.
std::optional<core::Version> gf_versionOfDocument(std::string_view document);

}  // namespace updates
