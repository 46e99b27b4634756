/*
 * Finds substitutes for an aircraft type that has no livery of its own. gf_buildSimilarModels
 * turns g_similarGroups into a table from type to installed alternatives, then derives from it a
 * table per airline with only the types that airline has. The two lookups return shuffled copies,
 * so repeated requests vary while the tables stay unchanged. The build only adds and never
 * overwrites, so lf_clearSimilarModels must run before a rebuild, or old entries would win.
 */
#include "catalogue/similar_models.h"

#include <algorithm>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "catalogue/detail/text_pieces.h"
#include "catalogue/livery_index.h"
#include "core/log.h"
#include "core/thread_random.h"

namespace catalogue {

TextMap<std::vector<std::string>> g_similarModels;
TextMap<TextMap<std::vector<std::string>>> g_airlineSimilarModels;

namespace {

// One line per group member that has other installed members: "member,other1,other2".
std::vector<std::string> lf_similarLines() {
    std::vector<std::string> lines;
    for (const auto& group : g_similarGroups)
        for (const std::string& member : group) {
            std::string line = member;
            bool hasOthers = false;
            // Only the others must be installed, not the member itself. In a group A, B, C with
            // only B installed, A and C each get a line leading to B, and B gets none.
            for (const std::string& other : group)
                if (&other != &member && gf_isKnownCode(other)) {
                    line += ',' + other;
                    hasOthers = true;
                }
            if (hasOthers) lines.push_back(std::move(line));
        }
    std::sort(lines.begin(), lines.end());
    // std::unique removes only neighbouring duplicates, so it depends on the sort above.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

void lf_buildAirlineSimilarModels() {
    for (const std::string& airline : gf_listKnownCodes()) {
        TextMap<std::vector<std::string>> entries;
        for (const auto& [key, list] : g_similarModels) {
            // An airline that has the type itself needs no substitute, so the pair gets no entry.
            if (gf_isKnownAirlineModel(airline, key)) continue;
            std::vector<std::string> own;
            for (const std::string& member : list)
                if (gf_isKnownAirlineModel(airline, member)) own.push_back(member);
            if (!own.empty()) entries.emplace(key, std::move(own));
        }
        if (!entries.empty()) g_airlineSimilarModels.emplace(airline, std::move(entries));
    }
}

std::vector<std::string> lf_shuffled(const std::vector<std::string>& list) {
    // The copy is shuffled, not the table, which lets the lookups leave the shared lists alone.
    std::vector<std::string> copy = list;
    if (copy.size() >= 2) std::shuffle(copy.begin(), copy.end(), core::gf_threadRandomEngine());
    return copy;
}

}  // namespace

void gf_buildSimilarModels() {
    for (const std::string& line : lf_similarLines()) {
        std::vector<std::string> pieces = detail::nonEmptyPieces(line);
        // Copied out before the erase, which would otherwise leave the key without its text.
        const std::string key = pieces.front();
        pieces.erase(pieces.begin());
        g_similarModels.emplace(key, std::move(pieces));  // the line that sorts first wins
    }
    // Must follow the loop, as it filters the finished g_similarModels.
    lf_buildAirlineSimilarModels();
    core::g_logger.logf("{} similar model definitions", g_similarModels.size());
}

void lf_clearSimilarModels() {
    g_similarModels.clear();
    g_airlineSimilarModels.clear();
}

std::vector<std::string> gf_similarModelsOf(std::string_view type) {
    if (const auto it = g_similarModels.find(type); it != g_similarModels.end()) return lf_shuffled(it->second);
    // Without an entry, one random model of the type's category is returned instead of a whole
    // list. With 3 models, a draw of 7 gives index 1.
    const std::vector<std::string>* models = lf_categoryModels(gf_typeCategory(type));
    // Test for an empty list before drawing: the draw takes the list's size as modulus.
    if (models == nullptr || models->empty()) return {};
    const std::size_t index = models->size() == 1 ? 0 : core::gf_threadRandomEngine()() % models->size();
    const std::string& picked = (*models)[index];
    if (picked.empty()) return {};
    return {picked};
}

// Has no category fallback: an empty result means the airline has no listed substitute, or has the
// type itself.
std::vector<std::string> gf_similarModelsForAirline(std::string_view airline, std::string_view type) {
    const auto airlineIt = g_airlineSimilarModels.find(airline);
    if (airlineIt == g_airlineSimilarModels.end()) return {};
    const auto typeIt = airlineIt->second.find(type);
    if (typeIt == airlineIt->second.end()) return {};
    return lf_shuffled(typeIt->second);
}

}  // namespace catalogue
