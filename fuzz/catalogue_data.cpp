/*
 * Function-local statics run each loader's body on the first call only; a read that throws leaves
 * the static unset, so the next call tries again.
 */
#include "catalogue_data.h"

#include <filesystem>

#include "catalogue/dbase.h"
#include "catalogue/model_fixes.h"
#include "fuzz_support.h"

namespace fuzzsupport {

namespace {

const std::filesystem::path& demoInputFolder() {
    static const std::filesystem::path input = std::filesystem::path(VURN_SOURCE_DIR) / "demo" / "work" / "input";
    return input;
}

}  // namespace

void loadAircraftDatabase() {
    static const bool loaded = [] {
        quietLog();
        catalogue::gf_readDbaseFile(demoInputFolder() / "dbase.xml");
        return true;
    }();
    (void)loaded;
}

void loadCatalogueData() {
    static const bool loaded = [] {
        // The database comes before the fixes, because a fix's correct model is checked against
        // it.
        loadAircraftDatabase();
        catalogue::gf_readFixesFile(demoInputFolder() / "fixes.xml");
        return true;
    }();
    (void)loaded;
}

}  // namespace fuzzsupport
