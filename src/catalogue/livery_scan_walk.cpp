// The walk of a livery folder and the scan tasks it starts.
#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <string_view>

#include <fmt/format.h>

#include "catalogue/detail/cfg_file.h"
#include "catalogue/detail/scan_task_pool.h"
#include "catalogue/detail/cfg_text.h"
#include "catalogue/fltsim_sections.h"
#include "catalogue/livery_codes.h"
#include "catalogue/livery_scan.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/run_flags.h"
#include "core/text_encoding.h"
#include "core/text_split.h"
#include "core/worker_slots.h"

namespace catalogue {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The folder of a file: its path text up to the last separator.
std::string folderOf(const std::string& pathText) {
    const auto sep = pathText.find_last_of('/');
    return sep == std::string::npos ? std::string{} : pathText.substr(0, sep);
}

// The file's lines in UTF-8; false when it cannot be read or decoded.
bool readCfgLines(const std::filesystem::path& file, const std::string& pathText, std::vector<std::string>& lines,
                  bool ivao) {
    // Kept by each worker thread: a fresh buffer per file made the heap grow and shrink
    // (and the kernel fault its pages in) for every file.
    thread_local std::string bytes;
    if (!detail::readFileBytes(file, bytes)) {
        if (ivao)
            core::g_logger.logErrorf("no character set found for {}", pathText);
        else
            core::g_logger.logf("cannot open file {} for character encoding, err: {}", pathText, errno);
        return false;
    }
    std::string error;
    if (!detail::decodeCfgLines(bytes, lines, error)) {
        // As the shared text reader does: the user sees it, and the log tells which file.
        core::g_mainWindow.setStatusLine(
            fmt::format("conversion from error from utf16 to utf8, code: {}", core::kNoUnicodeTranslation), true);
        core::g_logger.logf("{} in {}", error, pathText);
        return false;
    }
    return true;
}

// Hands each [fltsim.N] section (header line first) to process. A standard section ends at
// the next line with '[' among its first six characters, an IVAO section at any line with '['.
// The lines are moved into the sections.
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
        if (bracket != std::string::npos && (ivao || bracket < 6)) {
            if (open) process(section);
            section.clear();
            open = false;
            continue;
        }
        if (open) section.push_back(std::move(line));
    }
    if (open) process(section);
}

// Skip words: the walk does not descend into an entry whose path holds one of them.
constexpr std::array<std::string_view, 9> kSkipWords = {"airport",  "lvfr",      "mkstudios", "simwings", "fsdreamteam",
                                                        "navigraph", "flytampa", "inibuilds", "_CVT_"};
constexpr std::size_t kMaxDescendPathBytes = 250;

bool isAircraftCfg(const std::filesystem::path& path) {
    return core::gf_equalsUpperCase(".CFG", path.extension().string()) &&
           core::gf_equalsUpperCase("AIRCRAFT", path.stem().string());
}

}  // namespace

std::list<LiveryData> lf_searchLiveriesinFile(std::int32_t folderNumber, const std::filesystem::path& file) {
    std::list<LiveryData> records;
    const std::string pathText = file.string();
    try {
        const std::string folder = folderOf(pathText);
        std::vector<std::string> lines;
        if (!readCfgLines(file, pathText, lines, false)) return records;
        if (!lf_checkFltsimNumbering(lines, pathText)) return records;
        const std::string model = lf_fixTypeDesignator(pathText, lines);
        if (model.empty()) return records;
        forEachSection(lines, false, [&](std::vector<std::string>& section) {
            std::list<LiveryData> sectionRecords;
            lf_procesFltSimSection(sectionRecords, folderNumber, section, model, pathText, folder);
            records.splice(records.end(), sectionRecords);
        });
    } catch (const std::exception& e) {
        core::g_logger.logf("exception in lf_searchLiveriesinFile {}: {}", pathText, e.what());
        throw;
    }
    return records;
}

std::list<LiveryData> lf_searchLiveriesInIvaoFile(std::int32_t folderNumber, const std::filesystem::path& file) {
    std::list<LiveryData> records;
    const std::string pathText = file.string();
    const std::string model = lf_fixModelFromPath(pathText);
    if (model.empty()) return records;
    const std::string folder = folderOf(pathText);
    std::vector<std::string> lines;
    if (!readCfgLines(file, pathText, lines, true)) return records;
    if (!lf_checkFltsimNumbering(lines, pathText)) return records;
    forEachSection(lines, true, [&](std::vector<std::string>& section) {
        LiveryData record = lf_procesIvaoFltSimSection(folderNumber, section, model, pathText, folder);
        if (!record.airline.empty()) records.push_back(std::move(record));
    });
    return records;
}

void lf_scanLiveryFolder(std::int32_t folderNumber, const std::filesystem::path& folder,
                         std::list<LiveryData>& liveries) {
    const std::int32_t workers = std::max<std::int32_t>(1, core::g_maxWorkers.load());
    // Declared before the futures: whatever happens below, every task has ended and every
    // thread is joined before the walk returns, so nothing touches the scan's tables later.
    detail::ScanTaskPool pool(workers);
    std::deque<std::future<std::list<LiveryData>>> pending;
    // Results are taken in start order; the walk runs ahead of the tasks by this many files.
    const std::size_t maxPending = 4 * static_cast<std::size_t>(workers) + 16;
    const auto takeOldest = [&](std::string_view where) {
        std::future<std::list<LiveryData>> result = std::move(pending.front());
        pending.pop_front();
        try {
            liveries.splice(liveries.end(), result.get());
        } catch (const std::exception& e) {
            core::g_logger.logErrorf("liveries search aborted, {}, {}", where, e.what());
        }
    };

    try {
        const std::filesystem::recursive_directory_iterator end;
        for (std::filesystem::recursive_directory_iterator it(folder); it != end; ++it) {
            if (core::gf_runEnding()) break;  // no new task; those started are drained below
            const std::filesystem::directory_entry& entry = *it;
            const std::string pathText = entry.path().string();
            try {
                bool skip = pathText.size() >= kMaxDescendPathBytes;
                for (std::string_view word : kSkipWords) skip = skip || contains(pathText, word);
                if (skip) it.disable_recursion_pending();
                if (!entry.is_regular_file() || !isAircraftCfg(entry.path())) continue;
                const bool ivao = contains(pathText, "ivao_x-csl") || contains(pathText, "IVAO_MTL");
                pending.push_back(pool.submit([folderNumber, file = entry.path(), ivao] {
                    return ivao ? lf_searchLiveriesInIvaoFile(folderNumber, file)
                                : lf_searchLiveriesinFile(folderNumber, file);
                }));
                if (pending.size() > maxPending) takeOldest("futs inner");
            } catch (const std::exception& e) {
                core::g_logger.logErrorf("liveries search in {} aborted, cause: {}", pathText, e.what());
            }
        }
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("liveries search in folder {} aborted because of iterator problem: {}",
                                 folder.string(), e.what());
    }
    while (!pending.empty()) takeOldest("futs outer");
}

}  // namespace catalogue
