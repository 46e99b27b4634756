// Bytes in as a version.json from the download server: no crash, no undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "updates/version_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document = fuzzsupport::asText(data, size);
    const core::Version version = updates::gf_versionOfDocument(document);
    (void)core::gf_versionToText(version);
    return 0;
}
