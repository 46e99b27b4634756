/*
 * Picks the title of an installed livery for an aircraft, going from the most exact source to
 * looser ones: the registration, the airline with the type, the airline with similar types, and
 * for some aircraft generic liveries or those of other airlines. A non-empty liveryTitle is the
 * sign that the search is over, and the matching helpers leave such a title alone. gf_matchLivery
 * and gf_matchLiveryParked share these steps, and MATCHING_DEPTH limits how far they go. The
 * indexes have to be built before the first match.
 */
#include "catalogue/livery_matching.h"

#include <algorithm>

#include "catalogue/dbase.h"
#include "catalogue/livery_index.h"
#include "catalogue/regcode_tables.h"
#include "catalogue/similar_models.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"

namespace catalogue {

std::array<TextMap<TextMap<std::vector<TitleView>>>, 2> g_airlineModelTitles;
std::array<std::atomic<std::uint32_t>, 6> g_matchStepCounts{};
std::vector<TitleView> g_uncreatableTitles;

namespace {

constexpr int kReservedChecks = 5;

bool lf_hasTitle(const core::InjectedAircraft& aircraft) { return !aircraft.liveryTitle.empty(); }

bool lf_isUncreatable(TitleView title) {
    return std::find(g_uncreatableTitles.begin(), g_uncreatableTitles.end(), title) != g_uncreatableTitles.end();
}

bool lf_usesCategoryFallbacks(std::uint32_t category) {
    return category == Light || category == Buzjets || category == Rotorcraft;
}

// The list must not be empty, since the remainder by a size of 0 is undefined. A single candidate
// is returned without using up a random number.
TitleView lf_draw(const std::vector<TitleView>& candidates) {
    if (candidates.size() == 1) return candidates.front();
    return candidates[core::gf_threadRandomEngine()() % candidates.size()];
}

bool lf_tracing() { return core::LOG.value() && core::g_logger.isOn(); }

// mark: the step number, or "s" for a title the parked aircraft carried already.
template <typename Mark>
void lf_logTrace(const core::InjectedAircraft& aircraft, const Mark& mark) {
    if (lf_tracing()) core::g_logger.logf("          {} ={}= {}", core::gf_recordLine(aircraft), mark, aircraft.liveryTitle);
}

// The ladder below the registration step, shared by both matchers. parked: an empty airline
// still makes the airline tries (they find nothing) and the database-airline tries.
std::uint32_t lf_matchBelowRegistration(core::InjectedAircraft& aircraft, int depth, bool parked) {
    // Stays 0 exactly as long as no title is found. gf_matchLivery relies on this when it uses
    // step - 1 as an index.
    std::uint32_t step = 0;
    auto tryAirlineModel = [&](std::string_view airline, std::string_view type, std::uint32_t stepIfFound) {
        // A title found earlier counts as success but leaves step as it is, so the step reported
        // is the one that really found the title.
        if (lf_hasTitle(aircraft)) return true;
        if (!lf_matchByAirlineModel(aircraft, airline, type)) return false;
        step = stepIfFound;
        return true;
    };
    const std::string& airline = aircraft.airline;
    const std::string& type = aircraft.model;
    const bool isPrivate = airline == kPrivateAirline;

    // Private aircraft try the generic liveries first, even at depth 2, and ahead of liveries
    // filed under PVT itself.
    if (isPrivate) tryAirlineModel(kGenericAirline, type, MatchGenericType);
    const std::string operatorCode = gf_operatorOfRegistration(aircraft.registration);
    const std::string databaseAirline =
        operatorCode.empty() ? std::string() : gf_airlineOfRegistration(aircraft.registration);

    if (!airline.empty() || parked) {
        // The airline the database gives for the registration is tried only after the aircraft's
        // own airline has failed, and only if the registration has an operator.
        if (!tryAirlineModel(airline, type, MatchAirlineType) && !operatorCode.empty())
            tryAirlineModel(databaseAirline, type, MatchAirlineType);
        if (depth >= 3 && !lf_hasTitle(aircraft)) {
            // All similar types are tried for the aircraft's own airline before the first one for
            // the database airline, so keeping the airline outweighs the order of similarity.
            for (const std::string& similar : gf_similarModelsForAirline(airline, type))
                if (tryAirlineModel(airline, similar, MatchAirlineSimilarType)) break;
            if (!lf_hasTitle(aircraft) && !operatorCode.empty())
                for (const std::string& similar : gf_similarModelsForAirline(databaseAirline, type))
                    if (tryAirlineModel(databaseAirline, similar, MatchAirlineSimilarType)) break;
        }
    }
    // Depth 2 ends here, with the exact type only. Depth 3 goes on to generic liveries just for
    // the categories of lf_usesCategoryFallbacks; depth 4 tries them for the other categories too.
    if (depth < 3) return step;
    if (depth == 4) tryAirlineModel(kGenericAirline, type, MatchGenericType);
    if (!lf_usesCategoryFallbacks(aircraft.category) || lf_hasTitle(aircraft)) return step;
    if (!isPrivate) tryAirlineModel(kGenericAirline, type, MatchGenericType);
    // From here on the airline no longer matters: a livery of the exact type from whichever
    // airline comes before one of a similar type.
    if (!lf_hasTitle(aircraft) && lf_matchByModel(aircraft, type)) step = MatchAnyOfType;
    if (!lf_hasTitle(aircraft))
        for (const std::string& similar : gf_similarModelsOf(type))
            if (lf_matchByModel(aircraft, similar)) {
                step = MatchAnyOfSimilarType;
                break;
            }
    return step;
}

}  // namespace

// Needs g_liveryIndex filled by lf_buildAirlineIndex. It appends, so a rebuild without
// lf_clearAirlineModelIndex would enter each title again.
void lf_buildAirlineModelIndex() {
    for (const auto& [airline, types] : g_liveryIndex)
        for (const auto& [type, entries] : types)
            for (const LiveryEntry& entry : entries)
                g_airlineModelTitles[entry.cargo ? 1 : 0][airline][type].push_back(entry.title);
}

void lf_clearAirlineModelIndex() {
    for (auto& table : g_airlineModelTitles) table.clear();
}

void lf_pickLivery(core::InjectedAircraft& aircraft, const std::vector<TitleView>& candidates) {
    if (candidates.empty()) return;
    // Redrawing a special title usually avoids building a filtered list. With one special title
    // among four candidates, five special draws in a row have a chance of 1 in 1024.
    for (int check = 0; check < kReservedChecks; ++check) {
        aircraft.liveryTitle = lf_draw(candidates);
        if (!gf_isSpecialTitle(aircraft.liveryTitle)) return;
    }
    // Reached when all the draws were special. Filtering the candidates settles whether an
    // ordinary title exists; if not, the title is emptied again, so the last special draw does not
    // remain and the caller sees no match.
    std::vector<TitleView> open;
    for (TitleView title : candidates)
        if (!gf_isSpecialTitle(title)) open.push_back(title);
    aircraft.liveryTitle = open.empty() ? TitleView() : lf_draw(open);
}

// Takes the stored title directly, without a draw, a test for special titles or a look at the
// cargo flag.
bool lf_matchByRegcode(core::InjectedAircraft& aircraft) {
    if (!lf_hasTitle(aircraft) && !aircraft.registration.empty()) {
        const auto it = g_regcodeTitles.find(aircraft.registration);
        if (it != g_regcodeTitles.end()) aircraft.liveryTitle = it->second;
    }
    return lf_hasTitle(aircraft);
}

bool lf_matchByAirlineModel(core::InjectedAircraft& aircraft, std::string_view airline, std::string_view type) {
    auto lookIn = [&](int table) {
        const auto airlineIt = g_airlineModelTitles[table].find(airline);
        if (airlineIt == g_airlineModelTitles[table].end()) return;
        const auto typeIt = airlineIt->second.find(type);
        if (typeIt != airlineIt->second.end()) lf_pickLivery(aircraft, typeIt->second);
    };
    if (lf_hasTitle(aircraft)) return true;
    lookIn(aircraft.cargo ? 1 : 0);
    if (!lf_hasTitle(aircraft) && aircraft.cargo) lookIn(0);  // cargo aircraft may fly passenger liveries
    return lf_hasTitle(aircraft);
}

// Unlike lf_matchByAirlineModel, a cargo aircraft gets no passenger livery here when the cargo
// table has none for the type.
bool lf_matchByModel(core::InjectedAircraft& aircraft, std::string_view type) {
    if (lf_hasTitle(aircraft)) return true;
    const auto& table = g_modelTitles[aircraft.cargo ? 1 : 0];
    if (const auto it = table.find(type); it != table.end()) lf_pickLivery(aircraft, it->second);
    return lf_hasTitle(aircraft);
}

void gf_matchLivery(core::InjectedAircraft& aircraft) {
    const int depth = core::MATCHING_DEPTH.value();
    std::uint32_t step = 0;
    // The registration is tried at every depth; a depth below 2 stops after it.
    if (lf_matchByRegcode(aircraft))
        step = MatchRegistration;
    else if (depth >= 2)
        step = lf_matchBelowRegistration(aircraft, depth, false);
    if (!lf_hasTitle(aircraft)) return;
    // An uncreatable title is dropped without a second choice, before the counter is touched, so
    // the summary counts only titles that were kept.
    if (lf_isUncreatable(aircraft.liveryTitle)) {
        aircraft.liveryTitle = {};
        return;
    }
    g_matchStepCounts[step - 1].fetch_add(1, std::memory_order_relaxed);
    lf_logTrace(aircraft, step);
    aircraft.fsltlLivery = aircraft.liveryTitle.find("FSLTL_") != std::string_view::npos ? 1 : 0;
}

// Returns true exactly when the aircraft has a title at the end. A title it brought along is kept
// unchecked, and matches made here do not enter g_matchStepCounts.
bool gf_matchLiveryParked(core::InjectedAircraft& aircraft, std::string_view standId, bool standCargo) {
    if (lf_hasTitle(aircraft)) {
        lf_logTrace(aircraft, "s");
        return true;
    }
    std::uint32_t step = 0;
    if (lf_matchByRegcode(aircraft)) {
        step = MatchRegistration;
    } else {
        // The stand decides between cargo and passenger liveries. The flag has to be set before
        // the next steps, which choose their table by it; after a match by registration it stays
        // untouched.
        aircraft.cargo = standCargo ? 1 : 0;
        const int depth = core::MATCHING_DEPTH.value();
        if (depth >= 2) step = lf_matchBelowRegistration(aircraft, depth, true);
    }
    if (!lf_hasTitle(aircraft)) {
        if (lf_tracing()) core::g_logger.logf("{:8}: {} no livery match ...", standId, core::gf_keyPairText(aircraft));
        return false;
    }
    if (lf_isUncreatable(aircraft.liveryTitle)) {
        aircraft.liveryTitle = {};
        return false;
    }
    lf_logTrace(aircraft, step);
    return true;
}

}  // namespace catalogue
