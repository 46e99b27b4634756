#include "catalogue/livery_index.h"

#include <mutex>

#include "catalogue/livery_data.h"

namespace catalogue {

TextMap<TextMap<std::vector<LiveryEntry>>> g_liveryIndex;
std::array<TextMap<std::vector<TitleView>>, 2> g_modelTitles;
std::array<std::vector<std::string>, 3> g_categoryModels;

namespace {

// Node-based: a pooled std::string never moves, so views of it (short titles included,
// whose characters sit inside the string object) stay valid. Titles are never removed.
TextSet g_titlePool;
std::mutex g_titlePoolMutex;

// The installed titles of the current index, for gf_liveryTitleView.
ViewSet g_installedTitles;

}  // namespace

TitleView gf_internTitle(std::string_view title) {
    std::lock_guard lock(g_titlePoolMutex);
    auto it = g_titlePool.find(title);
    if (it == g_titlePool.end()) it = g_titlePool.emplace(title).first;
    return *it;
}

std::vector<std::string>* lf_categoryModels(AircraftCategory category) {
    switch (category) {
        case Light: return &g_categoryModels[0];
        case Buzjets: return &g_categoryModels[1];
        case Rotorcraft: return &g_categoryModels[2];
        default: return nullptr;
    }
}

void lf_buildAirlineIndex() {
    // Appending to an existing key keeps every livery even when the list's runs of one
    // airline and type are split.
    for (const LiveryData& livery : g_liveries) {
        const TitleView title = gf_internTitle(livery.title);
        g_liveryIndex[livery.airline][livery.model].push_back({title, livery.cargo});
        g_installedTitles.insert(title);
    }
}

void lf_buildModelIndex() {
    for (const auto& [airline, types] : g_liveryIndex)
        for (const auto& [type, entries] : types)
            for (const LiveryEntry& entry : entries) g_modelTitles[entry.cargo ? 1 : 0][type].push_back(entry.title);
}

void lf_clearLiveryIndexes() {
    g_liveryIndex.clear();
    g_installedTitles.clear();
    for (auto& table : g_modelTitles) table.clear();
    for (auto& list : g_categoryModels) list.clear();
}

TitleView gf_liveryTitleView(std::string_view title) {
    const auto it = g_installedTitles.find(title);
    return it == g_installedTitles.end() ? TitleView() : *it;
}

bool gf_isKnownAirlineModel(std::string_view airline, std::string_view type) {
    const auto it = g_liveryIndex.find(airline);
    return it != g_liveryIndex.end() && it->second.contains(type);
}

bool gf_isKnownCode(std::string_view type) { return g_modelTitles[0].contains(type) || g_modelTitles[1].contains(type); }

std::vector<std::string> gf_listKnownCodes() {
    std::vector<std::string> codes;
    codes.reserve(g_liveryIndex.size());
    for (const auto& entry : g_liveryIndex) codes.push_back(entry.first.substr(0, 3));
    return codes;
}

}  // namespace catalogue
