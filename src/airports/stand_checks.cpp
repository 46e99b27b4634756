/*
 * Rates how well the stands' learned uses cover the airport, tests aircraft sizes against stands
 * and finds the stand nearest to a position. The statistics walk g_stands without its lock and
 * belong to the thread that owns the list. The nearest-stand search runs under the list's shared
 * lock and shares one cached answer between threads. The MAX_FIT functions clamp a value before it
 * is stored, so what is derived from it uses the clamped one.
 */
#include "airports/stand_checks.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <mutex>
#include <optional>

#include "airports/stand_list.h"
#include "catalogue/aircraft_types.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/time_text.h"

namespace airports {

namespace {

// Counts of one kind of option (real or soft) of one stand.
struct OptionCounts {
    std::int64_t options = 0;
    std::bitset<8> days;  // bits 1 to 7
    std::int64_t hours = 0;

    // Day 0, unknown, counts as an option but not as a day. The range test also keeps set() from
    // throwing on a day above 7.
    void add(const StandOption& option) {
        ++options;
        if (option.day >= 1 && option.day <= 7) days.set(option.day);
        hours += static_cast<std::int64_t>(option.hours.count());
    }
    // Having any option is worth 10000; the rest adds at most 4000 + 700 + 1200, so the top score
    // is 15900. Options stop counting at 200 and half hours at 600.
    double score() const {
        return 10000.0 + static_cast<double>(std::min<std::int64_t>(20 * options, 4000)) + 100.0 * days.count() +
               2.0 * static_cast<double>(std::min<std::int64_t>(hours, 600));
    }
};

// Scales the mean score to about 0 to 100: 15900 gives 99. The weights must not be 0.
std::int32_t lf_factorOf(double sum, double weights) {
    const double factor = std::round(sum / weights * 0.00625);
    return static_cast<std::int32_t>(std::clamp(factor, 0.0, 100.0));
}

constexpr double kFitMaxOversize_nm = 0.0009719222462203025;  // 1.8 m
constexpr double kSmallAircraft_nm = 0.009611230689557531;    // 17.8 m
constexpr double kSmallStep_nm = 0.00755939524838013;         // 14 m
constexpr double kLargeStep_nm = 0.011339092872570195;        // 21 m
constexpr double kNearestStandRange_nm = 0.029697624190064796;  // 55 m

const std::pair<const char*, const char*> kFakeFleet[] = {{"ANA", "A20N"}, {"JAL", "A35K"}, {"JAL", "B738"}};

// The last answer of gf_nearestStandName, for one generation of g_stands.
struct NearestStandCache {
    // Needed beside the list's lock, which is shared: several readers can get here at once. It is
    // taken inside that lock, so keep this order.
    std::mutex mutex;
    // Empty until the first answer, so the first call cannot match by chance.
    std::optional<std::uint64_t> generation;
    core::Position position;
    std::string name;
};
NearestStandCache g_nearestStandCache;

}  // namespace

QualityFactors gf_standStatistics() {
    // Inactive options count here but not below, so stands with nothing but inactive ones give 0/0
    // instead of -1/-1.
    const bool anyOptions =
        std::any_of(g_stands.begin(), g_stands.end(), [](const Stand& s) { return !s.options.empty(); });
    if (!anyOptions) return {-1, -1};

    // Every stand weighs the same: a size weight would cancel out of the factors anyway.
    constexpr double kStandWeight = 1.0;
    double weights = 0.0, real = 0.0, soft = 0.0;
    for (const Stand& stand : g_stands) {
        // Stands without uses add weight but no score and so pull the factors down. With two
        // stands, one having 10 options on 5 days over 40 half hours, the sum is 10780, the mean
        // 5390 and the factor 34.
        weights += kStandWeight;
        OptionCounts realCounts, softCounts;
        for (const StandOption& option : stand.options) {
            if (option.number == 0) continue;
            (option.soft ? softCounts : realCounts).add(option);
        }
        if (realCounts.options > 0) real += realCounts.score() * kStandWeight;
        if (softCounts.options > 0) soft += softCounts.score() * kStandWeight;
    }
    if (weights <= 0.0) return {0, 0};
    return {lf_factorOf(real, weights), lf_factorOf(soft, weights)};
}

std::string lf_qualityFactorText(const QualityFactors& factors) {
    if (factors.real < 0 && factors.soft < 0) return "  ";
    if (factors.real < 45) return fmt::format("{:2}/{:2}", factors.real, factors.soft);
    return fmt::format("{:2}", factors.real);
}

bool gf_aircraftFitsStand(const Stand& stand, double size_nm) {
    const double oversize_nm = size_nm - stand.radius_nm;
    if (oversize_nm > kFitMaxOversize_nm) return false;
    const double step_nm = size_nm <= kSmallAircraft_nm ? kSmallStep_nm : kLargeStep_nm;
    // Zero after rounding means less than half a step of spare room. A 15 m aircraft has a step of
    // 14 m: a stand value of 21 m fits (6 / 14 = 0.43), 22.5 m does not (0.54).
    return std::round(-oversize_nm / step_nm) == 0.0;
}

void lf_fakeFleetForStand(const Stand& stand, std::vector<std::pair<std::string, std::string>>& fleet) {
    for (const auto& [airline, type] : kFakeFleet) {
        if (gf_aircraftFitsStand(stand, catalogue::gf_wingspanOf(type))) fleet.emplace_back(airline, type);
    }
}

std::string gf_nearestStandName(const core::Position& position, bool userOnGround) {
    if (!userOnGround) return {};
    return g_stands.read([&](const std::vector<Stand>& stands, std::uint64_t generation) -> std::string {
        if (stands.empty()) return {};
        {
            // Held for the lookup only, not the search; two threads may then both search, and the
            // later one's answer stays.
            std::lock_guard lock(g_nearestStandCache.mutex);
            if (g_nearestStandCache.generation == generation && g_nearestStandCache.position == position) {
                return g_nearestStandCache.name;
            }
        }
        double best_nm = 900.0;
        std::string name;
        for (const Stand& stand : stands) {
            const double d_nm = core::gf_distanceNm(position, {stand.latitude, stand.longitude});
            // The range decides, as 900 is just a start value. On equal distances the earlier
            // stand wins.
            if (d_nm <= kNearestStandRange_nm && d_nm < best_nm) {
                best_nm = d_nm;
                name = stand.id;
            }
        }
        std::lock_guard lock(g_nearestStandCache.mutex);
        g_nearestStandCache.generation = generation;
        g_nearestStandCache.position = position;
        // An empty name is kept too, so asking again far from any stand costs no new search.
        g_nearestStandCache.name = name;
        return name;
    });
}

void lf_logMaxFit(std::int32_t value) {
    lf_setIntParameterClamped(core::MAX_FIT, value);
    // Read back after the clamp. A value of 5 gives 3.0 hours.
    const float hours = static_cast<float>(core::MAX_FIT.value()) * 0.5f + 0.5f;
    core::MAX_FIT_FL.setValue(hours);
    core::gf_showFloatParameter(core::MAX_FIT_FL);
    core::g_logger.logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", "MAX_FIT",
                                           core::MAX_FIT.value(), core::gf_hoursText(hours)));
}

// Needs minValue <= maxValue, as std::clamp is undefined otherwise.
void lf_setIntParameterClamped(core::IntParameter& parameter, std::int32_t value) {
    parameter.setValue(std::clamp(value, parameter.minValue, parameter.maxValue));
}

}  // namespace airports
