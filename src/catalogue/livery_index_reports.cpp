// The log summaries of the livery index: generic liveries and liveries per category.
#include <algorithm>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/livery_index.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/traffic_record.h"
#include "platform/gui/window.h"

namespace catalogue {

namespace {

constexpr std::size_t kTypesPerModelLine = 20;

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

// std::unique removes equal neighbours only, so the sort has to come first.
void lf_sortUnique(std::vector<std::string>& texts) {
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

// A category without any livery: the option that would ask for such aircraft is switched off
// (its box unticked, so that the window does not show an option on that is off) and its check
// box disabled.
void lf_switchOffOption(core::CheckBoxParameter& option, std::string_view what) {
    // An option that is off already is neither saved nor logged again, but its check box is
    // disabled either way.
    if (option.value()) {
        core::gf_showBoolParameter(option, false);
        option.save();
        core::g_logger.logf("{} temporary switched off because you do not have {} installed", option.name, what);
    }
    platform::gui::enableWindow(option.hwnd.load(), false);
}

}  // namespace

// Each type brings its own comma, and the last comma is cut off before a line is logged. With 45
// types the lines hold 20, 20 and 5; with 40 there are two full lines and no rest; an empty list
// logs nothing.
void lf_logModelLines(const std::vector<std::string>& types) {
    std::string line = "  ";
    std::size_t onLine = 0;
    for (const std::string& type : types) {
        line += type;
        line += ',';
        if (++onLine == kTypesPerModelLine) {
            line.pop_back();
            core::g_logger.log(line);
            line = "  ";
            onLine = 0;
        }
    }
    if (onLine > 0) {
        line.pop_back();
        core::g_logger.log(line);
    }
}

void lf_reportGenericLiveries() {
    const auto generic = g_liveryIndex.find(kGenericAirline);
    if (generic == g_liveryIndex.end()) {
        core::g_logger.log("No generic liveries");
        return;
    }
    std::vector<std::string> types;
    // The types are map keys, so none occurs twice here and the sort settles the order of the
    // output.
    for (const auto& entry : generic->second) types.push_back(entry.first);
    lf_sortUnique(types);
    core::g_logger.logf("{} model{} have a generic livery", types.size(), lf_plural(types.size()));
    lf_logModelLines(types);
}

// Reads g_modelTitles, so lf_buildModelIndex has to run first. A type with 3 passenger titles and
// 1 cargo title adds 3 and 1 to pairs and enters types twice, once for each table; lf_sortUnique
// later reduces that to one entry.
void lf_reportCategories(AircraftCategory category) {
    std::array<std::size_t, 2> pairs{};  // passenger, cargo
    std::size_t typesCounted = 0;
    std::vector<std::string> types;
    for (int cargo = 0; cargo < 2; ++cargo)
        for (const auto& [type, titles] : g_modelTitles[cargo]) {
            if (gf_typeCategory(type) != category) continue;
            ++typesCounted;
            pairs[cargo] += titles.size();
            types.push_back(type);
        }
    const std::string_view name = core::gf_categoryName(category);
    if (pairs[0] + pairs[1] == 0) {
        core::g_logger.logf("Category {}: No livery found", name);
        if (category == Light) lf_switchOffOption(core::LIGHT_AIRCRAFT, "light aircraft");
        if (category == HighPerf) lf_switchOffOption(core::HIGH_PERF_AIRCRAFT, "High Perf aircraft");
        if (category == Rotorcraft) lf_switchOffOption(core::HELICOPTERS, "Helicopters");
    } else {
        std::string line = fmt::format("Category {}: {} pax liverie{}", name, pairs[0], lf_plural(pairs[0]));
        // The passenger count is printed even when it is 0, the cargo part just when there are
        // cargo liveries.
        if (pairs[1] > 0) line += fmt::format(" and {} cargo liverie{}", pairs[1], lf_plural(pairs[1]));
        core::g_logger.log(line);
    }
    if (typesCounted == 0) return;
    lf_sortUnique(types);
    lf_logModelLines(types);
    // The types are appended to what the list holds, so a second report of the same category
    // without lf_clearLiveryIndexes in between would enter them twice. Categories without a list
    // give nullptr and are logged only.
    if (auto* models = lf_categoryModels(category)) models->insert(models->end(), types.begin(), types.end());
}

}  // namespace catalogue
