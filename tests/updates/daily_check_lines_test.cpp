// What the daily checks write into Log.txt while the download server cannot be reached (it has
// no address yet): each such line is one the pilot's guide explains, so that a pilot who reads
// the log at a day's first start knows it for no fault.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "update_fixture.h"
#include "updates/update_checks.h"

namespace {

namespace fs = std::filesystem;
using updatetest::UpdateTest;

std::vector<std::string> lf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A line of the guide, where "..." stands for any text, matches the whole log line.
bool lf_matches(const std::string& pattern, const std::string& line) {
    std::size_t at = 0;
    std::size_t from = 0;
    bool first = true;
    for (;;) {
        const std::size_t dots = pattern.find("...", from);
        const std::string piece = pattern.substr(from, dots == std::string::npos ? std::string::npos : dots - from);
        if (dots == std::string::npos) {
            // The last piece ends the line.
            if (first) return line == piece;
            return line.size() >= at + piece.size() && line.compare(line.size() - piece.size(), piece.size(), piece) == 0;
        }
        const std::size_t found = line.find(piece, at);
        if (found == std::string::npos || (first && found != 0)) return false;
        at = found + piece.size();
        from = dots + 3;
        first = false;
    }
}

// The guide's quoted log lines that begin with the log's warning mark.
std::vector<std::string> lf_guideWarningLines() {
    const fs::path guide = fs::path(VURN_FIXTURES) / ".." / ".." / "demo" / "work" / "docs" / "README.txt";
    std::vector<std::string> quoted;
    for (std::string line : lf_lines(testsupport::readText(guide))) {
        const std::size_t mark = line.find("===> ");
        if (mark != std::string::npos && line.find_first_not_of(' ') == mark) quoted.push_back(line.substr(mark));
    }
    return quoted;
}

TEST(DailyCheckLines, GuidePatternsMatchAsTheyRead) {
    EXPECT_TRUE(lf_matches("===> No ... version info found at the Vurn server?",
                           "===> No dbase version info found at the Vurn server?"));
    EXPECT_TRUE(lf_matches("===> downloading \"...version.json\" failed",
                           "===> downloading \"http://127.0.0.1:9/downloads/dbase/version.json\" failed"));
    EXPECT_FALSE(lf_matches("===> downloading \"...version.json\" failed",
                            "===> downloading \"http://127.0.0.1:9/downloads/dbase/dbase.xml\" failed"));
    EXPECT_FALSE(lf_matches("===> Program Version file not found?", "===> Program Version file not found? no"));
}

class DailyChecksWithoutServer : public UpdateTest {};

TEST_F(DailyChecksWithoutServer, EveryLineTheyLogIsExplainedByThePilotsGuide) {
    baseUrl = closedPortUrl() + "/";
    updates::gf_updateDbase();
    updates::gf_offerProgramUpdate(work.path());
    updates::gf_updateAigRegcodes();
    EXPECT_FALSE(updates::gf_updateArchive());
    const std::vector<std::string> guide = lf_guideWarningLines();
    int warnings = 0;
    for (const std::string& line : lf_lines(log())) {
        if (line.rfind("===> ", 0) != 0) continue;
        ++warnings;
        bool explained = false;
        for (const std::string& pattern : guide) explained = explained || lf_matches(pattern, line);
        EXPECT_TRUE(explained) << "the pilot's guide does not explain \"" << line << "\"";
    }
    EXPECT_EQ(warnings, 8) << log();  // a failed download and a missing version for each of the four
}

}  // namespace
