// fixes.xml through the model fixes reader.
#include "catalogue/model_fixes.h"
#include "core/errors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    const auto file = fuzzsupport::writeInput("fixes.xml", fuzzsupport::asText(data, size));
    try {
        catalogue::gf_readFixesFile(file);
    } catch (const nwk::UserErrorException&) {
    }
    catalogue::gf_clearFixes();
    return 0;
}
