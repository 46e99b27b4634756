#include "catalogue_data.h"

#include <filesystem>

#include "catalogue/dbase.h"
#include "catalogue/model_fixes.h"
#include "fuzz_support.h"

namespace fuzzsupport {

void loadCatalogueData() {
    static const bool loaded = [] {
        quietLog();
        const std::filesystem::path input = std::filesystem::path(VURN_SOURCE_DIR) / "demo" / "work" / "input";
        catalogue::gf_readDbaseFile(input / "dbase.xml");
        catalogue::gf_readFixesFile(input / "fixes.xml");
        return true;
    }();
    (void)loaded;
}

}  // namespace fuzzsupport
