#pragma once
// A catalogue built from a handful of liveries in a temporary working folder, for the tests of
// the indexes, the registration-code tables and the matching.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_matching.h"
#include "catalogue/model_fixes.h"
#include "catalogue/regcode_tables.h"
#include "core/thread_random.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"

namespace cattest {

struct Livery {
    std::string airline;
    std::string model;
    std::string title;
    std::string atcId;
    bool cargo = false;
};

// Runs the test in a fresh working folder (the catalogue's files are relative to it).
class WorkingFolder {
public:
    WorkingFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_;
    std::filesystem::path previous_;
};

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue::gf_clearDbase();
        catalogue::gf_clearFixes();
        // Types of every category, as the aircraft database gives them.
        catalogue::g_largeTypes = {"A319", "A320", "A321", "B738", "B38M"};
        catalogue::g_heavyTypes = {"B744", "B77W", "B789"};
        catalogue::g_buzjetTypes = {"C56X", "GLF5"};
        catalogue::g_rotorcraftTypes = {"EC35", "B06"};
        catalogue::g_highPerfTypes = {"F16"};
        for (const auto* set : {&catalogue::g_largeTypes, &catalogue::g_heavyTypes, &catalogue::g_buzjetTypes,
                                &catalogue::g_rotorcraftTypes, &catalogue::g_highPerfTypes})
            catalogue::g_validModels.insert(set->begin(), set->end());
        catalogue::g_validModels.insert({"C172", "PA28", "BE20"});
        catalogue::g_similarGroups = {{"A319", "A320", "A321"}, {"B38M", "B738"}, {"B77W", "B789"}, {"C172", "PA28"}};
        core::gf_threadRandomEngine().seed(1234);
    }
    void TearDown() override {
        catalogue::g_liveries.clear();
        catalogue::gf_processScannedLiveries();  // empty tables for the next test
        catalogue::gf_clearDbase();
        catalogue::gf_clearFixes();
    }

    // Installs the liveries (in the scan's sorted order) and builds every table.
    void install(const std::vector<Livery>& liveries) {
        catalogue::g_liveries.clear();
        for (const Livery& l : liveries) catalogue::g_liveries.emplace_back(l.airline, l.model, l.title, l.atcId, 1, l.cargo);
        catalogue::g_liveries.sort();
        catalogue::gf_processScannedLiveries();
    }

    testsupport::ParameterSandbox parameters;
    WorkingFolder work;
};

}  // namespace cattest
