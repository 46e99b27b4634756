// The catalogue's processing step: from the complete livery list to every table the
// matching reads.
#include "catalogue/livery_data.h"
#include "catalogue/livery_index.h"
#include "catalogue/livery_matching.h"
#include "catalogue/regcode_tables.h"
#include "catalogue/similar_models.h"
#include "core/log.h"
#include "core/main_window.h"

namespace catalogue {

namespace {

// A restart within the process processes a new livery list (perhaps of the other simulator):
// nothing of the former one may stay. Views handed out before stay valid (the title pool
// keeps every title); the traffic state holding them has been reset before a restart.
void lf_clearCatalogueTables() {
    lf_clearLiveryIndexes();
    lf_clearAirlineModelIndex();
    lf_clearRegcodeTables();
    lf_clearSimilarModels();
    g_uncreatableTitles.clear();
}

}  // namespace

void gf_processScannedLiveries() {
    lf_clearCatalogueTables();
    core::g_logger.log("\nProcessing scanned liveries");
    core::g_mainWindow.liveryCount.store(static_cast<std::int64_t>(g_liveries.size()));
    core::g_mainWindow.invalidateBand(core::kSourcesBand);
    lf_buildAirlineIndex();
    lf_buildAirlineModelIndex();
    lf_checkInlineRegcodeClashes();
    gf_processOfflineRegcodes();
    core::g_logger.logf("{} registration codes", g_regcodeTitles.size());
    lf_buildModelIndex();
    core::g_logger.logf("{} airlines, {} pax aircraft models and {} cargo aircraft models", g_liveryIndex.size(),
                        g_modelTitles[0].size(), g_modelTitles[1].size());
    gf_buildSimilarModels();
    lf_reportGenericLiveries();
    for (auto& models : g_categoryModels) models.clear();
    lf_categoryModels(Light)->reserve(32);
    lf_categoryModels(Rotorcraft)->reserve(32);
    for (std::uint32_t category = 0; category < kAircraftCategoryCount; ++category)
        lf_reportCategories(static_cast<AircraftCategory>(category));
}

}  // namespace catalogue
