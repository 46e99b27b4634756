// Titles the livery scan must not take: AIG-regcodes.xml liveries without a regcode and
// one-field lines of the user's regcode files. Read before the scan into g_dontUseTitles.
#include <exception>
#include <set>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "catalogue/detail/catalogue_files.h"
#include "catalogue/detail/text_pieces.h"
#include "catalogue/livery_data.h"
#include "catalogue/regcode_tables.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text_split.h"

namespace catalogue {

namespace {

// This is counted in bytes of the single field: a one-field line of 8 bytes is passed over without
// a message, one of 9 is taken.
constexpr std::size_t kMinDontUseTitleLength = 9;

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

// Returns whether the line added a title.
bool lf_readDontUseTitleLine(const std::string& line, const std::filesystem::path& file, std::set<std::string>& seen) {
    // Blank lines are turned down before the split, so they never count as a one-field line.
    if (detail::trimmed(line).empty()) return false;
    const std::vector<std::string> fields = core::gf_splitSemicolonList(line);
    if (fields.size() == 1) {
        const std::string& title = fields[0];
        // The length test comes before the insert, so a short field leaves no trace in seen and
        // cannot make a later line a duplicate.
        if (title.size() < kMinDontUseTitleLength) return false;
        if (!seen.insert(title).second) {
            core::g_logger.logErrorf("don't use title \"{}\" not unique in file {}", title, file.string());
            return false;
        }
        g_dontUseTitles.push_back(title);
        return true;
    }
    // Lines with more fields only record their first field. A later one-field line with that title
    // is then reported and not added, while a one-field line read earlier stays in
    // g_dontUseTitles.
    if (fields.size() >= 2 && !seen.insert(fields[0]).second)
        core::g_logger.logErrorf("title \"{}\" not unique in file {}", fields[0], file.string());
    return false;
}

}  // namespace

void lf_readDontUseTitlesAig() {
    const std::filesystem::path& file = core::g_aigRegcodesPath;
    std::size_t added = 0;
    try {
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) {
            core::g_logger.logErrorf("Failed to load regcode file {}", file.string());
            return;
        }
        std::set<std::string> seen;
        for (pugi::xml_node livery : doc.child("AIG-regcodes").children("livery")) {
            const std::string title = livery.attribute("title").value();
            // pugixml gives an empty string for a missing attribute, so a livery without reg, with
            // reg="" or with only blanks in it is taken alike.
            if (title.empty() || !detail::trimmed(livery.attribute("reg").value()).empty()) continue;
            if (!seen.insert(title).second) {
                core::g_logger.logErrorf("don't use title \"{}\" not unique in file {}", title, file.string());
                continue;
            }
            g_dontUseTitles.push_back(title);
            ++added;
        }
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("Error in reading regcode file {}, what: {}", file.string(), e.what());
    }
    // This also runs after an exception, and the count then covers the titles added up to that
    // point. A file that fails to load has already returned without it.
    core::g_logger.logf("{} don't use title{} read from files in {}", added, lf_plural(added), file.string());
}

void lf_readDontUseTitlesTxt() {
    const std::filesystem::path& folder = core::g_myRegcodesFolder;
    std::size_t added = 0;
    for (const std::filesystem::path& file : detail::txtFilesIn(folder)) {
        // The try block sits inside the loop, so an exception in one file is logged and the next
        // file is still read.
        try {
            std::vector<std::string> lines;
            if (!detail::readLines(file, lines)) continue;
            // A fresh set for each file limits the duplicate check to that file. A title listed in
            // two files enters g_dontUseTitles twice, which changes no lookup but counts twice in
            // the summary.
            std::set<std::string> seen;
            for (const std::string& line : lines)
                if (lf_readDontUseTitleLine(line, file, seen)) ++added;
        } catch (const std::exception& e) {
            core::g_logger.logErrorf("Error in reading regcode file {}, what: {}", file.string(), e.what());
        }
    }
    core::g_logger.logf("{} don't use title{} read from files in {}", added, lf_plural(added), folder.string());
}

}  // namespace catalogue
