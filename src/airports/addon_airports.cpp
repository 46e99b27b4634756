#include "airports/addon_airports.h"

#include "core/errors.h"
#include "core/main_window.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"

namespace airports {

void lf_scanAddonAirports() {}

void lf_promptCommunityFolder() {
    const std::filesystem::path found = core::gf_detectPackagesFolder();
    if (found.empty())
        throw nwk::UserErrorException(150, "No Community folder detected, type full path to Community above, and press Enter");
    core::StringFieldParameter& path = core::MSFS_2020.value() ? core::MSFS_INSTALL_PATH : core::MSFS_2024_INSTALL_PATH;
    path.setValue(found.string());
    path.save();
    core::gf_showTextParameter(path);
    core::g_mainWindow.invalidateBand(std::nullopt);
}

}  // namespace airports
