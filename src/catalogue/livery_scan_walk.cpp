// The walk of a livery folder: the tasks that read its aircraft.cfg files, and the taking
// of their records in walk order.
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "catalogue/detail/cfg_file.h"
#include "catalogue/detail/folder_walk.h"
#include "catalogue/fltsim_sections.h"
#include "catalogue/livery_codes.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_scan.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/text_encoding.h"
#include "core/text_split.h"
#include "core/worker_slots.h"  // g_maxWorkers

namespace catalogue {

namespace {

// The folder of a file: its path text up to the last separator (on Windows '\\' or '/').
std::string folderOf(const std::string& pathText) {
    constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';
    const auto sep = pathText.find_last_of(kBackslashSeparates ? "/\\" : "/");
    return sep == std::string::npos ? std::string{} : pathText.substr(0, sep);
}

// The file's lines in UTF-8; false when it cannot be read or decoded.
bool readCfgLines(const std::filesystem::path& file, const std::string& pathText, std::vector<std::string>& lines,
                  bool ivao) {
    // Kept by each worker thread: a fresh buffer per file made the heap grow and shrink
    // (and the kernel fault its pages in) for every file.
    thread_local std::string bytes;
    if (!detail::readFileBytes(file, bytes)) {
        // The detection's line first, for both kinds of file: it says why.
        core::g_logger.logf("cannot open file {} for character encoding, err: {}", pathText, errno);
        if (ivao) core::g_logger.logErrorf("no character set found for {}", pathText);
        return false;
    }
    const detail::CfgEncoding encoding = detail::detectCfgEncoding(bytes);
    const bool utf16 = encoding == detail::CfgEncoding::Utf16Le || encoding == detail::CfgEncoding::Utf16Be;
    if (!utf16 && bytes.find('\0') != std::string::npos) {
        // Random bytes split into "lines" without a section: it would be listed as empty.
        lf_addSectionError(fmt::format("{} is not a text file (it holds binary data)", pathText));
        return false;
    }
    std::string error;
    if (!detail::decodeCfgLines(bytes, lines, error)) {
        lf_addSectionError(fmt::format("{} cannot be read as UTF-16 text: {}", pathText, error));
        // As the shared text reader does: the user sees it, and the log tells which file.
        core::g_mainWindow.setStatusLine(
            fmt::format("conversion from error from utf16 to utf8, code: {}", core::kNoUnicodeTranslation), true);
        core::g_logger.logf("{} in {}", error, pathText);
        return false;
    }
    return true;
}

// A commented-out section header anywhere on its line: ";       [fltsim.1]".
bool holdsFltsimHeader(std::string_view line) {
    constexpr std::string_view kHeader = "[fltsim.";
    for (std::size_t at = line.find('['); at != std::string_view::npos; at = line.find('[', at + 1)) {
        const std::string_view rest = line.substr(at, kHeader.size());
        if (rest.size() == kHeader.size() &&
            std::equal(rest.begin(), rest.end(), kHeader.begin(),
                       [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; }))
            return true;
    }
    return false;
}

// Hands each [fltsim.N] section (header line first) to process. A standard section ends at
// the next line with '[' among its first six characters or with a commented-out section
// header further along (its keys are not the open section's), an IVAO section at any line
// with '['. The lines are moved into the sections.
template <typename Process>
void forEachSection(std::vector<std::string>& lines, bool ivao, Process process) {
    std::vector<std::string> section;
    section.reserve(48);
    bool open = false;
    for (std::string& line : lines) {
        if (!lf_fltsimNumber(line).empty()) {
            if (!section.empty()) process(section);
            section.clear();
            section.push_back(std::move(line));
            open = true;
            continue;
        }
        const auto bracket = line.find('[');
        if (bracket != std::string::npos && (ivao || bracket < 6 || holdsFltsimHeader(line))) {
            if (open) process(section);
            section.clear();
            open = false;
            continue;
        }
        if (open) section.push_back(std::move(line));
    }
    if (open) process(section);
}

}  // namespace

FileLiveries lf_searchLiveriesinFile(std::int32_t folderNumber, const std::filesystem::path& file) {
    FileLiveries result;
    const std::string pathText = file.string();
    try {
        result.folder = folderOf(pathText);
        std::vector<std::string> lines;
        if (!readCfgLines(file, pathText, lines, false)) return result;
        if (!lf_checkFltsimNumbering(lines, pathText)) return result;
        const std::string model = lf_fixTypeDesignator(pathText, lines);
        if (model.empty()) return result;
        forEachSection(lines, false, [&](std::vector<std::string>& section) {
            std::list<LiveryData> sectionRecords;
            lf_procesFltSimSection(sectionRecords, folderNumber, section, model, pathText, result.folder,
                                   TitleCheck::ByWalk);
            if (sectionRecords.empty()) return;
            result.sections.push_back({section.front(), sectionRecords.size()});
            result.records.splice(result.records.end(), sectionRecords);
        });
    } catch (const std::exception& e) {
        core::g_logger.logf("exception in lf_searchLiveriesinFile {}: {}", pathText, e.what());
        throw;
    }
    return result;
}

FileLiveries lf_searchLiveriesInIvaoFile(std::int32_t folderNumber, const std::filesystem::path& file) {
    FileLiveries result;
    result.ivao = true;
    const std::string pathText = file.string();
    const std::string model = lf_fixModelFromPath(pathText);
    if (model.empty()) return result;
    result.folder = folderOf(pathText);
    std::vector<std::string> lines;
    if (!readCfgLines(file, pathText, lines, true)) return result;
    if (!lf_checkFltsimNumbering(lines, pathText)) return result;
    forEachSection(lines, true, [&](std::vector<std::string>& section) {
        LiveryData record =
            lf_procesIvaoFltSimSection(folderNumber, section, model, pathText, result.folder, TitleCheck::ByWalk);
        if (record.airline.empty()) return;
        result.sections.push_back({section.front(), 1});
        result.records.push_back(std::move(record));
    });
    return result;
}

void lf_takeFileLiveries(FileLiveries& file, std::list<LiveryData>& liveries) {
    auto first = file.records.begin();
    for (const FileLiveries::Section& section : file.sections) {
        const auto end = std::next(first, static_cast<std::ptrdiff_t>(section.records));
        if (lf_registerLiveryTitle(first->title)) {
            liveries.splice(liveries.end(), file.records, first, end);
        } else {
            const std::string message = file.ivao
                                            ? repeatedIvaoTitleMessage(file.folder, section.headerLine, first->title)
                                            : repeatedTitleMessage(file.folder, section.headerLine, first->title);
            for (std::size_t i = 0; i < section.records; ++i) lf_addIncompleteSection(message);
        }
        first = end;
    }
}

namespace {

// Takes a walked folder's findings in walk order: the records of each file (with their
// titles) and, at their places, the findings of the sub-folders. False once the listing of a
// folder broke off: nothing found after that point counts.
bool takeFindings(detail::FolderFindings& found, const std::filesystem::path& root, std::list<LiveryData>& liveries) {
    for (detail::FolderItem& item : found.items) {
        if (item.subFolder.valid()) {
            detail::FolderFindings subFolder;
            try {
                subFolder = item.subFolder.get();
            } catch (const std::exception& e) {
                subFolder.iteratorProblem = e.what();
            }
            if (!takeFindings(subFolder, root, liveries)) return false;
        } else if (item.failure) {
            core::g_logger.logErrorf("liveries search aborted, futs inner, {}", *item.failure);
        } else {
            lf_takeFileLiveries(item.file, liveries);
        }
    }
    if (found.iteratorProblem.empty()) return true;
    core::g_logger.logErrorf("liveries search in folder {} aborted because of iterator problem: {}", root.string(),
                             found.iteratorProblem);
    return false;
}

}  // namespace

void lf_scanLiveryFolder(std::int32_t folderNumber, const std::filesystem::path& folder,
                         std::list<LiveryData>& liveries) {
    // Whatever happens below, every task has ended and every thread is joined before the
    // walk returns, so nothing touches the scan's tables later.
    detail::FolderWalk walk(folderNumber, core::g_maxWorkers.load());
    detail::FolderFindings found;
    try {
        found = walk.start(folder).get();
    } catch (const std::exception& e) {
        found.iteratorProblem = e.what();
    }
    if (!takeFindings(found, folder, liveries)) walk.abandon();
}

}  // namespace catalogue
