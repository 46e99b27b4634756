// The add-on airport scan on a generated package tree: 240 Community packages with a
// manifest and one airport scenery file each (20 to 400 parkings, helipads, repeated names),
// non-airport scenery files for the walker's header test, skipped packages, and 48
// "microsoft-airport" packages under Official, half of them with an archived parking file
// (linked; some with more stands, so linked and generated). A publisher table of 100 patterns.
// Run at 1, 2, 4 and all workers; the generated files and the scan report must be the same
// as the serial run's, or the run stops with an error. The tree is built once, untimed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "airports/addon_airport_scan.h"
#include "airports/parking_file.h"
#include "airports/parking_folders.h"
#include "catalogue/dbase.h"
#include "catalogue/detail/publisher_patterns.h"
#include "core/paths.h"
#include "core/worker_slots.h"
#include "support/bgl_writer.h"
#include "support/temp_folder.h"
#include "support/working_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BglAirport;
using testsupport::BglParking;

constexpr int kCommunityPackages = 240, kOfficialPackages = 48;

// Writes n in base 26 with the lowest digit first, after a fixed K: 1 gives KBAA and 1000 gives
// KMMB. Codes stay distinct up to 17,575, so the ranges used here (0 to 239, 999, and 1000 to
// 1047) cannot collide.
std::string ident(int n) {
    std::string text = "K";
    for (int i = 0; i < 3; ++i, n /= 26) text += static_cast<char>('A' + n % 26);
    return text;
}

// Everything is derived from n and the parking count, with no random source, so each build of the
// tree holds the same airports. The helipads run from none to three, as n % 4.
BglAirport airport(int n, int parkings) {
    BglAirport a{.ident = ident(n), .elevation_mm = (n % 50) * 1000};
    for (int h = 0; h < n % 4; ++h) a.helipads.push_back({.lat = 40.0 + n * 0.01, .lon = -100.0 + h * 0.001});
    for (int p = 0; p < parkings; ++p) {
        // Every 25th parking repeats the name of the one before it, 3 to 7 times.
        const auto number = static_cast<std::uint32_t>(p % 25 == 0 && p > 0 ? p - 1 : p + 1);
        // The fields cycle with different periods (12 name codes, 15 types, 40 radii), so
        // neighbouring parkings differ in several ways at once. Every third one carries two
        // airline codes.
        a.parkings.push_back({.nameCode = static_cast<std::uint32_t>(p % 12),
                              .type = static_cast<std::uint32_t>(1 + p % 15),
                              .number = number,
                              .radius_m = 10.0f + static_cast<float>(p % 40),
                              .heading_deg = static_cast<float>(p * 7 % 360),
                              .lat = 40.0 + n * 0.01 + p * 0.00005,
                              .lon = -100.0 + p * 0.00005,
                              .airlines = p % 3 == 0 ? std::vector<std::string>{"KLM", "DAL"} : std::vector<std::string>{}});
    }
    return a;
}

