#pragma once
// The simulator's packages folder: the folder that holds "Community" (add-ons) and the
// official packages ("Official" for MSFS 2020, "Official2024" for MSFS 2024). It is found
// at the Steam default place, else at the "InstalledPackagesPath" that the simulator's
// UserCfg.opt names, e.g. the line
//   InstalledPackagesPath "D:\MSFS\Packages"
#include <filesystem>
#include <string_view>

namespace core {

// Where to look: the user's roaming and local application-data folders and the simulator.
struct PackageSearch {
    std::filesystem::path roamingFolder;
    std::filesystem::path localFolder;
    bool msfs2020 = true;
};

// This user's application-data folders and the simulator selected by MSFS_2020.
PackageSearch gf_userPackageSearch();

// The packages folder of the selected simulator, or an empty path.
std::filesystem::path gf_detectPackagesFolder();
std::filesystem::path gf_detectPackagesFolder(const PackageSearch& search);

// "Official" for MSFS 2020, "Official2024" for MSFS 2024 (by MSFS_2020 without argument).
std::filesystem::path gf_officialFolderName();
std::filesystem::path gf_officialFolderName(bool msfs2020);

// The configured packages folder of the selected simulator (MSFS_INSTALL_PATH or
// MSFS_2024_INSTALL_PATH) joined with name, e.g. "Community".
std::filesystem::path gf_packagesSubfolder(const std::filesystem::path& name);

// Non-empty, exists, and holds "Community" and the simulator's official folder.
bool lf_isPackagesFolder(const std::filesystem::path& folder, bool msfs2020);

// roaming / "Microsoft Flight Simulator" / "Packages" when it exists (for both simulators).
std::filesystem::path lf_findSteamPackages(const PackageSearch& search);

// The first existing UserCfg.opt of the Store, Steam and boxed places; the last candidate
// when none exists. Each miss is logged.
std::filesystem::path lf_findUserCfg(const PackageSearch& search);

// The folder that UserCfg.opt names, or an empty path.
std::filesystem::path lf_readInstalledPackagesPath(const PackageSearch& search);

// False when the line does not hold "InstalledPackagesPath". Otherwise out := the quoted
// folder (or the text after the key when unquoted), emptied when it does not exist; true.
bool lf_parseInstalledPackagesPath(std::filesystem::path& out, std::string_view line);

}  // namespace core
