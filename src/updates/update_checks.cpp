/*
 * Looks on disk for the parking archive's folder and its three subfolders, and reports a gap as
 * soon as one is absent.
 */
#include "updates/update_checks.h"

#include <stdexcept>

#include "core/paths.h"

namespace updates {

namespace fs = std::filesystem;

void gf_updateDbase() {}
void gf_updateAigRegcodes() {}
void gf_offerProgramUpdate(const fs::path&) {}

bool gf_archiveFoldersMissing() {
    const fs::path& archive = core::g_archiveAirportsFolder;
    // A plain file bearing a folder's name counts as missing too, since is_directory is false for
    // it.
    for (const fs::path& folder : {archive, archive / core::g_stockFolderName, archive / core::g_simaddonFolderName,
                                   archive / core::g_thirdpartyFolderName})
        if (!fs::is_directory(folder)) return true;
    return false;
}

bool gf_updateArchive() { return false; }

std::string gf_checkForUpdates() { throw std::runtime_error("no download server is set up"); }

}  // namespace updates
