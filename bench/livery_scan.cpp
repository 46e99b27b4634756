// The livery scan on a generated package tree (3,000 aircraft.cfg files, 30,000 liveries):
// the full scan (walk, parse, sort, report, LiveriesScanned.xml), a bare read of the same
// files (the I/O floor), and the walk with one worker and with all workers. The result must
// be the same for every worker count; the run stops with an error when it is not.
//
// Goals: full scan <= 1.5 x the bare read; all workers >= 3 x faster than one (8 cores).
// With one worker, that one thread both lists the folders and reads the files; the calling
// thread only takes the results.
// The page cache is warm after the first pass; the tree lives under the temporary folder.
// Each phase keeps its fastest run; the CPU time of all threads and the load average are
// printed with it, as other load on the machine shows in the wall times.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_scan.h"
#include "catalogue/model_fixes.h"
#include "catalogue/scan_report.h"
#include "catalogue/scanned_liveries.h"
#include "core/worker_slots.h"
#include "livery_tree.h"

namespace {

namespace fs = std::filesystem;
using catalogue::LiveryData;

constexpr int kPackages = 30, kFiles = 3000, kLiveries = 30000;

struct BenchTree {
    fs::path root;
    fs::path community;
    fs::path work;  // working folder for output/
    livery_tree::TreeSummary summary;
};

const BenchTree& tree() {
    static const BenchTree made = [] {
        BenchTree t;
        // The tree's version is in the name: a tree of an older generator is not reused.
        t.root = fs::temp_directory_path() / fmt::format("vurn-livery-bench-v2-{}-{}-{}", kPackages, kFiles, kLiveries);
        t.community = t.root / "Community";
        t.work = t.root / "work";
        const fs::path stamp = t.root / "complete";
        livery_tree::TreeSpec wanted;
        wanted.packages = kPackages;
        wanted.cfgFiles = kFiles;
        wanted.liveries = kLiveries;
        if (!fs::exists(stamp)) {
            fs::remove_all(t.root);
            t.summary = livery_tree::writeTree(t.root, wanted);
            std::ofstream(stamp) << "done\n";
        } else {
            t.summary = {kFiles, kLiveries, 0};
        }
        fs::create_directories(t.work / "output" / "info");
        fs::current_path(t.work);

        catalogue::gf_clearDbase();
        for (const std::string& type : livery_tree::knownTypes()) {
            catalogue::g_validModels.insert(type);
            catalogue::g_largeTypes.insert(type);
        }
        for (const std::string& airline : livery_tree::knownAirlines()) catalogue::g_icaoAirlines.insert(airline);
        catalogue::g_icaoAirlines.insert("ZZZ");
        catalogue::g_icaoAirlines.insert("PVT");
        return t;
    }();
    return made;
}

std::int32_t allWorkers() { return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// The walk and parse of the whole tree into g_liveries.
void walkTree(std::int32_t workers) {
    core::gf_setMaxWorkers(workers);
    catalogue::lf_scanLiveryFolder(1, tree().community, catalogue::g_liveries);
}

// Empties what the run before left (not timed: freeing 30,000 records is no part of a scan).
void clearScan() {
    catalogue::g_liveries.clear();
    catalogue::lf_clearLiveryTables();
}

// What the scan does after the walk: report, sort, duplicate removal, LiveriesScanned.xml.
void finishScan() {
    for (LiveryData& livery : catalogue::g_liveries) catalogue::lf_updateLiveriesFromDbase(livery);
    catalogue::lf_writeLiveryReport();
    catalogue::g_liveries.sort();
    catalogue::g_liveries.unique([](const LiveryData& a, const LiveryData& b) { return a.sameLivery(b); });
    catalogue::lf_clearLiveryTables();
    catalogue::lf_saveScannedLiveries();
}

// The walk alone, counting the aircraft.cfg files: the floor of what one walking thread costs.
std::size_t bareWalk() {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree().community))
        if (entry.is_regular_file() && entry.path().filename() == "aircraft.cfg") ++files;
    return files;
}

