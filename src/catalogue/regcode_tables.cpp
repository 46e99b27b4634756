// The registration-code table from the installed liveries' atc_id, AIG-regcodes.xml and the
// user's text files, with its report OfflineRegcodes.txt.
#include "catalogue/regcode_tables.h"

#include <exception>
#include <unordered_map>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "catalogue/detail/catalogue_files.h"
#include "catalogue/detail/text_pieces.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_index.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/parameters_xml.h"
#include "core/paths.h"
#include "core/text_split.h"

namespace catalogue {

// Both writers use try_emplace, so a regcode has exactly one title. Who wins differs: the in-line
// check keeps the first title, while lf_enterRegcode overwrites it with the later one.
TextMap<TitleView> g_regcodeTitles;
std::vector<TitleView> g_specialTitles;
std::vector<std::string> g_regcodeMessages;

namespace {

// Inclusive: a regcode of 12 characters is entered, one of 13 is refused with a message.
constexpr std::size_t kMaxRegcodeLength = 12;
const std::string kErrorMark = "===> ";

// A title stays reserved while it holds at least one special regcode: when a later source
// gives such a regcode to another title, the former one is free again instead of being
// reserved for nothing (and so never picked at all).
TextSet g_specialRegcodes;  // regcodes that reserve the title they belong to
// Holds, for each reserved title, how many entries of g_specialRegcodes it currently owns. The two
// containers must change together, and a count of zero is never kept.
std::unordered_map<TitleView, std::uint32_t, TextHash, std::equal_to<>> g_specialRegcodesPerTitle;

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

// Counts a regcode once however often the sources repeat it as special: only the first insert
// raises the title's count. A second increment would need a second release, which never comes
// because the regcode is erased from the set at the first one.
void lf_reserveTitle(const std::string& regcode, TitleView title) {
    if (g_specialRegcodes.insert(regcode).second) ++g_specialRegcodesPerTitle[title];
}

// The regcode leaves its title: a reservation it made goes with it.
void lf_releaseRegcode(const std::string& regcode, TitleView title) {
    const auto special = g_specialRegcodes.find(regcode);
    // A regcode that was never special reserved nothing, so the title's count must stay as it is.
    if (special == g_specialRegcodes.end()) return;
    g_specialRegcodes.erase(special);
    const auto held = g_specialRegcodesPerTitle.find(title);
    // The entry goes at zero because gf_isSpecialTitle tests only for its presence. With two
    // special regcodes on one title, losing the first leaves 1 and the title stays reserved;
    // losing the second frees it.
    if (held != g_specialRegcodesPerTitle.end() && --held->second == 0) g_specialRegcodesPerTitle.erase(held);
}

// The one rule of both offline sources; source names the title (XML) or the file (text
// files) in a wrong-length line.
void lf_enterRegcode(const std::string& regcode, TitleView title, bool special, std::string_view source,
                     RegcodeFileCounts& counts) {
    // A refused regcode touches neither the tables nor the counts; its only trace is the line in
    // the report.
    if (regcode.empty() || regcode.size() > kMaxRegcodeLength) {
        g_regcodeMessages.push_back(fmt::format("{}wrong regcode length \"{}\" in {}", kErrorMark, regcode, source));
        return;
    }
    const auto [it, inserted] = g_regcodeTitles.try_emplace(regcode, title);
    // The order matters: the message and the release both need the former title, so it is
    // overwritten last. Example: D-AIZA is special for title A and a later file gives it to B
    // without the mark. A's count drops from 1 to 0 and A is free, replaced goes up by one, and B
    // is not reserved.
    if (!inserted && it->second != title) {
        g_regcodeMessages.push_back(fmt::format("   regcode {} for \"{}\", instead of for \"{}\"", regcode, title, it->second));
        lf_releaseRegcode(regcode, it->second);
        it->second = title;
        ++counts.replaced;
    } else {
        ++counts.added;
    }
    // Comes after the release above, so a special regcode that moves is inserted anew and counted
    // for its new title. Before it, the set would still hold the regcode and the new title would
    // get no count.
    if (special) {
        g_specialTitles.push_back(title);
        lf_reserveTitle(regcode, title);
        ++counts.special;
    }
}

void lf_addRegcode(const std::string& regcode, TitleView title, bool special, RegcodeFileCounts& counts) {
    lf_enterRegcode(regcode, title, special, title, counts);
}

void lf_addTxtRegcode(const std::string& regcode, TitleView title, bool special, const std::filesystem::path& file,
                      RegcodeFileCounts& counts) {
    lf_enterRegcode(regcode, title, special, file.string(), counts);
}

std::string lf_summaryLine(const std::filesystem::path& file, const RegcodeFileCounts& counts) {
    std::string line = fmt::format("{}: {} new regcode{} added", file.string(), counts.added, lf_plural(counts.added));
    if (counts.replaced >= 1)
        line += fmt::format(", {} regcode{} replaced", counts.replaced, counts.replaced > 1 ? "s" : "");
    if (counts.special >= 1)
        line += fmt::format(", {} regcode{} defined as special", counts.special, counts.special > 1 ? "s" : "");
    return line;
}

// Enters every livery element of the file through lf_addRegcode. A failure becomes a report line
// instead of leaving the function, so the user's text files are still read afterwards; regcodes
// entered before an exception stay in the table.
void lf_readAigRegcodes(const std::filesystem::path& file) {
    g_regcodeMessages.push_back("Processing " + file.string());
    try {
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) {
            g_regcodeMessages.push_back(fmt::format("{} Failed to load regcode file {}", kErrorMark, file.string()));
            return;
        }
        RegcodeFileCounts counts;
        // Without an AIG-regcodes root, pugixml hands back a null node with no children: the loop
        // does not run and the summary reports 0 added.
        for (pugi::xml_node livery : doc.child("AIG-regcodes").children("livery")) {
            const std::string title = livery.attribute("title").value();
            // The table must get this view and not one of the local string, which dies at the end
            // of each pass. An empty view means there is no livery to assign to, and the element
            // is skipped without a message.
            const TitleView view = gf_liveryTitleView(title);
            if (view.empty()) continue;
            const std::vector<std::string> regcodes = core::gf_splitCommaList(livery.attribute("reg").value());
            if (regcodes.empty()) continue;
            // Only the attribute reserves a title here; unlike in the text files, a single regcode
            // does not.
            const bool special = core::gf_xmlAttributeAsBool(livery, "special");
            for (const std::string& regcode : regcodes) lf_addRegcode(regcode, view, special, counts);
        }
        g_regcodeMessages.push_back(lf_summaryLine(file, counts));
    } catch (const std::exception& e) {
        g_regcodeMessages.push_back(
            fmt::format("{} Error in reading regcode file {}, what: {}", kErrorMark, file.string(), e.what()));
    }
}

// "title;regcodes" or "title;regcodes;#"; a single regcode reserves the title as "#" does.
void lf_readRegcodeTxtLine(const std::string& line, const std::filesystem::path& file, RegcodeFileCounts& counts) {
    if (detail::trimmed(line).empty()) return;
    const std::vector<std::string> fields = core::gf_splitSemicolonList(line);
    if (fields.size() == 1) return;  // a don't-use title, or too short to be one
    if (fields.empty() || fields.size() >= 4) {
        g_regcodeMessages.push_back(fmt::format("{}{} wrong format: {}", kErrorMark, file.string(), line));
        core::g_logger.logErrorf("{} wrong format: {}", file.string(), line);
        return;
    }
    const bool marked = fields.size() == 3;
    // A third field other than "#" drops the whole line without a message.
    if (marked && fields[2] != "#") return;
    const TitleView title = gf_liveryTitleView(fields[0]);
    if (title.empty()) return;
    const std::vector<std::string> regcodes = core::gf_splitCommaList(fields[1]);
    if (regcodes.empty()) return;
    // "T;PH-BXA" reserves T, "T;PH-BXA, PH-BXB" does not, and "T;PH-BXA, PH-BXB;#" does, with both
    // regcodes counted as special.
    const bool special = marked || regcodes.size() == 1;
    for (const std::string& regcode : regcodes) lf_addTxtRegcode(regcode, title, special, file, counts);
}

void lf_readRegcodeTxtFiles(const std::filesystem::path& folder) {
    g_regcodeMessages.push_back("Processing files in " + folder.string());
    for (const std::filesystem::path& file : detail::txtFilesIn(folder)) {
        // The try block is inside the loop, so an exception costs only the rest of the current
        // file and the next one is still read.
        try {
            std::vector<std::string> lines;
            if (!detail::readLines(file, lines) || lines.empty()) continue;
            RegcodeFileCounts counts;
            for (const std::string& line : lines) lf_readRegcodeTxtLine(line, file, counts);
            g_regcodeMessages.push_back(lf_summaryLine(file, counts));
        } catch (const std::exception& e) {
            g_regcodeMessages.push_back(
                fmt::format("{} Error in reading regcode file {}, what: {}", kErrorMark, file.string(), e.what()));
        }
    }
}

// Enters the livery's own atc_id if it is still free. On a clash the livery loses its atc_id in
// g_liveries itself, so code that runs later no longer sees the duplicate.
void lf_checkInlineRegcode(LiveryData& livery, std::vector<std::string>& clashes) {
    if (livery.atcId.empty()) return;
    const std::string key = fmt::format("{:3} {:4}", livery.airline, livery.model);
    const TitleView title = gf_liveryTitleView(livery.title);
    if (title.empty()) {
        core::g_logger.logErrorf("sys error: livery \"{}\" for a [{}] with regcode {} not available", livery.title, key,
                                 livery.atcId);
        return;
    }
    const auto [it, inserted] = g_regcodeTitles.try_emplace(livery.atcId, title);
    // Several liveries with the same title may share a regcode; that is no clash, and they all
    // keep it.
    if (inserted || it->second == title) return;
    clashes.push_back(fmt::format("[{}] {} \"{}\" => in use by \"{}\"", key, livery.atcId, livery.title, it->second));
    livery.atcId.clear();  // the first livery in list order keeps the regcode
}

}  // namespace

