#pragma once
// The publisher patterns of g_publisherPatterns compiled once after reading, so that a
// search over thousands of paths does not build a regular expression per pattern and path.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue::detail {

// Longer patterns are refused: the regular expression library recurses over the pattern, and
// a very long one exhausts the stack.
inline constexpr std::size_t kMaxPublisherPatternLength = 256;

// Open repetitions ("*", "+", "{n,}") a pattern may hold besides the ".*" around it.
inline constexpr int kMaxPublisherPatternRepetitions = 3;

// Why a pattern is refused as a regular expression, or nullopt when it may be compiled: too
// long; a back-reference (\1..\9, \k), whose numbers the library reads without bound; a
// repetition of a repetition ("a**", "(a+)+", a leading "+", which the ".*" around the pattern
// repeats), or more than kMaxPublisherPatternRepetitions open repetitions, whose backtracking
// over a path may take hours. A refused entry still counts by the substring rule of the
// publisher search.
std::optional<std::string> lf_publisherPatternFault(std::string_view pattern);

// Compiles every entry; a refused one is logged once: "publisher pattern \"{}\" refused: {}".
void lf_compilePublisherPatterns();

}  // namespace catalogue::detail
