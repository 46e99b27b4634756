// The demo's traffic, its aircraft database and its sample liveries belong together: a live
// record whose type the database does not know is dropped without a word, so an aircraft of
// such a type would never appear in the demo and never be listed as unmatched either; and an
// aircraft without an installed livery at the default matching depth is never created.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_matching.h"
#include "catalogue/livery_scan.h"
#include "catalogue/model_fixes.h"
#include "catalogue/regcode_tables.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"
#include "core/traffic_record.h"
#include "core/worker_slots.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"
#include "support/working_folder.h"

namespace {

namespace fs = std::filesystem;

// The types the feed filters out before they reach the database: gliders and ground vehicles.
const std::set<std::string> kFilteredByTheFeed = {"GLID", "GRND"};

const fs::path kRoot = fs::path(VURN_FIXTURES) / ".." / "..";

std::vector<fs::path> scenarioFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kRoot / "tools" / "rt-standin" / "scenarios"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    return files;
}

TEST(DemoTraffic, EveryTypeItFliesIsKnownToTheDemoDatabase) {
    const fs::path& root = kRoot;
    catalogue::gf_clearDbase();
    catalogue::gf_readDbaseFile(root / "demo" / "work" / "input" / "dbase.xml");
    const std::regex typeField("\"type\"\\s*:\\s*\"([^\"]*)\"");
    int scenarios = 0;
    for (const auto& entry : fs::directory_iterator(root / "tools" / "rt-standin" / "scenarios")) {
        if (entry.path().extension() != ".json") continue;
        ++scenarios;
        const std::string text = testsupport::readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), typeField), end; it != end; ++it) {
            const std::string type = (*it)[1];
            if (kFilteredByTheFeed.contains(type)) continue;
            EXPECT_TRUE(catalogue::gf_isValidModel(type)) << type << " in " << entry.path().filename();
        }
    }
    EXPECT_GE(scenarios, 1);
    catalogue::gf_clearDbase();
}

// The demo's own start: its database and fixes, then the automatic scan of its sample
// Community folder, which builds the tables the matching reads.
class DemoLiveries : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path input = kRoot / "demo" / "work" / "input";
        catalogue::g_liveries.clear();
        catalogue::lf_clearLiveryTables();
        catalogue::gf_clearDbase();
        catalogue::gf_clearFixes();
        catalogue::gf_readDbaseFile(input / "dbase.xml");
        catalogue::gf_readFixesFile(input / "fixes.xml");
        core::gf_setMaxWorkers(4);
        core::gf_threadRandomEngine().seed(20251212);
        core::MSFS_2020.setValue(true);
        core::MSFS_INSTALL_PATH.setValue((kRoot / "demo" / "local" / "MSFSPackages" / "Packages").string());
        core::LIG_AUTOMATIC.setValue(true);
        catalogue::lf_scanLiveriesDriver(true);
    }
    void TearDown() override {
        catalogue::g_liveries.clear();
        catalogue::gf_processScannedLiveries();  // empty tables for the next test
        catalogue::lf_clearLiveryTables();
        catalogue::gf_clearDbase();
        catalogue::gf_clearFixes();
    }
    testsupport::ParameterSandbox parameters;
    testsupport::WorkingFolder work;
    testsupport::LogCapture log;
};

// Every aircraft of every scenario (but those the feed filters out) gets an installed livery
// at the default matching depth, whatever time window of the repeating traffic a demo shows.
TEST_F(DemoLiveries, EveryAircraftOfTheScenariosGetsALiveryAtTheDefaultDepth) {
    ASSERT_EQ(core::MATCHING_DEPTH.value(), core::MATCHING_DEPTH.defaultValue);
    int checked = 0;
    for (const fs::path& file : scenarioFiles()) {
        const auto scenario = nlohmann::json::parse(testsupport::readFile(file));
        for (const auto& entry : scenario.at("aircraft")) {
            core::InjectedAircraft aircraft;
            aircraft.callsign = entry.at("callsign").get<std::string>();
            aircraft.model = entry.at("type").get<std::string>();
            aircraft.registration = entry.value("reg", "");
            if (kFilteredByTheFeed.contains(aircraft.model)) continue;
            ASSERT_TRUE(core::isIcaoFlightCallsign(aircraft)) << aircraft.callsign;
            // As a new live aircraft: the database's record of its registration has the last word.
            if (const auto record = catalogue::gf_lookupRegistration(aircraft.registration)) {
                aircraft.airline = record->operatorCode.empty() ? record->airline : record->operatorCode;
                if (!record->model.empty()) aircraft.model = record->model;
                aircraft.cargo = record->cargo ? 1 : 0;
            }
            aircraft.category = catalogue::gf_typeCategory(aircraft.model);
            catalogue::gf_matchLivery(aircraft);
            EXPECT_FALSE(aircraft.liveryTitle.empty())
                << aircraft.airline << " " << aircraft.model << " " << aircraft.registration << " in "
                << file.filename();
            ++checked;
        }
    }
    EXPECT_GE(checked, 70);
}

}  // namespace
