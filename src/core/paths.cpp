#include "core/paths.h"

#include "core/log.h"
#include "core/product.h"

namespace core {

std::filesystem::path g_dataFolder;
std::filesystem::path g_parametersXmlPath;

void gf_createWorkingFolders(const std::filesystem::path& base) {
    for (const std::filesystem::path& folder : g_workingFolders) std::filesystem::create_directories(base / folder);
}

void gf_initDataFolder(const std::filesystem::path& roamingFolder) {
    if (roamingFolder.empty()) g_logger.logError("no application-data folder: settings stay in the working folder");
    g_dataFolder = roamingFolder / std::filesystem::path(kProductShortName);
    g_parametersXmlPath = g_dataFolder / g_parametersFileName;
}

}  // namespace core