// Writes a BGL file whose only section has type 5 and no airports, padded to the wanted size. The
// size must be at least that of the generated header, as resize would otherwise cut it off.
void writeFiller(const fs::path& file, std::size_t bytes) {
    testsupport::Bytes data = testsupport::gf_bglBytes({.sections = {{.type = 5}}});
    data.resize(bytes, 0x5A);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Builds the package tree and the global publisher table in its constructor. The member order
// matters: community and official are initialised from work, so work has to be declared first.
struct Tree {
    testsupport::WorkingFolder work;  // the scan's airports/ and output/ folders
    fs::path community = work / "Packages" / "Community";
    fs::path official = work / "Packages" / "Official";

    Tree() {
        std::vector<std::vector<std::string>> patterns;
        // These 97 makers occur in no generated folder name or manifest. The three publishers that
        // do occur stand at the end of the table.
        for (int i = 0; i < 97; ++i) patterns.push_back({fmt::format("maker{}", i), fmt::format("maker{}-", i)});
        patterns.push_back({"pathpub", "pathpub-"});
        patterns.push_back({"manupub", "Manu Works"});
        patterns.push_back({"creapub", "Crea Works"});
        catalogue::g_publisherPatterns = patterns;
        // Has to follow the assignment above, as it takes no argument and works from the global
        // table.
        catalogue::detail::lf_compilePublisherPatterns();
        // Indexed by n % 4 together with the folder name. Kind 0 has its publisher only in the
        // folder name, kind 1 in the manufacturer, kind 2 in the creator, and kind 3 names none.
        const char* manifests[] = {R"({"manufacturer": "Nobody"})", R"({"manufacturer": "Manu Works Ltd"})",
                                   R"({"manufacturer": "x", "creator": "Crea Works"})", R"({"title": "none"})"};
        for (int n = 0; n < kCommunityPackages; ++n) {
            const std::string name = n % 4 == 0 ? fmt::format("pathpub-{}", n) : fmt::format("pack-{}", n);
            const fs::path package = community / name;
            testsupport::writeFile(package / "manifest.json", manifests[n % 4]);
            // The factor 37 spreads the sizes over 20 to 400 parkings without a steady climb:
            // package 1 gets 57, package 10 gets 390 and package 11 only 46.
            testsupport::gf_writeBgl(package / "scenery" / "airport.bgl", {.sections = {{.airports = {airport(n, 20 + (n * 37) % 381)}}}});
            // Two to four files of 20,000 to 50,000 bytes, so the files without an airport
            // outnumber the airport files.
            for (int f = 0; f < 2 + n % 3; ++f)
                writeFiller(package / "scenery" / fmt::format("objects{}.bgl", f), 20'000 + 10'000 * f);
        }
        // These hold a real airport under a code no other package uses, so reading one of them by
        // mistake would bring in an airport of its own.
        for (const char* skipped : {"aircraft-a320", "fs-base-nav", "aircraft-b738"})
            testsupport::gf_writeBgl(community / skipped / "a.bgl", {.sections = {{.airports = {airport(999, 30)}}}});
        fs::create_directories(airports::g_archiveFolder / "simaddon");
        for (int n = 0; n < kOfficialPackages; ++n) {
            // Starting at 1000 keeps the official codes apart from those of the Community
            // packages.
            const int number = 1000 + n;
            const int parkings = 20 + n * 5;
            testsupport::gf_writeBgl(official / fmt::format("microsoft-airport-{}", n) / "scenery" / "ap.bgl",
                                     {.sections = {{.airports = {airport(number, parkings)}}}});
            // Odd packages get no archived file, which leaves 24 of the 48 with one.
            if (n % 2) continue;
            airports::AirportParkingFile archived{.icao = ident(number), .publisher = "simaddon"};
            // Package 4 has 40 parkings and 90 archived stands; package 2 has 30 parkings and only
            // 15 archived stands.
            const int stands = n % 4 == 0 ? parkings + 50 : parkings / 2;  // some with fewer: linked and generated
            for (int s = 0; s < stands; ++s)
                archived.stands.emplace_back(fmt::format("s{}", s), std::vector<airports::StandOption>{}, 40.0, -100.0,
                                             1.0, 20.0, false, true, false);
            airports::gf_writeApf(archived, airports::g_archiveFolder / "simaddon" / (archived.icao + ".xml"), false);
        }
    }
};

// Built at the first call and kept until the program ends. The benchmark library may enter the
// benchmark function several times, and all those runs share this one tree.
Tree& tree() {
    static Tree t;
    return t;
}

// The generated files with their text (the meta date line left out) and the report.
std::vector<std::string> output() {
    std::vector<std::string> files;
    for (const fs::path& folder : {airports::g_mySimaddonFolder, airports::g_myThirdpartyFolder}) {
        // The order of a directory listing is unspecified, hence the sort below. The path goes in
        // front of each text, so a renamed file counts as a difference too.
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The date would differ between runs. The cut ends before the line break, or at the
            // end of the text when none follows.
            if (const auto date = text.find("name=\"date\""); date != std::string::npos)
                text.erase(date, text.find('\n', date) - date);
            files.push_back(entry.path().string() + "\n" + text);
        }
    }
    std::sort(files.begin(), files.end());
    std::ifstream report(core::g_outputInfoFolder / "AirportsScanLog.txt", std::ios::binary);
    // Added after the sort, so the report is always the last element. If it cannot be opened, an
    // empty string takes its place.
    files.emplace_back(std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>());
    return files;
}

// Holds the one-worker result between separate benchmark runs. Empty means no serial run has
// happened yet, since output() always returns at least the report.
std::vector<std::string>& serialOutput() {
    static std::vector<std::string> serial;
    return serial;
}

void BM_AddonAirportScan(benchmark::State& state) {
    Tree& t = tree();
    const auto workers = static_cast<std::int32_t>(state.range(0));
    core::gf_setMaxWorkers(workers);
    const std::vector<std::string> roots = {t.official.string(), t.community.string()};
    for (auto _ : state) {
        const airports::AirportScanResult result = airports::gf_generateAirportFiles(false, roots);
        if (!result.found || !result.complete) state.SkipWithError("the scan found nothing or did not complete");
    }
    // Read after the loop, so the comparison is not timed. It sees the files as the last iteration
    // left them.
    std::vector<std::string> found = output();
    if (workers == 1) {
        // A filter on the command line can leave out the serial run; the comparison is then
        // skipped instead of failing.
        serialOutput() = std::move(found);
    } else if (!serialOutput().empty() && found != serialOutput()) {
        state.SkipWithError("the output differs from the serial run's");
    }
    state.counters["airports"] = static_cast<double>(kCommunityPackages + kOfficialPackages);
    // kIsRate divides by the elapsed time of all iterations, so the count is multiplied by them:
    // 10 iterations in 2 seconds give 288 * 10 / 2 = 1440.
    state.counters["airports/s"] = benchmark::Counter(static_cast<double>(kCommunityPackages + kOfficialPackages) *
                                                          static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

// One worker must come first, because the later runs are compared with its output.
void workerCounts(benchmark::internal::Benchmark* b) {
    // hardware_concurrency may return 0 when the number is unknown, which becomes one worker here.
    // On a machine with 1, 2 or 4 threads the last count repeats an earlier one.
    const auto all = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::int64_t workers : {std::int64_t{1}, std::int64_t{2}, std::int64_t{4}, all}) b->Arg(workers);
}

// Real time is needed because CPU time would by default cover only the calling thread and miss the
// work of the others.
BENCHMARK(BM_AddonAirportScan)->Apply(workerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
