/*
 * Checks which parking file is picked for an airport ident, where its learned counterpart belongs
 * and what the readers find in the chosen file. The lookups get only an ident and search paths
 * relative to the working folder, so each test sets up a WorkingFolder and fills it before the
 * first call. Third-party files come before simaddon ones and stock comes last; within the first
 * two, a link whose target exists beats the generated file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/parking_file_reader.h"
#include "airports/parking_folders.h"
#include "airports/parking_lookup.h"
#include "support/log_capture.h"
#include "support/working_folder.h"

namespace {

namespace fs = std::filesystem;

// Two top-level elements without a common root, with D7 as the only stand.
const char* const kStockFile = "<parameters><parameter name=\"publisher\" value=\"stock\"/>"
                               "<parameter name=\"Qf_real\" value=\"-1\"/><parameter name=\"Qf_soft\" value=\"0\"/>"
                               "</parameters><parkpositions><parkpos id=\"D7\"/></parkpositions>";

struct LookupCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, content
    std::string expected;                                    // "" for none
    // Kept apart from the path because the two can disagree: a link whose target is missing counts
    // as existing while no path is found.
    bool exists;
};

TEST(ParkingLookup, PrecedenceOfTheCandidateFiles) {
    const std::string thirdXml = "airports/my_thirdparty/EHAM.xml";
    const std::string thirdLink = "airports/my_thirdparty/EHAM.txt";
    const std::string simXml = "airports/my_simaddon/EHAM.xml";
    const std::string simLink = "airports/my_simaddon/EHAM.txt";
    const std::string stock = "airports/archive/stock/EHAM.xml";
    const std::string target = "airports/archive/thirdparty/Pub/EHAM.xml";
    const std::string simTarget = "airports/archive/simaddon/EHAM.xml";
    // Only the first line of a link file counts, with or without a line end: "\r\nignored" after
    // the target must not become part of the path. A link that is empty or leads nowhere passes
    // the search on to the next candidate.
    const LookupCase cases[] = {
        {"nothing", {}, "", false},
        {"stock only", {{stock, "x"}}, stock, true},
        {"link with target beats the generated file", {{thirdLink, target + "\r\nignored\n"}, {target, "x"}, {thirdXml, "x"}}, target, true},
        {"link without target gives way to the generated file", {{thirdLink, target + "\n"}, {thirdXml, "x"}}, thirdXml, true},
        {"link without target alone: exists, but none found", {{thirdLink, target + "\n"}}, "", true},
        {"empty link file", {{simLink, ""}, {stock, "x"}}, stock, true},
        {"thirdparty before simaddon", {{thirdXml, "x"}, {simXml, "x"}, {stock, "x"}}, thirdXml, true},
        {"simaddon link before simaddon file", {{simLink, simTarget}, {simTarget, "x"}, {simXml, "x"}}, simTarget, true},
        {"simaddon file before stock", {{simXml, "x"}, {stock, "x"}}, simXml, true},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that files of an earlier row cannot win the lookup.
        testsupport::WorkingFolder folder;
        for (const auto& [path, content] : c.files) testsupport::writeFile(folder / path, content);
        EXPECT_EQ(airports::gf_findApfPath("EHAM"), fs::path(c.expected));
        EXPECT_EQ(airports::gf_apfExists("EHAM"), c.exists);
        // The other ident never has a file, which shows that the lookup goes by ident and not by
        // the mere presence of files.
        EXPECT_FALSE(airports::gf_apfExists("EGLL"));
    }
}

// Archive paths keep their subfolders below learned. A my_thirdparty path does not name the
// publisher, so that has to be read from the file itself; this is why only those three files are
// written.
TEST(ParkingLookup, LearnedTwinOfEachKindOfFile) {
    testsupport::WorkingFolder folder;
    testsupport::writeFile(folder / "airports/my_thirdparty/EHLE.xml",
                           "<parameters><parameter name=\"publisher\" value=\"Orbx\"/></parameters>");
    testsupport::writeFile(folder / "airports/my_thirdparty/EHXX.xml", "<parameters/>");
    testsupport::writeFile(folder / "airports/my_thirdparty/EHEV.xml",
                           "<parameters><parameter name=\"publisher\" value=\"../../evil\"/></parameters>");
    // Without a publisher, as in EHXX, the file goes straight into learned/thirdparty. Slashes in
    // a publisher turn into underscores, so "../../evil" becomes the single folder ".._.._evil". A
    // path outside the known folders comes back unchanged.
    const std::pair<fs::path, fs::path> cases[] = {
        {"airports/archive/stock/EHAM.xml", "airports/learned/stock/EHAM.xml"},
        {"airports/archive/thirdparty/Orbx/EHLE.xml", "airports/learned/thirdparty/Orbx/EHLE.xml"},
        {"airports/my_simaddon/EHRD.xml", "airports/learned/simaddon/EHRD.xml"},
        {"airports/my_thirdparty/EHLE.xml", "airports/learned/thirdparty/Orbx/EHLE.xml"},
        {"airports/my_thirdparty/EHXX.xml", "airports/learned/thirdparty/EHXX.xml"},
        // A publisher text cannot lead the learned file out of its folder.
        {"airports/my_thirdparty/EHEV.xml", "airports/learned/thirdparty/.._.._evil/EHEV.xml"},
        {"elsewhere/EHAM.xml", "elsewhere/EHAM.xml"},
    };
    for (const auto& [parking, learned] : cases) {
        EXPECT_EQ(airports::lf_learnedApfPath(parking).lexically_normal(), learned.lexically_normal()) << parking;
    }
}

TEST(ParkingLookup, GateCheckAndQualityFactorsOfTheAirportsFile) {
    testsupport::WorkingFolder folder;
    testsupport::writeFile(folder / "airports/archive/stock/EHAM.xml", kStockFile);
    testsupport::writeFile(folder / "airports/archive/stock/EGLL.xml", "<parameters/>");
    // Cut off inside a tag, so it cannot be parsed; the gate check has to answer false for it, as
    // it does for KJFK, which has no file.
    testsupport::writeFile(folder / "airports/my_simaddon/EHRD.xml", "<parkpositions");
    EXPECT_TRUE(airports::gf_readApfForGateCheck("EHAM", "D7"));
    EXPECT_FALSE(airports::gf_readApfForGateCheck("EHAM", "D8"));
    EXPECT_FALSE(airports::gf_readApfForGateCheck("EGLL", "D7"));
    EXPECT_FALSE(airports::gf_readApfForGateCheck("EHRD", "D7"));
    EXPECT_FALSE(airports::gf_readApfForGateCheck("KJFK", "D7"));
    EXPECT_TRUE(airports::gf_readApfQualityFactors("EHAM"));
    // The file is readable but has no quality factors, which counts as a failure just like a
    // missing file.
    EXPECT_FALSE(airports::gf_readApfQualityFactors("EGLL"));
    EXPECT_FALSE(airports::gf_readApfQualityFactors("KJFK"));
}

}  // namespace
