// A newer program version: its installer archive is downloaded and the installer unpacked
// into the program's folder as install_new_version.exe; the user runs it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/product.h"
#include "platform/zip/zip_archive.h"
#include "updates/downloads.h"
#include "updates/replace_file.h"
#include "updates/server_paths.h"
#include "updates/update_checks.h"
#include "updates/update_host.h"

namespace updates {

namespace fs = std::filesystem;

namespace {

// Upper limit handed to readEntryChunks for one piece of the entry, so the installer goes to disk
// in parts and need not be held in memory whole.
constexpr std::size_t kInstallerChunkBytes = 0x80000;  // 512 KiB

bool lf_isProgramName(const std::string& name) {
    // The size is unsigned: for a shorter name the subtraction below would wrap round to a huge
    // start and substr would throw std::out_of_range.
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    // Lower-cased so that "SETUP.EXE" counts too. The lambda takes unsigned char because
    // std::tolower is undefined for a negative char value.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".exe";
}

// The one program in the archive. A readme or licence beside it must not become the installer,
// and with two programs there is no telling which one installs.
std::optional<std::size_t> lf_installerEntry(const platform::ZipArchive& zip, const fs::path& zipPath) {
    std::optional<std::size_t> found;
    std::size_t programs = 0;
    for (std::size_t i = 0; i < zip.entryCount(); ++i) {
        if (!lf_isProgramName(zip.entryName(i))) continue;
        ++programs;
        // Overwritten by each further match, so the index means something only when the count ends
        // at exactly one.
        found = i;
    }
    if (programs == 1) return found;
    core::g_logger.logErrorf("{} holds {} programs, expected one", zipPath.string(), programs);
    return std::nullopt;
}

// Written beside the installer first, so that a failed write leaves no broken installer.
void lf_extractInstallerEntry(bool& extracted, const platform::ZipArchive& zip, std::size_t index,
                              const fs::path& zipPath, const fs::path& installer) {
    fs::path part = installer;
    part += ".part";
    // Declared before the stream's block, so it is destroyed after the stream has closed. Once the
    // rename has succeeded, no file has this name any more and the removal does nothing.
    const TemporaryFile removeAtEnd(part);
    std::string error;
    bool written = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // A stream that did not open skips the read and leaves the error text empty for the
        // fallback below. The callback reports the stream's state after each chunk.
        const bool read = out && zip.readEntryChunks(index, kInstallerChunkBytes,
                                                      [&](const char* data, std::size_t size) {
                                                          out.write(data, static_cast<std::streamsize>(size));
                                                          return static_cast<bool>(out);
                                                      },
                                                      error);
        // Closing flushes what is still buffered, so a full disk may show only here; success is
        // therefore judged after the close.
        out.close();
        written = read && static_cast<bool>(out);
        if (!out && error.empty()) error = "cannot write " + part.string();
    }
    std::error_code ec;
    // Outside the block on purpose: Windows can refuse to rename a file that is still open. The
    // rename replaces an installer left by an earlier run.
    if (written) fs::rename(part, installer, ec);
    if (!written || ec) {
        core::g_logger.logErrorf("extracting error code : {}", ec ? ec.message() : error);
        return;
    }
    core::g_logger.logf("{} extracted to {}", zipPath.string(), installer.string());
    extracted = true;
}

bool lf_downloadProgramInstaller(const core::Version& release) {
    const std::string releaseText = core::gf_versionToText(release);
    const std::string name = fmt::format("setup_{}_v{}.zip", core::kProductShortName, releaseText);
    const fs::path work = gf_updateHost().workFolder();
    const fs::path zipPath = work / name;
    // The same name serves as the last part of the URL and as the local file in the working
    // folder.
    if (!gf_downloadToFile(gf_updateUrl(std::string(kReleaseFolderPath) + name), zipPath)) {
        gf_updateHost().setStatusLine(
            fmt::format("Downloading program installer file version {} failed", releaseText), true);
        return false;
    }
    core::g_logger.logf("downloaded {}", zipPath.string());
    // Stays false when the archive does not open, does not hold exactly one program, or the
    // extraction fails.
    bool extracted = false;
    {
        // The block closes the archive before the file is removed, since Windows does not delete a
        // file that is held open.
        const platform::ZipArchive zip(zipPath);
        if (!zip.isOpen())
            core::g_logger.logErrorf("could not open {}", zipPath.string());
        else if (const auto entry = lf_installerEntry(zip, zipPath))
            lf_extractInstallerEntry(extracted, zip, *entry, zipPath, work / kInstallerFileName);
    }
    if (fs::exists(zipPath)) fs::remove(zipPath);
    return extracted;
}

}  // namespace

void gf_offerProgramUpdate(const fs::path& installFolder) {
    // Held through the version request, download and extraction. The mutex is not recursive, so a
    // caller must not hold it already; the exception below releases it.
    std::lock_guard lock(g_updateMutex);
    const core::Version release = lf_fetchReleaseVersion();
    if (!release.isSet()) {
        core::g_logger.logError("Program Version file not found?");
        return;
    }
    // An equal or older server version ends here without a status line.
    if (!(release > core::g_programVersion)) return;
    // Success leaves by the exception, so the status line after it is reached only when download
    // or extraction failed.
    if (lf_downloadProgramInstaller(release))
        throw nwk::UserErrorException(
            99, fmt::format("New version {} available. Exit here, and run as administrator:   \"{}\"",
                            core::gf_versionToText(release), (installFolder / kInstallerFileName).string()));
    gf_updateHost().setStatusLine("download/extract of the new version failed? Try manually via my website", true);
}

}  // namespace updates
