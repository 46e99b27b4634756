#pragma once
// A small aircraft database and fixes.xml for the livery scan tests, filled straight into
// the tables the scan reads. Every test that scans starts from it.
#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/model_fixes.h"
#include "core/parameter_catalogue.h"

namespace catalogue::testing {

inline void fillLiveryReference() {
    gf_clearDbase();
    g_validModels = {"A320", "A20N", "A321", "B738", "B748", "B77W", "B77L", "E190", "C172", "BE36"};
    g_largeTypes = {"A320", "A20N", "A321", "B738", "E190"};
    g_heavyTypes = {"B748", "B77W", "B77L"};
    g_icaoAirlines = {"BAW", "CLH", "DLH", "EWG", "EZY", "FDX", "KLM", "PVT", "ZZZ"};
    g_modelFixes = {{"A20N-", "A20N"}, {"B77F", "B77L"}};
    g_pvtFixes = {"PRIV", "BOTH"};
    g_govFixes = {"GOVT", "BOTH"};
    g_dbaseRegistrations = {
        {"D-ABYA", {"DLH", "B748", "GEC", true}},
        {"G-STBA", {"BAW", "B77W", "", false}},
        {"PH-BXA", {"", "", "", false}},
    };
    core::SUPPRESS_STUB.setValue(true);
    g_liveries.clear();
    lf_clearLiveryTables();
}

inline void clearLiveryReference() {
    gf_clearDbase();
    g_modelFixes.clear();
    g_pvtFixes.clear();
    g_govFixes.clear();
    g_liveries.clear();
    lf_clearLiveryTables();
}

template <typename List>
std::vector<std::string> linesOf(const List& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

}  // namespace catalogue::testing
