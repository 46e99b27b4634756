#include "catalogue/aircraft_types.h"

#include "catalogue/dbase.h"
#include "core/log.h"
#include "core/traffic_record.h"

namespace catalogue {

namespace {

// Half spans (nm) for a category without any wingspan entry: a typical type of each
// category, so that no aircraft is sized 0 or NaN (that would switch off distance checks).
constexpr std::array<double, kAircraftCategoryCount> kDefaultHalfSpans_nm{
    11.0 * 0.5 / 1852.0,  // Light, like a C172
    17.0 * 0.5 / 1852.0,  // Buzjets
    35.8 * 0.5 / 1852.0,  // Large
    64.0 * 0.5 / 1852.0,  // Heavy
    10.0 * 0.5 / 1852.0,  // HighPerf
    11.0 * 0.5 / 1852.0,  // Rotorcraft (rotor diameter)
};

}  // namespace

AircraftCategory gf_typeCategory(std::string_view type) {
    if (g_largeTypes.contains(type)) return Large;
    if (g_heavyTypes.contains(type)) return Heavy;
    if (g_buzjetTypes.contains(type)) return Buzjets;
    if (g_rotorcraftTypes.contains(type)) return Rotorcraft;
    if (g_highPerfTypes.contains(type)) return HighPerf;
    return Light;
}

bool gf_isValidModel(std::string_view type) { return !type.empty() && g_validModels.contains(type); }

bool gf_isIcaoAirline(std::string_view code) { return !code.empty() && g_icaoAirlines.contains(code); }

double gf_wingspanOf(std::string_view type) {
    if (auto it = g_wingspans.find(type); it != g_wingspans.end()) return it->second;
    return g_categoryHalfSpans[gf_typeCategory(type)];
}

void lf_computeCategoryWingspans() {
    std::array<double, kAircraftCategoryCount> sum{};
    std::array<int, kAircraftCategoryCount> count{};
    for (const auto& [type, halfSpan] : g_wingspans) {
        const AircraftCategory c = gf_typeCategory(type);
        sum[c] += halfSpan;
        ++count[c];
    }
    for (std::uint32_t c = 0; c < kAircraftCategoryCount; ++c) {
        if (count[c] > 0) {
            g_categoryHalfSpans[c] = sum[c] / count[c];
        } else {
            g_categoryHalfSpans[c] = kDefaultHalfSpans_nm[c];
            core::g_logger.logErrorf("no wingspan of a {} type, its default size is used", core::gf_categoryName(c));
        }
    }
}

}  // namespace catalogue
