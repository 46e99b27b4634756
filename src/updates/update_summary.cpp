// Which of the program and its data sets have a newer version on the server.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/parameter_catalogue.h"
#include "updates/downloads.h"
#include "updates/update_checks.h"
#include "updates/update_host.h"

namespace updates {

std::string gf_summaryLine(const std::vector<std::string>& newer) {
    if (newer.empty()) return {};
    // With "Vurn" and "archive" the line reads "==> New versions for: Vurn, archive"; with one
    // name the "s" is left out.
    return fmt::format("==> New version{} for: {}", newer.size() > 1 ? "s" : "", fmt::join(newer, ", "));
}

UpdateSummary gf_summariseUpdates() {
    std::lock_guard lock(g_updateMutex);
    struct Check {
        const char* name;
        core::Version server;
        core::Version installed;
    };
    // A braced list is evaluated from left to right, so the four requests run one after another,
    // and this order is also that of the names in the line.
    const Check checks[] = {
        {"Vurn", lf_fetchReleaseVersion(), core::g_programVersion},
        {"dbase.xml", lf_fetchDbaseVersion(), core::gf_parseVersion(core::DBASE_VERSION.value())},
        {"archive", lf_fetchArchiveVersion(), core::gf_parseVersion(core::ARCHIVE_VERSION.value())},
        {"AIG-regcodes.xml", lf_fetchAigVersion(), core::gf_parseVersion(core::AIG_VERSION.value())},
    };
    UpdateSummary summary;
    std::vector<std::string> newer;
    for (const Check& check : checks) {
        // An unset version is listed as unanswered and not compared, so a data set lands in at
        // most one of the lists.
        if (!check.server.isSet()) summary.unanswered.emplace_back(check.name);
        else if (check.server > check.installed) newer.emplace_back(check.name);
    }
    summary.line = gf_summaryLine(newer);
    return summary;
}

// Takes no lock itself, because gf_summariseUpdates locks the same non-recursive mutex.
std::string gf_checkForUpdates() { return gf_summariseUpdates().line; }

}  // namespace updates
