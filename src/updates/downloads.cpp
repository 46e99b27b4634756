#include "updates/downloads.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/log.h"
#include "core/visible_text.h"
#include "platform/net/http_client.h"
#include "updates/server_paths.h"
#include "updates/update_host.h"
#include "updates/version_document.h"

namespace updates {

namespace {

platform::HttpClient lf_client(const platform::HttpTimeouts& timeouts) {
    platform::HttpClient client(timeouts);
    if (const auto& cancelled = gf_updateHost().cancelled) client.setCancelCheck(cancelled);
    return client;
}

// The document's first line as the log shows it, as it was read (without a byte order mark
// and the carriage return of a CR LF), with what a reader cannot see in it written out: a
// no-break space before 1.2.3 showed as " 1.2.3", which looked like a version.
std::string lf_firstLineForLog(std::string_view document) {
    std::string line = gf_firstLineOfDocument(document);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return core::gf_visibleText(line);
}

}  // namespace

std::string gf_updateUrl(std::string_view path) {
    std::string url = gf_updateHost().serverBase();
    while (!url.empty() && url.back() == '/') url.pop_back();
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    url += '/';
    url += path;
    return url;
}

bool gf_downloadToFile(const std::string& url, const std::filesystem::path& file) {
    const platform::HttpResult result = lf_client(gf_updateHost().downloadTimeouts).getToFile(url, file);
    if (result.ok()) return true;
    if (!result.transferred && result.notKept)
        core::g_logger.logf("could not open file: {}", file.string());
    else
        core::g_logger.logf("\"{}\" => \"{}\" download error: {}", url, file.string(), result.error);
    return false;
}

core::Version gf_downloadLines(const std::string& url) {
    const platform::HttpResult result = lf_client(gf_updateHost().versionTimeouts).get(url);
    // An error page is no version document, however its first line reads.
    if (!result.transferred || result.status != 200) {
        core::g_logger.logErrorf("downloading \"{}\" failed", url);
        return {};
    }
    const std::optional<core::Version> version = gf_versionOfDocument(result.body);
    if (!version) {
        // Read from whatever digits it held, a date or a JSON document cut short passed for a
        // version: an older archive was unpacked over a newer one and no real update came again.
        core::g_logger.logErrorf(
            "version document \"{}\" refused: its first line \"{}\" is no version (three whole numbers from 0 to "
            "{}, written with digits only, with dots between, or a JSON object giving \"major\", \"minor\" and "
            "\"patch\" as such numbers, each once); nothing downloaded",
            url, lf_firstLineForLog(result.body), std::numeric_limits<std::int32_t>::max());
        return {};
    }
    return *version;
}

core::Version lf_fetchReleaseVersion() { return gf_downloadLines(gf_updateUrl(kReleaseVersionPath)); }
core::Version lf_fetchAigVersion() { return gf_downloadLines(gf_updateUrl(kAigVersionPath)); }
core::Version lf_fetchDbaseVersion() { return gf_downloadLines(gf_updateUrl(kDbaseVersionPath)); }
core::Version lf_fetchArchiveVersion() { return gf_downloadLines(gf_updateUrl(kArchiveVersionPath)); }

}  // namespace updates
