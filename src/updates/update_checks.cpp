#include "updates/update_checks.h"

namespace updates {

namespace fs = std::filesystem;

void gf_updateDbase() {}
void gf_updateAigRegcodes() {}
void gf_offerProgramUpdate(const fs::path&) {}

bool gf_archiveFoldersMissing() {
    const fs::path archive = fs::path("airports") / "archive";
    for (const fs::path& folder : {archive, archive / "stock", archive / "simaddon", archive / "thirdparty"})
        if (!fs::is_directory(folder)) return true;
    return false;
}

bool gf_updateArchive() { return false; }

}  // namespace updates
