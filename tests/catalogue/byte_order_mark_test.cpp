// The catalogue's files a user may edit, saved by an editor that begins them with a UTF-8 mark:
// each reader gives what it gives for the same file without the mark.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "catalogue/livery_data.h"
#include "catalogue/model_fixes.h"
#include "catalogue/regcode_tables.h"
#include "catalogue_scenario.h"
#include "support/temp_folder.h"

namespace {

using namespace catalogue;

class ByteOrderMark : public cattest::CatalogueTest {};

struct MarkCase {
    const char* name;
    std::filesystem::path file;  // relative to the working folder
    const char* text;
    std::function<std::string()> read;  // runs the reader; what it read, as text
};

// Sorted, so that the comparison does not depend on the order in which a container hands out its
// entries. No entries give an empty text.
std::string lf_sortedMarkText(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return fmt::format("{}", fmt::join(items, "|"));
}

TEST_F(ByteOrderMark, EveryReaderOfEditableCatalogueFilesAcceptsIt) {
    const auto regcodes = [this] {
        // The catalogue is set up anew for each read, with the two titles that fleet.txt gives
        // codes to.
        install({{"KLM", "B738", "FSLTL B738 KLM", ""}, {"DLH", "A320", "FSLTL A320 Lufthansa", ""}});
        std::vector<std::string> entries;
        for (const auto& [regcode, title] : g_regcodeTitles) entries.push_back(regcode + "=" + std::string(title));
        return lf_sortedMarkText(entries);
    };
    const auto dontUseTitles = [] {
        // Emptied before each read, so that titles left from the plain file cannot stand in for
        // one the marked file has lost.
        g_dontUseTitles.clear();
        lf_readDontUseTitlesTxt();
        return lf_sortedMarkText(g_dontUseTitles);
    };
    const auto fixes = [] {
        gf_readFixesFile("fixes.xml");
        std::vector<std::string> entries;
        for (const auto& [wrong, correct] : g_modelFixes) entries.push_back(wrong + "=" + correct);
        return lf_sortedMarkText(entries);
    };
    // The mark ends up directly in front of the first title or the XML declaration, so a reader
    // that keeps it spoils its first entry or the whole document.
    const MarkCase cases[] = {
        {"registration codes", "input/my_regcodes/fleet.txt", "FSLTL B738 KLM;PH-BXB, PH-BXC\r\nFSLTL A320 Lufthansa;D-AIZZ\r\n",
         regcodes},
        {"don't-use titles", "input/my_regcodes/fleet.txt", "FSLTL B738 KLM retro livery\r\nFSLTL A320 Lufthansa;D-AIZZ\r\n",
         dontUseTitles},
        {"fixes.xml", "fixes.xml", "<?xml version=\"1.0\"?>\r\n<fixes><fix wrong=\"B737-800\" correct=\"B738\"/></fixes>\r\n",
         fixes},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(c.file, c.text);
        const std::string plain = c.read();
        testsupport::writeFile(c.file, std::string("\xEF\xBB\xBF") + c.text);
        const std::string marked = c.read();
        // Without this check a reader that finds nothing in either file would pass, as two empty
        // texts are equal.
        EXPECT_NE(plain, "");
        EXPECT_EQ(marked, plain);
        // The first two cases use the same path, so each one clears its file away.
        std::filesystem::remove(c.file);
    }
    // The list is global and would otherwise carry its titles into later tests.
    g_dontUseTitles.clear();
}

}  // namespace
