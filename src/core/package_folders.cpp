/*
 * Finds the folder in which the simulator keeps its packages. A search description feeds two
 * attempts in turn: the Steam default folder, then the folder named in UserCfg.opt, which is
 * itself looked for in several places. The same test on subfolders decides whether either result
 * is accepted, and an empty path means that nothing fitted. Because the folders and the simulator
 * are passed in, the detection itself does not depend on the current user or settings.
 */
#include "core/package_folders.h"

#include <fstream>
#include <list>
#include <string>

#include "core/file_utils.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "core/text_split.h"
#include "platform/os/known_folders.h"

namespace core {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUserCfgFileName = "UserCfg.opt";
constexpr std::string_view kInstalledPackagesPathKey = "InstalledPackagesPath";
constexpr std::string_view kLocalCacheFolderName = "LocalCache";
constexpr std::string_view kPackagesFolderName = "Packages";
constexpr std::string_view kStorePackage2020 = "Microsoft.FlightSimulator_8wekyb3d8bbwe";
constexpr std::string_view kStorePackage2024 = "Microsoft.Limitless_8wekyb3d8bbwe";
constexpr std::string_view kDashboardPackage = "Microsoft.FlightDashboard_8wekyb3d8bbwe";
constexpr std::string_view kSteamFolder2020 = "Microsoft Flight Simulator";
constexpr std::string_view kSteamFolder2024 = "Microsoft Flight Simulator 2024";
constexpr std::string_view kBoxedFolderName = "MSFSPackages";

}  // namespace

PackageSearch gf_userPackageSearch() {
    return {platform::gf_knownFolderPath(platform::kCsidlAppData),
            platform::gf_knownFolderPath(platform::kCsidlLocalAppData), MSFS_2020.value()};
}

fs::path gf_officialFolderName(bool msfs2020) { return msfs2020 ? "Official" : "Official2024"; }
fs::path gf_officialFolderName() { return gf_officialFolderName(MSFS_2020.value()); }

fs::path gf_packagesSubfolder(const fs::path& name) {
    // The two simulators have separate settings, and MSFS_2020 picks between them. While the
    // setting is empty the result is just name, a relative path.
    const std::string packages = MSFS_2020.value() ? MSFS_INSTALL_PATH.value() : MSFS_2024_INSTALL_PATH.value();
    return fs::path(packages) / name;
}

bool lf_isPackagesFolder(const fs::path& folder, bool msfs2020) {
    // The empty test comes first because both searches report failure as an empty path. The
    // official folder tells the simulators apart: a folder with Community and Official passes for
    // MSFS 2020 and fails for MSFS 2024.
    return !folder.empty() && fs::exists(folder) && fs::exists(folder / g_communityFolderName) &&
           fs::exists(folder / gf_officialFolderName(msfs2020));
}

fs::path lf_findSteamPackages(const PackageSearch& search) {
    const fs::path packages = search.roamingFolder / kSteamFolder2020 / kPackagesFolderName;
    if (!fs::exists(packages)) return {};
    g_logger.logf("Steam packages:{}", packages.string());
    return packages;
}

fs::path lf_findUserCfg(const PackageSearch& search) {
    struct Candidate {
        fs::path file;
        std::string_view missText;
    };
    // The order is the priority. The first two places depend on the selected simulator, the last
    // two are the same for both.
    const Candidate candidates[] = {
        {search.localFolder / kPackagesFolderName / (search.msfs2020 ? kStorePackage2020 : kStorePackage2024) /
             kLocalCacheFolderName / kUserCfgFileName,
         "MSFS detection, no Store:{}"},
        {search.roamingFolder / (search.msfs2020 ? kSteamFolder2020 : kSteamFolder2024) / kUserCfgFileName,
         "MSFS detection, no Steam1:{}"},
        {search.localFolder / kPackagesFolderName / kDashboardPackage / kLocalCacheFolderName / kUserCfgFileName,
         "MSFS detection, no Steam2:{}"},
        {search.localFolder / kBoxedFolderName / kUserCfgFileName, "MSFS detection, no Boxed:{}"},
    };
    for (const Candidate& candidate : candidates) {
        if (fs::exists(candidate.file)) return candidate.file;
        // The pattern comes from the table at run time, so fmt::runtime is needed in place of the
        // compile-time format check.
        g_logger.log(fmt::format(fmt::runtime(candidate.missText), candidate.file.string()));
    }
    // The caller gets a path even when no file was found, so it has to test for existence again.
    return candidates[std::size(candidates) - 1].file;
}

bool lf_parseInstalledPackagesPath(fs::path& out, std::string_view line) {
    // The key may stand anywhere in the line. For an unquoted InstalledPackagesPath D:\MSFS it is
    // found at 0 and is 21 characters long, so the text from 21 on is trimmed to D:\MSFS.
    const std::size_t key = line.find(kInstalledPackagesPathKey);
    if (key == std::string_view::npos) return false;
    // An unquoted value is the text after the key; the whole line could never name a folder.
    const std::string value = line.find('"') != std::string_view::npos
                                  ? gf_unquote(line)
                                  : gf_trim(line.substr(key + kInstalledPackagesPathKey.size()));
    out = value;
    if (out.empty() || !fs::exists(out)) out.clear();
    // True means that the key was found, not that the folder exists; a line naming a missing
    // folder still ends the caller's loop, with an empty result.
    return true;
}

fs::path lf_readInstalledPackagesPath(const PackageSearch& search) {
    const fs::path userCfg = lf_findUserCfg(search);
    if (!fs::exists(userCfg)) {
        g_logger.log("No UserCfg.opt found?");
        return {};
    }
    std::list<std::string> lines;
    std::ifstream in(userCfg, std::ios::binary);
    gf_readLines(in, lines);
    fs::path result;
    for (const std::string& line : lines) {
        if (lf_parseInstalledPackagesPath(result, line)) break;
    }
    g_logger.logf("UserCfg.opt: InstalledPackagesPath={}", result.empty() ? std::string("???") : result.string());
    return result;
}

fs::path gf_detectPackagesFolder(const PackageSearch& search) {
    fs::path packages = lf_findSteamPackages(search);
    // An existing Steam folder without the selected simulator's official folder does not end the
    // search; UserCfg.opt is tried next.
    if (lf_isPackagesFolder(packages, search.msfs2020)) return packages;
    packages = lf_readInstalledPackagesPath(search);
    if (lf_isPackagesFolder(packages, search.msfs2020)) return packages;
    return {};
}

fs::path gf_detectPackagesFolder() { return gf_detectPackagesFolder(gf_userPackageSearch()); }

}  // namespace core
