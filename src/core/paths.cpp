/*
 * Creates the working folders and fixes the per-user data folder, from which the settings file's
 * path follows.
 */
#include "core/paths.h"

#include "core/parameters_xml.h"
#include "core/product.h"
#include "platform/os/known_folders.h"

namespace core {

std::filesystem::path g_dataFolder;

void gf_createWorkingFolders(const std::filesystem::path& base) {
    // Folders that already exist are left alone, so repeated calls are harmless.
    for (const std::filesystem::path& folder : g_workingFolders) std::filesystem::create_directories(base / folder);
}

void gf_initDataFolder(const std::filesystem::path& roamingFolder) {
    g_dataFolder = roamingFolder / std::filesystem::path(kProductShortName);
    // Keeps the settings file inside whichever roaming folder was given.
    gf_setParametersXmlPath(g_dataFolder / g_parametersFileName);
}

void gf_initDataFolder() { gf_initDataFolder(platform::gf_knownFolderPath(platform::kCsidlAppData)); }

}  // namespace core
