#include "updates/version_document.h"

namespace updates {

std::optional<core::Version> gf_versionOfDocument(std::string_view document) {
    std::string_view line = document.substr(0, document.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The version pattern is searched with a recursive matcher: a huge line could exhaust the stack.
    if (line.empty() || line.size() > kMaxVersionLineLength) return core::Version{};
    return core::gf_readVersionWhole(line);
}

}  // namespace updates
