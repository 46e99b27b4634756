#include "updates/shipped_parking.h"

#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "updates/archive_entry_rules.h"

namespace updates {

namespace fs = std::filesystem;

namespace {

// The archive's entry name of a shipped file: "archive/stock/EHAM.xml" for stock/EHAM.xml, so
// that a shipped file is held to the rules of the archive's own entries.
std::string lf_archiveEntryName(const fs::path& relative) {
    return (core::g_archiveAirportsFolder.filename() / relative).generic_string();
}

// Copied beside its place and renamed onto it: a copy cut off halfway (a full disk) leaves no
// half parking file that a later start would take for a whole one.
bool lf_copyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::path part = to;
    part += ".new";
    if (fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec)) {
        fs::rename(part, to, ec);
        if (!ec) return true;
    }
    fs::remove(part, ec);
    return false;
}

}  // namespace

std::int32_t gf_installShippedParkingFiles(const fs::path& work) {
    const fs::path shipped = work / g_shippedParkingFolder;
    std::error_code ec;
    if (!fs::is_directory(shipped, ec)) return 0;
    std::int32_t installed = 0;
    for (fs::recursive_directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = lf_archiveEntryName(it->path().lexically_relative(shipped));
        if (gf_archiveEntryKind(name) != ArchiveEntryKind::ParkingFile) continue;
        const fs::path target = work / core::g_airportsFolder / *gf_archiveEntryTarget(name);
        if (fs::exists(target, ec) || ec) continue;
        if (lf_copyInto(it->path(), target))
            ++installed;
        else
            core::g_logger.logErrorf("could not copy {} to {}", it->path().string(), target.string());
    }
    if (installed > 0)
        core::g_logger.logf("{} parking file{} installed from {} into {}", installed, installed == 1 ? "" : "s",
                            g_shippedParkingFolder.string(), core::g_archiveAirportsFolder.string());
    return installed;
}

}  // namespace updates
