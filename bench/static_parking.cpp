// The static parking calculation at a 150-stand airport with learned options (goal: below
// 5 ms), with parked traffic placed first, and a worst case in which few options match the
// hour so that the search looks back over every half hour in both passes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/clock.h"
#include "core/geo.h"
#include "core/parameter_catalogue.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_state.h"

namespace {

constexpr std::time_t kMondayNoon = 1717416000;  // slot 24
constexpr int kStands = 150;
constexpr int kOptionsPerStand = 50;

// A pier layout 60 m apart; options of every weekday, turnarounds of 1 to 3 hours, and
// `busyNow` of them covering Monday noon.
void lf_buildAirport(int busyNow, int parkedTraffic, feed::ParkedFetchResult& fetched) {
    std::mt19937 engine(42);
    airports::g_stands.clear();
    for (int i = 0; i < kStands; ++i) {
        const core::Position at = core::gf_destinationPoint({52.30, 4.76}, 1.5707963, 60.0 * 3.28084 * i);
        airports::Stand stand(fmt::format("S{}", i + 1), {}, at.lat_deg, at.lon_deg, 0.0, 20.0, false, false, false);
        stand.number = static_cast<std::uint32_t>(i + 1);
        if (i > 0) stand.adjacentStands.push_back(static_cast<std::uint32_t>(i));
        for (int k = 0; k < kOptionsPerStand; ++k) {
            airports::StandOption o;
            o.airline = "KLM";
            o.type = "B738";
            o.registration = fmt::format("PH-{}{}", i, k);
            o.callsign = fmt::format("KLM{}", i * 100 + k);
            o.day = 1 + engine() % 7;
            const std::uint32_t start = engine() % 44;
            for (std::uint32_t s = start; s < start + 2 + engine() % 5 && s < 48; ++s) o.hours.set(s);
            if (o.day == 1) o.hours.reset(24);
            o.number = static_cast<std::uint32_t>(k + 1);
            stand.options.push_back(std::move(o));
        }
        if (i < busyNow) {
            stand.options[0].day = 1;
            stand.options[0].hours.set(24);
        }
        airports::g_stands.push_back(std::move(stand));
    }
    fetched = {true, {}};
    for (int r = 0; r < parkedTraffic; ++r) {
        const airports::Stand& stand = airports::g_stands[static_cast<std::size_t>(r * 3)];
        feed::ParkedTrafficRecord record;
        record.hexId = 0x400000 + static_cast<std::uint32_t>(r);
        record.callsign = fmt::format("PT{}", r);
        record.airline = "KLM";
        record.model = "B738";
        record.age = r % 10;
        record.lat_deg = stand.latitude;
        record.lon_deg = stand.longitude;
        fetched.records.push_back(record);
    }
}

void BM_StaticParking(benchmark::State& state) {
    core::FixedWallClock clock(kMondayNoon);
    catalogue::g_validModels = {"B738"};
    catalogue::g_largeTypes = {"B738"};
    catalogue::g_wingspans["B738"] = 0.0097;
    airports::g_parkAirportCode = "EHAM";
    core::parking_percentage.setValue(30);
    core::MAX_FIT.setValue(47);
    core::PARK_SOFT.setValue(true);
    feed::ParkedFetchResult fetched;
    lf_buildAirport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), fetched);
    traffic::gf_setParkedFetcher([&](const feed::ParkedFetchRequest&) { return fetched; }, true);
    for (auto _ : state) {
        traffic::lf_calculateStaticParking();
        benchmark::DoNotOptimize(traffic::g_staticPositions.data());
    }
    state.counters["positions"] = static_cast<double>(traffic::g_staticPositions.size());
    traffic::gf_setParkedFetcher(nullptr, false);
}
// {stands busy at noon, parked-traffic records}: a well-learned airport, with parked traffic,
// and the worst case where the search looks back 48 half hours in both passes.
BENCHMARK(BM_StaticParking)->Args({150, 0})->Args({60, 20})->Args({0, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
