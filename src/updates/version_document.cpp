/*
 * Cuts the first line out of a version document and hands it to the version reader if it is not
 * too long.
 */
#include "updates/version_document.h"

#include <string>

#include "core/text_file.h"

namespace updates {

std::string gf_firstLineOfDocument(std::string_view document) {
    // Without a line feed, find gives npos and substr takes the whole document.
    std::string line(document.substr(0, document.find('\n')));
    core::gf_dropUtf8ByteOrderMark(line);
    return line;
}

std::optional<core::Version> gf_versionOfDocument(std::string_view document) {
    const std::string line = gf_firstLineOfDocument(document);
    if (line.size() > kMaxVersionLineLength) return std::nullopt;
    return core::gf_readVersionWhole(line);
}

}  // namespace updates
