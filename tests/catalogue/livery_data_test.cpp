/*
 * Checks the livery record and the global tables around it: sort order, move behaviour, the
 * once-only use of titles, the choice between folders, and the report lines. lf_makeLiveryRecord
 * is the central step, as it consults the shared title set and returns an empty record for a
 * repeat. The liveries and the other tables are cleared by separate steps, so the fixture does
 * both before and after each test.
 */
#include "catalogue/livery_data.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace catalogue {
namespace {

class LiveryListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_liveries.clear();
        // Leaves g_liveries alone, which is why that list is cleared on its own above.
        lf_clearLiveryTables();
    }
    void TearDown() override { SetUp(); }
};

// Makes a passenger livery; folder 1 is the default, so rows name a folder only where priority
// matters.
LiveryData livery(std::string airline, std::string model, std::string title, std::string atcId = "",
                  int folder = 1) {
    return LiveryData(std::move(airline), std::move(model), std::move(title), std::move(atcId), folder, false);
}

// The fields compare in the order airline, model, registration, title. N101AA sorts before N102AA
// although its title "z" is later than "a"; the title decides when the registrations are equal, as
// two empty ones are.
TEST(LiveryDataOrder, SortsByAirlineModelRegistrationTitle) {
    struct Case {
        const char* name;
        LiveryData a, b;
        bool aBeforeB;
    };
    const Case cases[] = {
        {"airline first", livery("AAL", "B738", "z"), livery("BAW", "A320", "a"), true},
        {"model second", livery("AAL", "A321", "z"), livery("AAL", "B738", "a"), true},
        {"registration before title", livery("AAL", "A321", "z", "N101AA"), livery("AAL", "A321", "a", "N102AA"), true},
        {"registration before title, reversed", livery("AAL", "A321", "a", "N102AA"),
         livery("AAL", "A321", "z", "N101AA"), false},
        {"empty registrations by title", livery("AAL", "A321", "b"), livery("AAL", "A321", "a"), false},
        {"empty registrations by title, reversed", livery("AAL", "A321", "a"), livery("AAL", "A321", "b"), true},
        {"equal records", livery("AAL", "A321", "a"), livery("AAL", "A321", "a"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.aBeforeB) << c.name;
        // A strict weak order: never both ways.
        EXPECT_FALSE(c.a < c.b && c.b < c.a) << c.name;
    }
}

// The language leaves a moved-from string valid but with unspecified content, and short texts may
// well remain. The record promises more, namely empty source texts after both move construction
// and move assignment.
TEST(LiveryDataMove, MoveLeavesSourceTextsEmpty) {
    LiveryData source("DLH", "A320", "title", "D-AIZA", 3, true);
    LiveryData target(std::move(source));
    EXPECT_EQ(target.title, "title");
    EXPECT_EQ(target.folderNumber, 3);
    EXPECT_TRUE(target.cargo);
    EXPECT_TRUE(source.airline.empty() && source.model.empty() && source.title.empty() && source.atcId.empty());
    LiveryData assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.atcId, "D-AIZA");
    EXPECT_TRUE(target.title.empty());
}

TEST_F(LiveryListTest, TitleIsTakenOncePerScan) {
    LiveryData first = lf_makeLiveryRecord(1, "CLH", "A320", false, "Lufthansa Group", "", true);
    EXPECT_EQ(first.airline, "CLH");
    // Further codes of the same section share the title without the check.
    LiveryData second = lf_makeLiveryRecord(1, "DLH", "A320", false, "Lufthansa Group", "", false);
    EXPECT_EQ(second.airline, "DLH");
    // Another section with the title gets an empty record.
    LiveryData repeated = lf_makeLiveryRecord(2, "EWG", "A320", true, "Lufthansa Group", "D-ABCD", true);
    // An empty airline is how callers recognise a refused title. The other fields have their
    // defaults too, so neither the cargo flag nor folder 2 from the call leaks into the result.
    EXPECT_TRUE(repeated.airline.empty());
    EXPECT_TRUE(repeated.title.empty());
    EXPECT_FALSE(repeated.cargo);
    EXPECT_EQ(repeated.folderNumber, 0);
    // The next scan starts with an empty set.
    lf_clearLiveryTables();
    EXPECT_EQ(lf_makeLiveryRecord(1, "DLH", "A320", false, "Lufthansa Group", "", true).airline, "DLH");
}

