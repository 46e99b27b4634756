// Matching aircraft to liveries with 30,000 installed liveries: the traffic thread matches
// every new aircraft, so one match should take well under 2 microseconds on average.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_matching.h"
#include "catalogue/regcode_tables.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"

namespace {

// 30 large, 6 heavy, 4 business-jet and 8 light types.
const std::vector<std::string>& benchTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> t;
        for (char a = 'A'; a <= 'F'; ++a)
            for (int n = 0; n < 8; ++n) t.push_back(std::string(1, a) + "3" + std::to_string(n) + "X");
        return t;
    }();
    return types;
}
constexpr std::size_t kAirlineTypes = 40;  // the types airlines fly; the rest are light

std::string airlineCode(int i) { return {char('A' + i / 26 % 26), char('A' + i % 26), char('A' + i / 676 % 26)}; }

// 300 airlines x 20 types x 5 liveries = 30,000, a generic livery for every other type,
// private liveries of six of the eight light types, and every 10th livery carrying a
// registration: aircraft reach every step of the ladder.
void buildCatalogue() {
    using namespace catalogue;
    gf_clearDbase();
    const auto& types = benchTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        g_validModels.insert(types[i]);
        if (i < 30) g_largeTypes.insert(types[i]);
        else if (i < 36) g_heavyTypes.insert(types[i]);
        else if (i < kAirlineTypes) g_buzjetTypes.insert(types[i]);
    }
    for (std::size_t g = 0; g + 4 <= types.size(); g += 4)
        g_similarGroups.push_back({types[g], types[g + 1], types[g + 2], types[g + 3]});
    g_liveries.clear();
    int serial = 0;
    for (int a = 0; a < 300; ++a)
        for (int t = 0; t < 20; ++t)
            for (int k = 0; k < 5; ++k) {
                const std::string& type = types[(a + t * 2) % kAirlineTypes];
                const std::string atcId = serial % 10 == 0 ? "R" + std::to_string(100000 + serial) : "";
                g_liveries.emplace_back(airlineCode(a), type, "Livery " + std::to_string(serial++), atcId, 1, k == 4);
            }
    for (std::size_t i = 0; i < kAirlineTypes; i += 2) g_liveries.emplace_back("ZZZ", types[i], "Generic " + types[i], "", 1, false);
    for (std::size_t i = kAirlineTypes; i + 2 < types.size(); ++i)
        for (int k = 0; k < 3; ++k) g_liveries.emplace_back("PVT", types[i], "Private " + types[i] + std::to_string(k), "", 1, false);
    g_liveries.sort();
    core::LIGHT_AIRCRAFT.setValue(false);
    core::HIGH_PERF_AIRCRAFT.setValue(false);
    core::HELICOPTERS.setValue(false);
    core::LOG.setValue(false);
    core::MATCHING_DEPTH.setValue(4);
    gf_processScannedLiveries();
}

std::vector<core::InjectedAircraft> benchAircraft() {
    std::vector<core::InjectedAircraft> aircraft;
    std::mt19937 engine(99);
    const auto& types = benchTypes();
    for (int i = 0; i < 4096; ++i) {
        core::InjectedAircraft a;
        a.airline = airlineCode(static_cast<int>(engine() % 400));  // some airlines have no livery
        a.model = types[engine() % types.size()];
        a.registration = engine() % 4 == 0 ? "R" + std::to_string(100000 + engine() % 30000) : "";
        a.category = catalogue::gf_typeCategory(a.model);
        a.cargo = engine() % 8 == 0;
        aircraft.push_back(std::move(a));
    }
    return aircraft;
}

void BM_MatchLivery(benchmark::State& state) {
    buildCatalogue();
    std::vector<core::InjectedAircraft> aircraft = benchAircraft();
    core::gf_threadRandomEngine().seed(7);
    for (auto& count : catalogue::g_matchStepCounts) count.store(0);
    std::size_t next = 0;
    for (auto _ : state) {
        core::InjectedAircraft& a = aircraft[next++ % aircraft.size()];
        a.liveryTitle = {};
        catalogue::gf_matchLivery(a);
        benchmark::DoNotOptimize(a.liveryTitle);
    }
    // The share of the matches made at each step, and of the aircraft left without livery.
    const auto iterations = static_cast<double>(state.iterations());
    double matched = 0;
    for (std::size_t step = 0; step < catalogue::g_matchStepCounts.size(); ++step) {
        const double count = catalogue::g_matchStepCounts[step].load();
        matched += count;
        state.counters["step" + std::to_string(step + 1)] = count / iterations;
    }
    state.counters["none"] = 1.0 - matched / iterations;
}
BENCHMARK(BM_MatchLivery);

}  // namespace