std::uintmax_t bareRead() {
    std::uintmax_t bytes = 0;
    std::string buffer;
    for (const auto& entry : fs::recursive_directory_iterator(tree().community)) {
        if (!entry.is_regular_file() || entry.path().filename() != "aircraft.cfg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += buffer.size();
    }
    return bytes;
}

// The records of a walk, sorted, and its section messages (among them the repeated titles), sorted.
struct ScanResult {
    std::vector<LiveryData> liveries;
    std::vector<std::string> sectionMessages;
};

ScanResult sortedResult(std::int32_t workers) {
    clearScan();
    walkTree(workers);
    catalogue::g_liveries.sort();
    ScanResult result;
    result.liveries.assign(catalogue::g_liveries.begin(), catalogue::g_liveries.end());
    result.sectionMessages.assign(catalogue::g_incompleteSections.begin(), catalogue::g_incompleteSections.end());
    std::sort(result.sectionMessages.begin(), result.sectionMessages.end());
    catalogue::g_liveries.clear();
    catalogue::lf_clearLiveryTables();
    return result;
}

bool sameResult(const ScanResult& a, const ScanResult& b) {
    return a.liveries.size() == b.liveries.size() && a.sectionMessages == b.sectionMessages &&
           std::equal(a.liveries.begin(), a.liveries.end(), b.liveries.begin(),
                      [](const LiveryData& x, const LiveryData& y) {
                          return x.sameLivery(y) && x.folderNumber == y.folderNumber;
                      });
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Wall and CPU time (all threads) of one run of the work.
struct Timing {
    double wall = 1e9;
    double cpu = 0;
};

template <typename Work>
double seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the fastest of the runs (the one least disturbed by other load on the machine).
template <typename Work>
void keepFastest(Timing& best, Work work) {
    clearScan();
    const double cpuBefore = processCpuSeconds();
    const double wall = seconds(work);
    if (wall < best.wall) best = {wall, processCpuSeconds() - cpuBefore};
}

void BM_BareRead(benchmark::State& state) {
    tree();
    for (auto _ : state) benchmark::DoNotOptimize(bareRead());
}

void BM_ScanWalk(benchmark::State& state) {
    tree();
    const auto workers = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        clearScan();
        state.ResumeTiming();
        walkTree(workers);
        state.counters["liveries"] = static_cast<double>(catalogue::g_liveries.size());
    }
    catalogue::g_liveries.clear();
}

void BM_FullScan(benchmark::State& state) {
    tree();
    for (auto _ : state) {
        state.PauseTiming();
        clearScan();
        state.ResumeTiming();
        walkTree(allWorkers());
        finishScan();
        state.counters["liveries"] = static_cast<double>(catalogue::g_liveries.size());
    }
    catalogue::g_liveries.clear();
}

// All phases measured the same way in one run, with their ratios, and the identity check.
void BM_Ratios(benchmark::State& state) {
    tree();
    const ScanResult one = sortedResult(1);
    const ScanResult all = sortedResult(allWorkers());
    if (!sameResult(one, all)) {
        state.SkipWithError("the scan's result depends on the number of workers");
        return;
    }
    Timing walkOnly, floor, full, serial, parallel;
    for (auto _ : state) {
        keepFastest(walkOnly, [] { benchmark::DoNotOptimize(bareWalk()); });
        keepFastest(floor, [] { benchmark::DoNotOptimize(bareRead()); });
        keepFastest(full, [] {
            walkTree(allWorkers());
            finishScan();
        });
        keepFastest(serial, [] { walkTree(1); });
        keepFastest(parallel, [] { walkTree(allWorkers()); });
    }
    catalogue::g_liveries.clear();
    state.counters["liveries"] = static_cast<double>(one.liveries.size());
    state.counters["full_over_bare_read"] = full.wall / floor.wall;
    state.counters["one_over_all_workers"] = serial.wall / parallel.wall;
    double load[1] = {0};
    getloadavg(load, 1);
    std::cout << fmt::format(
        "livery scan of {} files, {} records, {} workers, load average {:.1f} (wall s / cpu s):\n"
        "  bare walk {:.3f}/{:.3f}, bare read {:.3f}/{:.3f}, full scan {:.3f}/{:.3f} ({:.2f} x read)\n"
        "  walk with 1 worker {:.3f}/{:.3f}, all workers {:.3f}/{:.3f} ({:.2f} x faster); results identical\n",
        kFiles, one.liveries.size(), allWorkers(), load[0], walkOnly.wall, walkOnly.cpu, floor.wall, floor.cpu, full.wall,
        full.cpu, full.wall / floor.wall, serial.wall, serial.cpu, parallel.wall, parallel.cpu,
        serial.wall / parallel.wall);
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanWalk)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratios)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