// All 8 threads offer the same 500 titles, 4000 calls in total. Exactly 500 may succeed, whichever
// thread wins each title; a check separate from the insertion could let two threads take the same
// one.
TEST_F(LiveryListTest, TitleCheckIsSafeFromManyThreads) {
    constexpr int kThreads = 8, kTitles = 500;
    // One counter per thread, so counting needs no lock.
    std::vector<int> made(kThreads, 0);
    {
        // The jthreads join when this block ends, so the counters are final before they are added
        // up below.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &made] {
                for (int i = 0; i < kTitles; ++i)
                    if (!lf_makeLiveryRecord(t, "DLH", "A320", false, "title " + std::to_string(i), "", true)
                             .airline.empty())
                        ++made[t];
            });
    }
    int total = 0;
    for (int n : made) total += n;
    EXPECT_EQ(total, kTitles);
    EXPECT_EQ(g_liveryTitles.size(), static_cast<std::size_t>(kTitles));
}

// For each pair of airline and model, the lowest folder number wins. DLH A320 exists in folder 1,
// so its three entries from folder 2 go, including the one that stands before the folder 1 entry.
// DLH A321 stays because no better folder has it. The remaining liveries keep their order.
TEST_F(LiveryListTest, PriorityDropsPairsFoundInABetterFolder) {
    g_liveries.push_back(livery("DLH", "A320", "folder 2 a", "", 2));
    g_liveries.push_back(livery("DLH", "A320", "folder 1", "", 1));
    g_liveries.push_back(livery("DLH", "A320", "folder 2 b", "", 2));
    g_liveries.push_back(livery("DLH", "A321", "folder 2 A321", "", 2));
    g_liveries.push_back(livery("DLH", "A320", "folder 2 c", "", 2));
    // Folders 10 and later share number 10 and are never dropped against each other.
    g_liveries.push_back(livery("BAW", "B77W", "folder 10 a", "", 10));
    g_liveries.push_back(livery("BAW", "B77W", "folder 11", "", 10));

    // Returns how many were dropped; each of them is also listed in g_skippedOnPriority.
    EXPECT_EQ(lf_skipLiveriesOnPriority(), 3u);
    std::vector<std::string> titles;
    for (const LiveryData& l : g_liveries) titles.push_back(l.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"folder 1", "folder 2 A321", "folder 10 a", "folder 11"}));
    EXPECT_EQ(g_skippedOnPriority, (std::list<std::string>{"DLH A320 \"folder 2 a\"", "DLH A320 \"folder 2 b\"",
                                                           "DLH A320 \"folder 2 c\""}));
}

// Codes are padded to a fixed width so that the paths line up, and a blank model code still fills
// its column.
TEST_F(LiveryListTest, MessageLinesArePadded) {
    lf_addInvalidAirline("ABCD", "/p/aircraft.cfg", "[FLTSIM.2]");
    lf_addInvalidModel("XYZ", "/p/aircraft.cfg");
    lf_addInvalidModel("  ", "/q/aircraft.cfg");
    EXPECT_EQ(g_invalidAirlineCodes.front(), "ABCD         in /p/aircraft.cfg [FLTSIM.2]");
    EXPECT_EQ(g_invalidModelCodes.front(), "XYZ              in /p/aircraft.cfg");
    EXPECT_EQ(g_invalidModelCodes.back(), "                 in /q/aircraft.cfg");
}

// Puts an entry into each table first, so that finding them empty afterwards proves something. The
// one livery must survive the clearing.
TEST_F(LiveryListTest, ClearEmptiesEveryTableButTheLiveries) {
    g_liveries.push_back(livery("DLH", "A320", "t"));
    lf_makeLiveryRecord(1, "DLH", "A320", false, "t", "", true);
    lf_addFixMessage("f");
    lf_addSectionError("s");
    lf_addIncompleteSection("i");
    lf_addEmptyCfgFile("e");
    lf_addInvalidAirline("A", "p", "h");
    lf_addInvalidModel("M", "p");
    g_skippedOnPriority.push_back("x");
    g_dbaseConversions.push_back("x");
    g_dontUseTitles.push_back("x");
    lf_clearLiveryTables();
    EXPECT_EQ(g_liveries.size(), 1u);
    EXPECT_TRUE(g_liveryTitles.empty() && g_fixMessages.empty() && g_invalidCfgFiles.empty() &&
                g_incompleteSections.empty() && g_emptyCfgFiles.empty() && g_invalidAirlineCodes.empty() &&
                g_invalidModelCodes.empty() && g_skippedOnPriority.empty() && g_dbaseConversions.empty() &&
                g_dontUseTitles.empty());
}

// A trailing comma closes the last piece and does not open another, so "," gives one empty field
// and "DLH, CLH,, EWG," gives four. Empty pieces between commas are kept, while an empty text
// gives no field.
TEST(SplitFields, PiecesBetweenCommasTrimmed) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", {}},
        {"DLH", {"DLH"}},
        {"DLH, CLH,, EWG,", {"DLH", "CLH", "", "EWG"}},
        {" \tBAW\r ,DLH ", {"BAW", "DLH"}},
        {",", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(lf_splitFields(c.text), c.fields) << '"' << c.text << '"';
}

}  // namespace
}  // namespace catalogue
