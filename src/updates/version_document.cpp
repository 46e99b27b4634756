#include "updates/version_document.h"

namespace updates {

std::optional<core::Version> gf_versionOfDocument(std::string_view document) {
    const std::string_view line = document.substr(0, document.find('\n'));
    if (line.size() > kMaxVersionLineLength) return std::nullopt;
    return core::gf_readVersionWhole(line);
}

}  // namespace updates