bool gf_isSpecialTitle(TitleView title) {
    // Presence is enough, since lf_releaseRegcode erases a title whose count reaches zero. The
    // empty test saves the hashing when nothing is reserved.
    return !g_specialRegcodesPerTitle.empty() && g_specialRegcodesPerTitle.contains(title);
}

void lf_checkInlineRegcodeClashes() {
    std::vector<std::string> clashes;
    for (LiveryData& livery : g_liveries) lf_checkInlineRegcode(livery, clashes);
    if (clashes.empty()) return;
    // Created only when there is something to write, because lf_removeReportFiles deletes the
    // folder along with the previous reports.
    std::filesystem::create_directories(core::g_outputErrorsFolder);
    // Must name the same file as g_inlineRegcodesPath in scan_report.cpp. Otherwise the old report
    // would survive the clean-up and keep the errors folder from being removed.
    const std::filesystem::path report = core::g_outputErrorsFolder / kInlineRegcodesFileName;
    if (!core::gf_writeLinesToFile(clashes, report)) core::g_logger.logErrorf("could not write \"{}\"", report.string());
    core::g_logger.logErrorf("{} in-line regcode clashes, see \"{}\"", clashes.size(), report.string());
}

void gf_processOfflineRegcodes() {
    g_regcodeMessages.clear();
    // The AIG file comes before the user's files because the later entry wins in lf_enterRegcode.
    // Only the messages are cleared above; the titles entered from the in-line codes stay as the
    // base.
    if (std::filesystem::exists(core::g_aigRegcodesPath)) lf_readAigRegcodes(core::g_aigRegcodesPath);
    if (core::gf_directoryHasEntries(core::g_myRegcodesFolder) > 0) lf_readRegcodeTxtFiles(core::g_myRegcodesFolder);
    const std::filesystem::path report = core::g_outputInfoFolder / kOfflineRegcodesFileName;
    // Removed before the early return, so that a run without offline sources leaves no outdated
    // report behind.
    std::filesystem::remove(report);
    if (g_regcodeMessages.empty()) return;
    std::filesystem::create_directories(core::g_outputInfoFolder);
    if (!core::gf_writeLinesToFile(g_regcodeMessages, report)) core::g_logger.logErrorf("could not write \"{}\"", report.string());
    core::g_logger.logf("Offline regcode files processed, results can be found in \"{}\"", report.string());
    if (!g_specialTitles.empty()) core::g_logger.logf("{} special liveries", g_specialTitles.size());
}

// All five are emptied together. A regcode left in g_specialRegcodes would make lf_reserveTitle
// skip its count, and its title would not be reserved after the next build.
void lf_clearRegcodeTables() {
    g_regcodeTitles.clear();
    g_specialTitles.clear();
    g_specialRegcodes.clear();
    g_specialRegcodesPerTitle.clear();
    g_regcodeMessages.clear();
}

}  // namespace catalogue
