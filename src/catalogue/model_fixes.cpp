/*
 * Fills a map of model corrections and two sets of operator codes from one XML document, and
 * separately gathers the creations the simulator refused. A read loads the document, empties the
 * tables and fills them section by section, checking each entry on its own so that a bad one costs
 * only itself. The checks ask the aircraft type and airline lookups, so those must be filled
 * first. Only the list of refused creations is guarded by a mutex; the fix tables have no lock.
 */
#include "catalogue/model_fixes.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include "catalogue/aircraft_types.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/paths.h"

namespace catalogue {

std::unordered_map<std::string, std::string> g_modelFixes;
std::set<std::string, std::less<>> g_pvtFixes;
std::set<std::string, std::less<>> g_govFixes;
std::list<std::string> g_simCreateFailures;
std::mutex g_simCreateFailuresMutex;

namespace {

void lf_readModelFixes(pugi::xml_node section) {
    for (pugi::xml_node fix : section.children("fix")) {
        const std::string wrong = fix.attribute("wrong").value();
        const std::string correct = fix.attribute("correct").value();
        // Checked before storing, so every value in g_modelFixes is a model that gf_isValidModel
        // accepted.
        if (!gf_isValidModel(correct)) {
            core::g_logger.logErrorf("wrong fix {}->{}, the latter is not a valid model", wrong, correct);
            continue;
        }
        // An empty model would otherwise become the correct one for every livery without a model.
        if (wrong.empty()) {
            core::g_logger.logErrorf("fix without a wrong model ->{}, skipped", correct);
            continue;
        }
        // emplace leaves an existing entry alone, so the first fix for a wrong name wins: after
        // B737-800->B738, a later B737-800->B739 is only logged.
        if (!g_modelFixes.emplace(wrong, correct).second)
            core::g_logger.logErrorf("wrong part of fix: {}, already exists, skipped", wrong);
    }
}

void lf_readCodeFixes(pugi::xml_node section, std::string_view kind, std::set<std::string, std::less<>>& target) {
    for (pugi::xml_node fix : section.children("fix")) {
        const std::string wrong = fix.attribute("wrong").value();
        // An empty code would mark every livery without an airline as private or government.
        if (wrong.empty()) {
            core::g_logger.logErrorf("{} fix without a code, skipped", kind);
            continue;
        }
        if (gf_isIcaoAirline(wrong)) {
            core::g_logger.logErrorf("{} fix {} is an ICAO airline code? ", kind, wrong);
            continue;
        }
        if (!target.insert(wrong).second) core::g_logger.logErrorf("wrong: {}, already exists, skipped", wrong);
    }
}

}  // namespace

void gf_readFixesFile(const std::filesystem::path& path) {
    pugi::xml_document doc;
    // Loading comes before the clearing, so a failed load throws with the tables of an earlier
    // read still in place.
    if (!doc.load_file(path.c_str())) throw nwk::UserErrorException(3, path.string() + " (or sections of it) not found?");
    // A second read replaces the first, as the database's does: no entry is reported twice.
    g_modelFixes.clear();
    g_pvtFixes.clear();
    g_govFixes.clear();
    // A missing section yields a null node without children, and its table simply stays empty.
    lf_readModelFixes(doc.child("fixes"));
    lf_readCodeFixes(doc.child("PVT_fixes"), "PVT", g_pvtFixes);
    lf_readCodeFixes(doc.child("GOV_fixes"), "GOV", g_govFixes);
    core::g_logger.logf("\"{}\" read", path.string());
}

void gf_readFixes() { gf_readFixesFile(core::g_inputFolder / kFixesFileName); }

void gf_clearFixes() {
    g_modelFixes.clear();
    g_pvtFixes.clear();
    g_govFixes.clear();
    std::lock_guard lock(g_simCreateFailuresMutex);
    g_simCreateFailures.clear();
}

void gf_addSimCreateFailure(std::string typeAndAirline) {
    std::lock_guard lock(g_simCreateFailuresMutex);
    g_simCreateFailures.push_back(std::move(typeAndAirline));
}

// The copy is made while the lock is held, so the caller can walk it while further failures are
// added.
std::vector<std::string> gf_sortedAircraftList() {
    std::lock_guard lock(g_simCreateFailuresMutex);
    g_simCreateFailures.sort();
    g_simCreateFailures.unique();
    return {g_simCreateFailures.begin(), g_simCreateFailures.end()};
}

}  // namespace catalogue
