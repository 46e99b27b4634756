// Keeping input/dbase.xml and input/regcodesAIG/AIG-regcodes.xml up to date from the server.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "catalogue/dbase.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "updates/downloads.h"
#include "updates/replace_file.h"
#include "updates/server_paths.h"
#include "updates/update_checks.h"
#include "updates/update_host.h"

namespace updates {

namespace fs = std::filesystem;

namespace {

struct DataFile {
    std::string_view name;  // as shown in "Downloading {} version {} ..."
    core::Version (*fetchServerVersion)();
    std::string_view noVersionLine;
    core::StringParameter& version;
    fs::path target;               // relative to the working folder
    bool createFolder;             // the target's folder may be missing
    std::string_view serverPath;
    // Why a downloaded copy must not replace the installed one; nullopt for a good copy.
    std::optional<std::string> (*faultOfDownload)(const fs::path& downloaded);
};

// An answer that is not the data file (an error page, a cut-off file) must not replace a good one.
std::optional<std::string> lf_faultOfAigRegcodes(const fs::path& downloaded) {
    pugi::xml_document document;
    if (document.load_file(downloaded.c_str()) && document.child("AIG-regcodes")) return std::nullopt;
    return "no AIG-regcodes element";
}

// Read as the start-up reads it: a file the start-up would refuse (a required section missing
// or empty) stopped the program with error 61 at every start until a newer one came.
std::optional<std::string> lf_faultOfDbase(const fs::path& downloaded) {
    try {
        catalogue::gf_checkDbaseFile(downloaded);
        return std::nullopt;
    } catch (const std::exception& e) {
        return e.what();
    }
}

DataFile lf_aigRegcodes() {
    return {"AIG-regcodes.xml", &lf_fetchAigVersion, "No AIG regcodes version info found at the Vurn server?",
            core::AIG_VERSION, core::g_aigRegcodesPath, true, kAigRegcodesPath, &lf_faultOfAigRegcodes};
}

DataFile lf_dbase() {
    return {kDbaseFileName, &lf_fetchDbaseVersion, "No dbase version info found at the Vurn server?",
            core::DBASE_VERSION, core::g_inputFolder / kDbaseFileName, false, kDbasePath, &lf_faultOfDbase};
}

bool lf_targetMissing(const DataFile& file, const fs::path& work) {
    const fs::path target = work / file.target;
    return !fs::exists(target.parent_path()) || !fs::exists(target);
}

void lf_installDownloaded(const DataFile& file, const fs::path& downloaded, const fs::path& target,
                          const core::Version& server) {
    if (const std::optional<std::string> fault = file.faultOfDownload(downloaded)) {
        core::g_logger.logErrorf("{} holds no {} data: {}", downloaded.string(), file.name, *fault);
        core::g_logger.logf("downloading {} failed?", target.string());
        return;
    }
    if (file.createFolder && !fs::exists(target.parent_path())) fs::create_directory(target.parent_path());
    if (!gf_replaceFileWith(downloaded, target)) {
        core::g_logger.logf("writing {} failed?", target.string());
        return;
    }
    file.version.setValue(core::gf_versionToText(server));
    file.version.save();
}

void lf_updateDataFile(const DataFile& file) {
    std::lock_guard lock(g_updateMutex);
    const UpdateHost& host = gf_updateHost();
    const core::Version server = file.fetchServerVersion();
    if (!server.isSet()) {
        core::g_logger.logError(file.noVersionLine);
        return;
    }
    const fs::path work = host.workFolder();
    const core::Version local = core::gf_parseVersion(file.version.value());
    if (!(server > local) && !lf_targetMissing(file, work)) return;

    host.setStatusLine(fmt::format("Downloading {} version {} ...", file.name, core::gf_versionToText(server)), true);
    const fs::path downloaded = work / file.target.filename();
    const fs::path target = work / file.target;
    const TemporaryFile removeAtEnd(downloaded);
    if (gf_downloadToFile(gf_updateUrl(file.serverPath), downloaded))
        lf_installDownloaded(file, downloaded, target, server);
    else
        core::g_logger.logf("downloading {} failed?", target.string());
}

}  // namespace

void gf_updateAigRegcodes() { lf_updateDataFile(lf_aigRegcodes()); }
void gf_updateDbase() { lf_updateDataFile(lf_dbase()); }

}  // namespace updates
