// Reading a full-size airport list, finding an airport in it, and the stand look-up that the
// traffic tick and the readers make for aircraft on the ground.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"

namespace {

// Well below the 456,976 codes that four letters allow, so each airport has its own code.
constexpr int kAirportCount = 44000;

// Fills the letters from the right, so the codes rise alphabetically with i: 0 gives AAAA, 27
// gives AABB.
std::string lf_code(int i) {
    std::string code = "AAAA";
    for (int k = 3; k >= 0; --k, i /= 26) code[static_cast<std::size_t>(k)] = static_cast<char>('A' + i % 26);
    return code;
}

std::filesystem::path lf_writeAirportList() {
    const auto file = std::filesystem::temp_directory_path() / "vurn-bench-airports_msfs.xml";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<airports>\n";
    // A fixed seed, so repeated runs of the same build read the same coordinates.
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> lat(-60, 70), lon(-180, 180);
    // Counts down, so the file lists the codes in descending order and a reader gets no presorted
    // input.
    for (int i = kAirportCount - 1; i >= 0; --i) {
        out << fmt::format("\t<airport code=\"{}\" iata=\"\" lat=\"{:.6f}\" lon=\"{:.6f}\" alt=\"{}\" />\n", lf_code(i),
                           lat(engine), lon(engine), i % 3000);
    }
    out << "</airports>\n";
    // The stream closes when the function ends, so the file is complete before the caller opens
    // it. The caller also has to remove it.
    return file;
}

void BM_ReadAirportList(benchmark::State& state) {
    const auto file = lf_writeAirportList();
    for (auto _ : state) {
        // Without the reset, later iterations would start with the list of the one before. Its
        // cost is part of the measured time.
        airports::detail::resetAirportLists();
        benchmark::DoNotOptimize(airports::gf_readAirportsFrom(file));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadAirportList)->Unit(benchmark::kMillisecond);

void BM_FindAirport(benchmark::State& state) {
    const auto file = lf_writeAirportList();
    airports::detail::resetAirportLists();
    airports::gf_readAirportsFrom(file);
    int i = 0;
    // Walks through the codes in order and wraps around, so each look-up is for an airport in the
    // list. Building the code string is timed as well.
    for (auto _ : state) benchmark::DoNotOptimize(airports::gf_findAirport(lf_code(i++ % kAirportCount)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_FindAirport);

// A large airport: 600 stands; each ask is at a new position, so the cached answer never helps.
void BM_NearestStand(benchmark::State& state) {
    airports::g_stands.clear();
    // Integer division makes 20 rows of 30 stands: stand 65 is in row 2, column 5.
    for (int i = 0; i < 600; ++i) {
        airports::g_stands.emplace_back(fmt::format("G{}", i), std::vector<airports::StandOption>{},
                                        52.3 + (i / 30) * 0.0006, 4.76 + (i % 30) * 0.0008, 0.0, 30.0, false, false,
                                        false);
    }
    double step = 0;
    for (auto _ : state) {
        // About one centimetre of latitude per ask, enough to make each position new while
        // consecutive asks stay close together.
        step += 1e-7;
        benchmark::DoNotOptimize(airports::gf_nearestStandName({52.305 + step, 4.77}, true));
    }
    // The stand list is global, so it is emptied for whatever runs next.
    airports::g_stands.clear();
}
BENCHMARK(BM_NearestStand);

}  // namespace
