/*
 * Holds the scan's shared lists and turns the values of a section into livery records. A section's
 * title passes through lf_registerLiveryTitle, which lets just the first of equal titles through,
 * and lf_makeLiveryRecord then builds the record or returns an empty one. Once g_liveries is
 * filled, lf_skipLiveriesOnPriority thins it by folder number. Messages reach their lists through
 * one locked append helper. lf_clearLiveryTables resets the title set and message lists before a
 * new scan, since titles left in the set would make the same liveries look like duplicates.
 */
#include "catalogue/livery_data.h"

#include <sstream>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "catalogue/detail/cfg_text.h"
#include "core/text_split.h"

namespace catalogue {

std::list<LiveryData> g_liveries;
std::set<std::string, std::less<>> g_liveryTitles;
std::mutex g_liveryTitlesMutex;
std::vector<std::string> g_fixMessages;
std::mutex g_fixMessagesMutex;
std::list<std::string> g_invalidCfgFiles;
std::mutex g_invalidCfgFilesMutex;
std::list<std::string> g_incompleteSections;
std::mutex g_incompleteSectionsMutex;
std::list<std::string> g_invalidAirlineCodes;
std::mutex g_invalidAirlineCodesMutex;
std::list<std::string> g_invalidModelCodes;
std::mutex g_invalidModelCodesMutex;
std::list<std::string> g_emptyCfgFiles;
std::mutex g_emptyCfgFilesMutex;
std::list<std::string> g_skippedOnPriority;
std::vector<std::string> g_dbaseConversions;
std::vector<std::string> g_dontUseTitles;

LiveryData::LiveryData(std::string airline_, std::string model_, std::string title_, std::string atcId_,
                       std::int32_t folderNumber_, bool cargo_)
    : airline(std::move(airline_)),
      model(std::move(model_)),
      title(std::move(title_)),
      atcId(std::move(atcId_)),
      folderNumber(folderNumber_),
      cargo(cargo_) {}

// Exchanging with {} leaves the source strings empty for certain, where a plain string move leaves
// them unspecified. A moved-from record thus has an empty airline, like the empty record of
// lf_makeLiveryRecord.
LiveryData::LiveryData(LiveryData&& other) noexcept
    : airline(std::exchange(other.airline, {})),
      model(std::exchange(other.model, {})),
      title(std::exchange(other.title, {})),
      atcId(std::exchange(other.atcId, {})),
      folderNumber(other.folderNumber),
      cargo(other.cargo) {}

LiveryData& LiveryData::operator=(LiveryData&& other) noexcept {
    if (this != &other) {
        airline = std::exchange(other.airline, {});
        model = std::exchange(other.model, {});
        title = std::exchange(other.title, {});
        atcId = std::exchange(other.atcId, {});
        folderNumber = other.folderNumber;
        cargo = other.cargo;
    }
    return *this;
}

// Cargo flag and folder number take no part, so two records can be equivalent in this order and
// still differ under sameLivery.
bool LiveryData::operator<(const LiveryData& other) const {
    return std::tie(airline, model, atcId, title) < std::tie(other.airline, other.model, other.atcId, other.title);
}

bool LiveryData::sameLivery(const LiveryData& other) const {
    return title == other.title && airline == other.airline && model == other.model && atcId == other.atcId &&
           cargo == other.cargo;
}

bool lf_registerLiveryTitle(std::string_view title) {
    std::lock_guard lock(g_liveryTitlesMutex);
    // One search serves twice: lower_bound gives the place of an equal title or, if there is none,
    // the insertion hint. The lock spans both uses, so two tasks with the same title cannot both
    // get true.
    const auto at = g_liveryTitles.lower_bound(title);
    if (at != g_liveryTitles.end() && *at == title) return false;
    g_liveryTitles.emplace_hint(at, title);
    return true;
}

LiveryData lf_makeLiveryRecord(std::int32_t folderNumber, std::string airline, std::string model, bool cargo,
                               std::string title, std::string atcId, bool registerTitle) {
    // A section with the codes DLH and CLH makes two records of one title. The second call has to
    // pass registerTitle as false, or it would be refused as a duplicate of the first.
    if (registerTitle && !lf_registerLiveryTitle(title)) return LiveryData{};
    return LiveryData(std::move(airline), std::move(model), std::move(title), std::move(atcId), folderNumber, cargo);
}

std::size_t lf_skipLiveriesOnPriority() {
    const std::size_t before = g_liveries.size();
    // With DLH A320 in folders 1, 2 and 3, the records of 2 and 3 go, while several within folder
    // 1 all stay. Erasing during the walk does not change the outcome, because the record in the
    // lowest folder is never erased and still outranks the rest. The cargo flag is not compared.
    // Each record is checked against the whole list, so the time grows with the square of its
    // length.
    for (auto it = g_liveries.begin(); it != g_liveries.end();) {
        bool outranked = false;
        for (const LiveryData& other : g_liveries) {
            if (other.folderNumber < it->folderNumber && other.airline == it->airline && other.model == it->model) {
                outranked = true;
                break;
            }
        }
        if (outranked) {
            g_skippedOnPriority.push_back(fmt::format("{:3} {:4} \"{}\"", it->airline, it->model, it->title));
            it = g_liveries.erase(it);
        } else {
            ++it;
        }
    }
    return before - g_liveries.size();
}

void lf_clearLiveryTables() {
    {
        std::lock_guard lock(g_liveryTitlesMutex);
        g_liveryTitles.clear();
    }
    {
        std::lock_guard lock(g_fixMessagesMutex);
        g_fixMessages.clear();
    }
    {
        std::lock_guard lock(g_invalidCfgFilesMutex);
        g_invalidCfgFiles.clear();
    }
    {
        std::lock_guard lock(g_incompleteSectionsMutex);
        g_incompleteSections.clear();
    }
    {
        std::lock_guard lock(g_invalidAirlineCodesMutex);
        g_invalidAirlineCodes.clear();
    }
    {
        std::lock_guard lock(g_invalidModelCodesMutex);
        g_invalidModelCodes.clear();
    }
    {
        std::lock_guard lock(g_emptyCfgFilesMutex);
        g_emptyCfgFiles.clear();
    }
    // These three have no mutex, so the function has to run on the scan driver's thread while no
    // scan task is active.
    g_skippedOnPriority.clear();
    g_dbaseConversions.clear();
    g_dontUseTitles.clear();
}

namespace {
template <typename List>
void appendLocked(List& list, std::mutex& mutex, std::string text) {
    // The text arrives finished, so formatting happens before the lock is taken and tasks wait for
    // each other just during the append.
    std::lock_guard lock(mutex);
    list.push_back(std::move(text));
}
}  // namespace

void lf_addFixMessage(std::string text) { appendLocked(g_fixMessages, g_fixMessagesMutex, std::move(text)); }
void lf_addSectionError(std::string text) { appendLocked(g_invalidCfgFiles, g_invalidCfgFilesMutex, std::move(text)); }
void lf_addIncompleteSection(std::string text) {
    appendLocked(g_incompleteSections, g_incompleteSectionsMutex, std::move(text));
}
void lf_addEmptyCfgFile(std::string path) { appendLocked(g_emptyCfgFiles, g_emptyCfgFilesMutex, std::move(path)); }

void lf_addInvalidAirline(std::string_view code, std::string_view path, std::string_view headerLine) {
    // The width 12 is a minimum: a four-letter code is followed by eight blanks, and a longer code
    // is printed whole.
    std::string text = fmt::format("{:12} in {} ", code, path);
    text += headerLine;
    appendLocked(g_invalidAirlineCodes, g_invalidAirlineCodesMutex, std::move(text));
}

void lf_addInvalidModel(std::string_view code, std::string_view path) {
    appendLocked(g_invalidModelCodes, g_invalidModelCodesMutex, fmt::format("{:16} in {}", code, path));
}

std::vector<std::string> lf_splitFields(std::string_view text) {
    std::vector<std::string> fields;
    std::istringstream stream{std::string(text)};
    std::string piece;
    while (std::getline(stream, piece, ',')) fields.push_back(core::gf_trim(piece));
    return fields;
}

}  // namespace catalogue
