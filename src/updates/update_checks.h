#pragma once
// The data and program updates: the daily checks of the start-up call these on the start-up
// thread; "Check version" asks for the summary. They take g_updateMutex (update_host.h), so
// two never run at the same time. Files resolve against the update host's working folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"

namespace updates {

// The installer a program update leaves in the program folder; removed after the update.
inline constexpr std::string_view kInstallerFileName = "install_new_version.exe";

// Downloads dbase.xml into the input folder when the server's version is newer than
// DBASE_VERSION or the file is missing, then stores and saves DBASE_VERSION.
void gf_updateDbase();
// Places the current AIG-regcodes.xml in input/regcodesAIG when the server's version is newer
// than AIG_VERSION or the file is missing, then stores and saves AIG_VERSION.
void gf_updateAigRegcodes();
// When the server has a newer program version: downloads and unpacks its installer and raises
// nwk::UserErrorException 99 "New version {} available. Exit here, and run as administrator:   \"{}\"".
// Returns normally when there is nothing to install or the download failed.
void gf_offerProgramUpdate(const std::filesystem::path& installFolder);
// True when airports/archive or one of its stock, simaddon and thirdparty folders is missing.
bool gf_archiveFoldersMissing();
// Downloads and unpacks the parking archive when due (gf_archiveDue); true when parking files
// were written. ARCHIVE_VERSION is stored only when every parking file was written.
bool gf_updateArchive();

// Whether the archive is fetched: the server's is newer; or the server restarted its series
// at exactly 1.0.0 or 0.1.0 below the installed one; or a folder of the archive is missing.
bool gf_archiveDue(const core::Version& server, const core::Version& installed, bool foldersMissing);

struct UpdateSummary {
    std::string line;                     // gf_checkForUpdates' text
    std::vector<std::string> unanswered;  // data sets whose version the server did not give
};
// Asks the server for the four versions (nothing is downloaded, no parameter changes).
UpdateSummary gf_summariseUpdates();
// "==> New version{} for: {}" naming, in this order, Vurn, dbase.xml, archive and
// AIG-regcodes.xml where the server's version is newer; empty when none is. A data set the
// server gave no version for is never newer (gf_summariseUpdates tells which ones).
std::string gf_checkForUpdates();
// The summary line of the names given, in their order.
std::string gf_summaryLine(const std::vector<std::string>& newer);

}  // namespace updates
