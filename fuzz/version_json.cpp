// Bytes in as a version.json from the download server: no crash, no undefined behaviour, and a
// version that is read is read whole (no negative number in it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "updates/version_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document = fuzzsupport::asText(data, size);
    const std::optional<core::Version> version = updates::gf_versionOfDocument(document);
    if (!version) return 0;
    if (version->major < 0 || version->minor < 0 || version->patch < 0) std::abort();
    (void)core::gf_versionToText(*version);
    return 0;
}
