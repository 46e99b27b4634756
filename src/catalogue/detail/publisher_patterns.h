#pragma once
// The publisher patterns of g_publisherPatterns compiled once after reading, so that a
// search over thousands of paths does not build a regular expression per pattern and path.
namespace catalogue::detail {

void lf_compilePublisherPatterns();

}  // namespace catalogue::detail
