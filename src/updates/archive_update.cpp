// The parking archive: deciding whether it is due, downloading archive.zip and unpacking
// its parking files into airports/archive, then fetching the two documents that list it.
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "platform/zip/zip_archive.h"
#include "updates/archive_entry_rules.h"
#include "updates/downloads.h"
#include "updates/replace_file.h"
#include "updates/server_paths.h"
#include "updates/update_checks.h"
#include "updates/update_host.h"

namespace updates {

namespace fs = std::filesystem;

namespace {

// A parking file is a few kilobytes; a larger entry is no parking file (or a zip bomb).
constexpr std::size_t kMaxParkingFileBytes = 16 * 1024 * 1024;
constexpr int kProgressEvery = 300;

const core::Version kBaseVersions[] = {{1, 0, 0}, {0, 1, 0}};

struct ExtractionCounts {
    std::int32_t written = 0;  // the counter the status and log lines show
    std::int32_t failed = 0;   // parking files that could not be read or written
};

struct Extraction {
    const platform::ZipArchive& zip;
    fs::path zipPath;
    fs::path work;
    ExtractionCounts counts;

    fs::path airports() const { return work / core::g_airportsFolder; }
};

std::vector<fs::path> lf_archiveFolders(const fs::path& work) {
    const fs::path archive = work / core::g_archiveAirportsFolder;
    return {archive, archive / core::g_stockFolderName, archive / core::g_simaddonFolderName,
            archive / core::g_thirdpartyFolderName};
}

void lf_prepareThirdpartyFolder(Extraction& x, const std::string& name, const fs::path& target) {
    const std::string publisher = gf_updateHost().findPublisher(name);
    if (publisher == "unknown") {
        core::g_logger.logErrorf("pub {} not found", name);
        return;
    }
    const fs::path publisherFolder = x.work / core::g_archiveAirportsFolder / core::g_thirdpartyFolderName / publisher;
    if (!fs::exists(publisherFolder)) fs::create_directory(publisherFolder);
    // The folder the entry names may differ from the publisher's name; the entry's own is made too.
    fs::create_directories(target.parent_path());
}

// Written beside the old file and renamed over it, as the downloads are: a write that fails
// (a full disk) leaves the last good parking file in place, and no half-written one.
bool lf_writeParkingFile(const fs::path& file, const std::string& text) {
    fs::path part = file;
    part += ".new";
    bool written = false;
    {
        std::ofstream out(part, std::ios::trunc);
        out << text << '\n';
        out.close();
        written = static_cast<bool>(out);
    }
    std::error_code ec;
    if (written) {
        fs::rename(part, file, ec);
        if (!ec) return true;
    }
    fs::remove(part, ec);
    return false;
}

void lf_extractArchiveEntry(Extraction& x, std::size_t index) {
    const std::string name = x.zip.entryName(index);
    switch (gf_archiveEntryKind(name)) {
        case ArchiveEntryKind::Folder:
        case ArchiveEntryKind::NotParking:
            return;
        case ArchiveEntryKind::Unsafe:
            core::g_logger.logErrorf("archive entry \"{}\" refused: it lies outside {}", name,
                                     core::g_archiveAirportsFolder.generic_string());
            return;
        case ArchiveEntryKind::ParkingFile:
            break;
    }
    const fs::path target = x.airports() / *gf_archiveEntryTarget(name);
    if (name.find("thirdparty") != std::string::npos) lf_prepareThirdpartyFolder(x, name, target);

    std::string text;
    std::string error;
    if (!x.zip.readEntry(index, text, kMaxParkingFileBytes, error)) {
        core::g_logger.logErrorf("could not read {} from {}: {}", name, x.zipPath.string(), error);
        ++x.counts.failed;
        return;
    }
    if (!lf_writeParkingFile(target, text)) {
        core::g_logger.logErrorf("could not write {}", target.string());
        ++x.counts.failed;
        return;
    }
    const std::int32_t written = ++x.counts.written;
    if (written % kProgressEvery == 0)
        gf_updateHost().setStatusLine(fmt::format("Extracting {} ...  {} files", x.zipPath.string(), written), false);
}

void lf_downloadArchiveDocument(std::string_view serverPath, std::string_view fileName) {
    const fs::path work = gf_updateHost().workFolder();
    const fs::path downloaded = work / fileName;
    const fs::path target = work / core::g_docsFolder / fileName;
    const TemporaryFile removeAtEnd(downloaded);
    if (!gf_downloadToFile(gf_updateUrl(serverPath), downloaded)) {
        core::g_logger.logErrorf("downloading {} failed?", target.string());
        return;
    }
    if (gf_replaceFileWith(downloaded, target))
        core::g_logger.logf("{} downloaded", fileName);
    else
        core::g_logger.logErrorf("writing {} failed?", target.string());
}

void lf_downloadArchiveTxt() { lf_downloadArchiveDocument(kArchiveTxtPath, kArchiveTxtFileName); }
void lf_downloadArchiveCsv() { lf_downloadArchiveDocument(kArchiveCsvPath, kArchiveCsvFileName); }

void lf_showAndLog(const std::string& text) { gf_updateHost().setStatusLine(text, true); }

// Unpacks the downloaded archive; nullopt when it cannot be opened.
std::optional<ExtractionCounts> lf_unpackArchive(const fs::path& zipPath, const fs::path& work) {
    for (const fs::path& folder : lf_archiveFolders(work))
        if (!fs::exists(folder)) fs::create_directories(folder);
    const platform::ZipArchive zip(zipPath);
    if (!zip.isOpen()) {
        core::g_logger.logErrorf("coud not open {}", zipPath.string());
        return std::nullopt;
    }
    Extraction x{zip, zipPath, work};
    for (std::size_t i = 0; i < zip.entryCount(); ++i) lf_extractArchiveEntry(x, i);
    return x.counts;
}

}  // namespace

bool gf_archiveDue(const core::Version& server, const core::Version& installed, bool foldersMissing) {
    if (server > installed) return true;
    for (const core::Version& base : kBaseVersions)
        if (server == base && installed > server) return true;
    return foldersMissing;
}

bool gf_archiveFoldersMissing() {
    for (const fs::path& folder : lf_archiveFolders(gf_updateHost().workFolder()))
        if (!fs::is_directory(folder)) return true;
    return false;
}

bool gf_updateArchive() {
    std::lock_guard lock(g_updateMutex);
    const core::Version server = lf_fetchArchiveVersion();
    if (!server.isSet()) {
        core::g_logger.logError("No archive version info found at the Vurn server?");
        return false;
    }
    const core::Version installed = core::gf_parseVersion(core::ARCHIVE_VERSION.value());
    if (!gf_archiveDue(server, installed, gf_archiveFoldersMissing())) return false;

    const std::string serverText = core::gf_versionToText(server);
    lf_showAndLog(fmt::format("Downloading archive files version {} ...", serverText));
    const fs::path work = gf_updateHost().workFolder();
    const fs::path zipPath = work / kArchiveFileName;
    if (!gf_downloadToFile(gf_updateUrl(kArchivePath), zipPath)) {
        lf_showAndLog(fmt::format("Downloading archive files version {} failed", serverText));
        return false;
    }
    const std::optional<ExtractionCounts> x = lf_unpackArchive(zipPath, work);
    if (!x) return false;  // archive.zip stays for a look; the version is unchanged
    lf_showAndLog(fmt::format("{} extracted {} files", zipPath.string(), x->written));
    fs::remove(zipPath);
    if (x->failed == 0) {
        core::ARCHIVE_VERSION.setValue(serverText);
        core::ARCHIVE_VERSION.save();
        lf_showAndLog(fmt::format("Archive has been updated to version {}", serverText));
    } else {
        // Kept at the old version, so that the next day's check fetches the archive again.
        core::g_logger.logErrorf("{} parking files of archive version {} could not be written", x->failed, serverText);
    }
    lf_downloadArchiveTxt();
    lf_downloadArchiveCsv();
    return x->written > 0;
}

}  // namespace updates
