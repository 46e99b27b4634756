// The demo's traffic and its aircraft database belong together: a live record whose type the
// database does not know is dropped without a word, so an aircraft of such a type would never
// appear in the demo and never be listed as unmatched either.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The types the feed filters out before they reach the database: gliders and ground vehicles.
const std::set<std::string> kFilteredByTheFeed = {"GLID", "GRND"};

TEST(DemoTraffic, EveryTypeItFliesIsKnownToTheDemoDatabase) {
    const fs::path root = fs::path(VURN_FIXTURES) / ".." / "..";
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

}  // namespace
