#pragma once
// The daily data and program update checks run by the start-up.
// Stand-in until the updates subsystem lands: no download server is asked, so
// nothing is downloaded and no newer version is ever reported.
#include <filesystem>
#include <string>
#include <string_view>

namespace updates {

// The installer a program update leaves in the program folder; removed after the update.
inline constexpr std::string_view kInstallerFileName = "install_new_version.exe";

// Downloads dbase.xml when the server's version is newer or the file is missing.
void gf_updateDbase();
// Places the current AIG-regcodes.xml when the server's is newer or the file is missing.
void gf_updateAigRegcodes();
// Raises nwk::UserErrorException 99 when a newer program version was downloaded.
void gf_offerProgramUpdate(const std::filesystem::path& installFolder);
// True when airports/archive or one of its stock, simaddon and thirdparty folders is missing.
bool gf_archiveFoldersMissing();
// True when the airport archive was downloaded and extracted.
bool gf_updateArchive();

// The "Check version" summary: empty when the program and its data are current, else the
// text naming what is newer on the server. Throws (a std::exception) when a version could not
// be fetched, so that an unreachable server is never taken for "up to date".
std::string gf_checkForUpdates();

}  // namespace updates
