// dbase.xml through the download check and the database reader, then the publisher search over a few paths.
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietLog();
    const auto file = fuzzsupport::writeInput("dbase.xml", fuzzsupport::asText(data, size));
    try {
        catalogue::gf_checkDbaseFile(file);  // the check of a downloaded file
    } catch (const nwk::UserErrorException&) {
    }
    try {
        catalogue::gf_readDbaseFile(file);
        for (const char* path : {"/Community/smpw-eddf-frankfurt/scenery/EDDF.bgl", "C:\\Addons\\ExamplePub\\x.zip",
                                 "/Community/aig-aitraffic-oci-beta"})
            (void)catalogue::gf_findPublisher(path);
        (void)catalogue::gf_lookupRegistration("PHXBA");
    } catch (const nwk::UserErrorException&) {
    } catch (const nwk::SysErrorException&) {
    }
    catalogue::gf_clearDbase();
    return 0;
}
