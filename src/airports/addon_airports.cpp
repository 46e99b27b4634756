/*
 * Starts the airport scan from the user's parameters and decides by its result whether it runs
 * again. The roots are checked before any folder is touched, and SCAN_AIRPORTS is switched off
 * only after a complete scan that found airports. The Community prompt is independent of this and
 * stores a detected folder in a path parameter. Missing settings leave both functions as a
 * UserErrorException.
 */
#include "airports/addon_airports.h"

#include <filesystem>
#include <string>
#include <vector>

#include "airports/addon_airport_scan.h"
#include "airports/airport_list.h"
#include "airports/parking_folders.h"
#include "core/log.h"

#include "core/errors.h"
#include "core/main_window.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"

namespace airports {

void lf_scanAddonAirports() {
    core::g_mainWindow.setStatusLine("Scanning for addon airports ...", false);
    const bool automatic = core::AFG_AUTOMATIC.value();
    core::g_logger.logf("\n++++++++++++++++++++++++ airports scan {} starts +++++++++++++++++++++++++++++",
                        automatic ? "automatic" : "manual");
    std::vector<std::string> roots;
    if (!automatic) {
        // Only a manual scan needs the afolder roots; an automatic one passes an empty list and
        // the scan picks its own folders.
        lf_checkAirportFolderParam(roots);
        if (roots.empty())
            throw nwk::UserErrorException(49, "Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    }
    gf_readAirportNames();
    // The files of the previous scan stay until this one completes (the scan removes them then).
    for (const std::filesystem::path& folder : {g_mySimaddonFolder, g_myThirdpartyFolder})
        std::filesystem::create_directories(folder);
    const AirportScanResult result = gf_generateAirportFiles(automatic, roots);
    // Tested before completeness, so a scan that was cut short without finding anything shows this
    // warning. SCAN_AIRPORTS stays as it is in both cases.
    if (!result.found) {
        core::g_mainWindow.setStatusLine("Warning: Scan has not found any add-on airports", true);
    } else if (!result.complete) {
        // Cut short: the next start scans again.
        core::g_logger.logError("airports scan did not complete, it runs again at the next start");
    } else {
        core::SCAN_AIRPORTS.setValue(false);
        core::SCAN_AIRPORTS.save();
        core::gf_showBoolParameter(core::SCAN_AIRPORTS, false);
        core::g_mainWindow.invalidateBand(std::nullopt);
    }
    g_airportNames.clear();
    core::g_logger.log("-------------------------- airports scan ends    ----------------------------\n");
}

void lf_promptCommunityFolder() {
    const std::filesystem::path packages = core::gf_detectPackagesFolder();
    if (packages.empty())
        throw nwk::UserErrorException(150,
                                      "No Community folder detected, type full path to Community above, and press Enter");
    // A reference, so that the value is set, saved and shown on the parameter of the selected
    // simulator itself.
    core::StringFieldParameter& path = core::MSFS_2020.value() ? core::MSFS_INSTALL_PATH : core::MSFS_2024_INSTALL_PATH;
    path.setValue(packages.string());
    path.save();
    core::gf_showTextParameter(path);
    core::g_mainWindow.invalidateBand(std::nullopt);
}

}  // namespace airports
