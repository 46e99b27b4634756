// parameters.xml through the start-up read of every setting (which writes the file back).
#include "core/parameter_registry.h"
#include "core/parameters_xml.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    static const bool pathSet = [] {
        core::gf_setParametersXmlPath(fuzzsupport::scratchFolder() / "parameters.xml");
        return true;
    }();
    (void)pathSet;
    fuzzsupport::writeInput("parameters.xml", fuzzsupport::asText(data, size));
    core::gf_buildParameterRegistry();
    return 0;
}
