/*
 * Runs the livery matcher on a small made-up catalogue and checks which title an aircraft ends up
 * with, which step of the ladder gave it and what is logged. The fixture writes the regcodes file,
 * installs seventeen liveries and zeroes the step counters; the tests then build an aircraft, set
 * the matching depth where it matters and call the live or the parked matcher. Counters, refused
 * titles, depth and the random engine are global, so a test that loops over cases has to reset the
 * counters itself. Where several liveries fit, the draw is random, and the tests repeat it and
 * compare the set of titles seen.
 */
#include "catalogue/livery_matching.h"

#include <random>
#include <set>

#include <gtest/gtest.h>

#include "catalogue/livery_index.h"
#include "catalogue_scenario.h"
#include "catalogue_test_support.h"
#include "core/parameter_catalogue.h"

namespace {

using namespace catalogue;
using TitleSet = std::set<std::string>;

class LiveryMatchingTest : public cattest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The entry says RYR, while the aircraft flies as RUK. The ladder cases with RUK and
        // EI-XRA rely on this difference: no RUK livery is installed, so RYR B738 can only come
        // through this row.
        g_dbaseRegistrations["EI-XRA"] = {"RYR", "B738", "RUK", false};
        // Reserves two installed titles for one registration each. A reserved title must not turn
        // up in a draw by airline or type; only its own registration gets it. The file has to
        // exist before install is called, as the restart test shows by emptying it first.
        testsupport::writeFile("input/my_regcodes/mine.txt", "KLM B738 special;PH-BXA\nKLM 777 reserved;PH-BVA\n");
        // The rows are chosen so that each ladder case has a known set of candidates: two free KLM
        // B738 titles to draw from, a KLM B77W whose only livery is reserved, ZZZ rows as
        // generics, and CLX B744 as the single cargo livery.
        install({{"KLM", "B738", "KLM B738 a", ""},
                 {"KLM", "B738", "KLM B738 b", ""},
                 {"KLM", "B738", "KLM B738 special", ""},
                 {"KLM", "B77W", "KLM 777 reserved", ""},
                 {"ZZZ", "B77W", "777 generic", ""},
                 {"KLM", "B789", "KLM FSLTL_B789", ""},
                 {"DLH", "A320", "DLH A320", ""},
                 {"DLH", "A321", "DLH A321", ""},
                 {"DLH", "B744", "DLH B744", ""},
                 {"RYR", "B738", "RYR B738", ""},
                 {"ZZZ", "C172", "Cessna generic", ""},
                 {"ZZZ", "B744", "Boeing 747 generic", ""},
                 {"PVT", "PA28", "Piper private", ""},
                 {"CLX", "B744", "CLX B744 freighter", "", true},
                 {"NJE", "C56X", "NetJets Citation", ""},
                 {"ZZZ", "EC35", "Heli generic", ""},
                 {"ZZZ", "F16", "Fighter generic", ""}});
        for (auto& count : g_matchStepCounts) count.store(0);
    }

    // The callsign is fixed because the parked test looks for TST123 in the log lines. The cargo
    // flag is stored as 1 or 0, not as a bool.
    static core::InjectedAircraft aircraft(const char* airline, const char* model, const char* registration,
                                           AircraftCategory category, bool cargo = false) {
        core::InjectedAircraft a;
        a.airline = airline;
        a.model = model;
        a.registration = registration;
        a.callsign = "TST123";
        a.category = category;
        a.cargo = cargo ? 1 : 0;
        return a;
    }
    // Gives 0 when no counter moved, the step number 1 to 6 when exactly one did, and 99 when
    // several did. Counts of 0, 5, 0, 3, 0, 0 first set 2 and then 99, so a match that leaks into
    // a second step can't pass as either.
    static std::uint32_t countedStep() {
        std::uint32_t found = 0;
        for (std::uint32_t i = 0; i < 6; ++i)
            if (g_matchStepCounts[i].load() > 0) found = found == 0 ? i + 1 : 99;
        return found;
    }
};

// One row of the ladder: the aircraft, the depth allowed, and the full set of titles that may and
// must appear.
struct LadderCase {
    const char* name;
    const char* airline;
    const char* model;
    const char* registration;
    AircraftCategory category;
    bool cargo;
    int depth;
    TitleSet titles;  // any of these; empty: no livery
    // Counted from 1, so its counter is at index step - 1. Rows without titles carry 0, and that
    // index is then never used.
    std::uint32_t step;
};

// Each row is matched 40 times. No row has more than two titles, so an even draw would miss one of
// them with a chance of about 2 in 2^40, and comparing whole sets is reliable.
TEST_F(LiveryMatchingTest, LiveLadder) {
    const LadderCase cases[] = {
        {"registration", "XXX", "A320", "PH-BXA", Large, false, 1, {"KLM B738 special"}, 1},
        {"depth 1 has only registrations", "KLM", "B738", "", Large, false, 1, {}, 0},
        {"airline and type, reserved title avoided", "KLM", "B738", "", Large, false, 2, {"KLM B738 a", "KLM B738 b"}, 2},
        {"database airline of an operated registration", "RUK", "B738", "EI-XRA", Large, false, 2, {"RYR B738"}, 2},
        {"airline and similar type", "DLH", "A319", "", Large, false, 3, {"DLH A320", "DLH A321"}, 3},
        {"similar type needs depth 3", "DLH", "A319", "", Large, false, 2, {}, 0},
        {"private generic", "PVT", "C172", "", Light, false, 2, {"Cessna generic"}, 4},
        {"private own livery", "PVT", "PA28", "", Light, false, 2, {"Piper private"}, 2},
        {"heavy gets no category fall-back", "BAW", "B744", "", Heavy, false, 3, {}, 0},
        {"heavy gets the generic at depth 4", "BAW", "B744", "", Heavy, false, 4, {"Boeing 747 generic"}, 4},
        {"light generic at depth 3", "XYZ", "C172", "", Light, false, 3, {"Cessna generic"}, 4},
        {"light any livery of the type", "XYZ", "PA28", "", Light, false, 3, {"Piper private"}, 5},
        {"light any livery of a similar type", "XYZ", "BE20", "", Light, false, 3, {"Cessna generic", "Piper private"}, 6},
        {"cargo falls back to passenger at step 2", "DLH", "B744", "", Heavy, true, 2, {"DLH B744"}, 2},
        {"cargo by type never falls back", "XYZ", "C56X", "", Buzjets, true, 4, {}, 0},
        {"passenger by type", "XYZ", "C56X", "", Buzjets, false, 3, {"NetJets Citation"}, 5},
        {"live aircraft without airline skips steps 2 and 3", "", "B738", "EI-XRA", Large, false, 4, {}, 0},
        {"all candidates reserved: the ladder goes on", "KLM", "B77W", "", Heavy, false, 4, {"777 generic"}, 4},
        {"similar type of the database airline", "RUK", "B38M", "EI-XRA", Large, false, 3, {"RYR B738"}, 3},
        {"database airline needs depth 3 for a similar type", "RUK", "B38M", "EI-XRA", Large, false, 2, {}, 0},
        {"rotorcraft takes a random type of its category", "XYZ", "B06", "", Rotorcraft, false, 3, {"Heli generic"}, 6},
        {"high performance gets no category fall-back", "XYZ", "F16", "", HighPerf, false, 3, {}, 0},
        {"high performance gets the generic at depth 4", "XYZ", "F16", "", HighPerf, false, 4, {"Fighter generic"}, 4},
        {"depth 2 gives no generic to an airline", "XYZ", "C172", "", Light, false, 2, {}, 0},
    };
    for (const auto& c : cases) {
        core::MATCHING_DEPTH.setValue(c.depth);
        // Without this reset the counts of the former row would remain, and countedStep would
        // return 99 or the total would pass 40.
        for (auto& count : g_matchStepCounts) count.store(0);
        TitleSet seen;
        for (int round = 0; round < 40; ++round) {
            // A new aircraft is needed in each round, because a title already present on entry is
            // kept and counted as step 1.
            auto a = aircraft(c.airline, c.model, c.registration, c.category, c.cargo);
            gf_matchLivery(a);
            seen.insert(std::string(a.liveryTitle));
        }
        if (c.titles.empty()) {
            // The expected set holds one empty string and is not an empty set, since each round
            // inserts its title even when nothing was found.
            EXPECT_EQ(seen, TitleSet{""}) << c.name;
        } else {
            EXPECT_EQ(seen, c.titles) << c.name;  // every candidate shows up, nothing else
            EXPECT_EQ(countedStep(), c.step) << c.name;
            // Each of the 40 rounds must be counted once. For a row with step 2 this reads index
            // 1.
            EXPECT_EQ(g_matchStepCounts[c.step - 1].load(), 40u) << c.name;
        }
        if (c.titles.empty()) {
            EXPECT_EQ(countedStep(), 0u) << c.name;
        }
    }
}

// Pins the exact draw: one number from the thread's engine, modulo the number of candidates. With
// three candidates a drawn 7 would give index 1, DLH A320.
TEST_F(LiveryMatchingTest, PickDrawsFromTheThreadEngine) {
    const std::vector<TitleView> candidates = {gf_liveryTitleView("KLM B738 a"), gf_liveryTitleView("DLH A320"),
                                               gf_liveryTitleView("RYR B738")};
    // Both engines start from the same seed and must advance in step. A second number taken inside
    // a pick would shift the later rounds away from the reference.
    core::gf_threadRandomEngine().seed(77);
    std::mt19937 reference(77);
    for (int round = 0; round < 20; ++round) {
        auto a = aircraft("KLM", "B738", "", Large);
        lf_pickLivery(a, candidates);
        EXPECT_EQ(a.liveryTitle, candidates[reference() % candidates.size()]) << round;
    }
    // One candidate needs no draw; a single reserved one gives nothing.
    const std::mt19937 before = core::gf_threadRandomEngine();
    auto one = aircraft("KLM", "B738", "", Large);
    lf_pickLivery(one, {gf_liveryTitleView("DLH A320")});
    EXPECT_EQ(one.liveryTitle, "DLH A320");
    // The aircraft still carries DLH A320 from the pick before, so this also shows that a reserved
    // candidate empties the title instead of leaving the old one.
    lf_pickLivery(one, {gf_liveryTitleView("KLM 777 reserved")});
    EXPECT_TRUE(one.liveryTitle.empty());
    // Engines compare equal only when their states are the same, which proves that neither pick
    // consumed a number.
    EXPECT_TRUE(core::gf_threadRandomEngine() == before);
}

TEST_F(LiveryMatchingTest, ARestartForgetsTheFormerCatalogue) {
    core::MATCHING_DEPTH.setValue(4);
    auto held = aircraft("KLM", "B738", "PH-BXA", Large);
    gf_matchLivery(held);
    ASSERT_EQ(held.liveryTitle, "KLM B738 special");
    // Marked as refused only to see the mark disappear: the match for RYR at the end needs this
    // title again.
    g_uncreatableTitles.push_back(gf_liveryTitleView("RYR B738"));

    // The other simulator has other liveries of the same airline and type.
    testsupport::writeFile("input/my_regcodes/mine.txt", "");
    install({{"KLM", "B738", "KLM B738 new", ""}, {"RYR", "B738", "RYR B738", ""}});
    EXPECT_EQ(held.liveryTitle, "KLM B738 special");  // a view held across the restart still reads
    EXPECT_TRUE(g_uncreatableTitles.empty());
    EXPECT_TRUE(g_specialTitles.empty());
    // PH-BXA had its reserved livery before the restart. Now one title is left for KLM B738, so a
    // single leftover from the old tables would show up in these rounds.
    for (int round = 0; round < 20; ++round) {
        auto a = aircraft("KLM", "B738", "PH-BXA", Large);
        gf_matchLivery(a);
        EXPECT_EQ(a.liveryTitle, "KLM B738 new");
    }
    auto ryanair = aircraft("RYR", "B738", "", Large);
    gf_matchLivery(ryanair);
    EXPECT_EQ(ryanair.liveryTitle, "RYR B738");
}

TEST_F(LiveryMatchingTest, TitleOnEntryCountsAsStepOneAndFsltlIsFlagged) {
    auto a = aircraft("KLM", "B738", "", Large);
    // The title belongs to another type than the aircraft, which shows that a title on entry is
    // taken as it is and not checked against the model.
    a.liveryTitle = gf_liveryTitleView("KLM FSLTL_B789");
    gf_matchLivery(a);
    EXPECT_EQ(a.liveryTitle, "KLM FSLTL_B789");
    EXPECT_EQ(countedStep(), 1u);
    EXPECT_EQ(a.fsltlLivery, 1);

    auto b = aircraft("KLM", "B738", "", Large);
    // Starts with the flag set, so the match has to write 0 and not merely leave it alone.
    b.fsltlLivery = 1;
    gf_matchLivery(b);
    EXPECT_EQ(b.fsltlLivery, 0);
}

TEST_F(LiveryMatchingTest, UncreatableTitleIsNeverHandedOutAgain) {
    core::MATCHING_DEPTH.setValue(4);
    // Leaves KLM B738 b as the only usable title of the two that can be drawn, so about half of
    // the rounds are expected to end empty.
    g_uncreatableTitles.push_back(gf_liveryTitleView("KLM B738 a"));
    TitleSet seen;
    for (int round = 0; round < 40; ++round) {
        auto a = aircraft("KLM", "B738", "", Large);
        a.fsltlLivery = 1;
        gf_matchLivery(a);
        seen.insert(std::string(a.liveryTitle));
        if (a.liveryTitle.empty()) {
            EXPECT_EQ(a.fsltlLivery, 1);  // untouched for a dropped title
        }
    }
    // When the draw hits the refused title the aircraft stays without livery (no resumed ladder).
    EXPECT_EQ(seen, (TitleSet{"", "KLM B738 b"}));
    // Index 1 is step 2. Dropped draws are not counted there, so the total stays below the number
    // of rounds.
    EXPECT_LT(g_matchStepCounts[1].load(), 40u);
}

// The parked matcher returns whether the aircraft has a livery, takes the cargo choice from its
// last argument and writes log lines, but leaves the step counters alone.
TEST_F(LiveryMatchingTest, ParkedDifferences) {
    core::MATCHING_DEPTH.setValue(4);
    core::LOG.setValue(true);
    cattest::LogCapture log;

    // The stand decides cargo after the registration step.
    auto cargoStand = aircraft("CLX", "B744", "", Heavy, false);
    EXPECT_TRUE(gf_matchLiveryParked(cargoStand, "A12", true));
    EXPECT_EQ(cargoStand.liveryTitle, "CLX B744 freighter");
    EXPECT_EQ(cargoStand.cargo, 1);
    // The reverse case: the aircraft comes in as cargo but the stand is for passengers, so the CLX
    // freighter is out and step 4 supplies the generic.
    auto gate = aircraft("CLX", "B744", "", Heavy, true);
    EXPECT_TRUE(gf_matchLiveryParked(gate, "A14", false));
    EXPECT_EQ(gate.liveryTitle, "Boeing 747 generic");

    // An empty airline still tries the database airline of the registration.
    auto noAirline = aircraft("", "B738", "EI-XRA", Large);
    // The same aircraft gets nothing from the live matcher even at depth 4, see the ladder row
    // without airline.
    EXPECT_TRUE(gf_matchLiveryParked(noAirline, "B1", false));
    EXPECT_EQ(noAirline.liveryTitle, "RYR B738");

    // A title carried on entry is kept, even an uncreatable one; nothing is counted.
    g_uncreatableTitles.push_back(gf_liveryTitleView("DLH A320"));
    auto carried = aircraft("DLH", "A320", "D-AIZZ", Large);
    carried.liveryTitle = gf_liveryTitleView("DLH A320");
    EXPECT_TRUE(gf_matchLiveryParked(carried, "C3", false));
    // Same airline and type but no title on entry: the only fitting livery is now refused, so the
    // result is false and the title stays empty.
    auto refused = aircraft("DLH", "A320", "", Large);
    EXPECT_FALSE(gf_matchLiveryParked(refused, "C4", false));
    EXPECT_TRUE(refused.liveryTitle.empty());

    auto none = aircraft("BAW", "A388", "G-XLEA", Heavy);
    EXPECT_FALSE(gf_matchLiveryParked(none, "D5", false));
    EXPECT_EQ(countedStep(), 0u);

    const std::string text = log.text();
    // The sign between the equals marks is the step, or s for a title carried on entry. Of these
    // lines only the one without a match names the stand.
    for (const std::string line : {
             "          TST123                     CLX B744 =2= CLX B744 freighter\n",
             "          TST123                     CLX B744 =4= Boeing 747 generic\n",
             "          TST123   EI-XRA                B738 =2= RYR B738\n",
             "          TST123   D-AIZZ            DLH A320 =s= DLH A320\n",
             "D5      : TST123   G-XLEA BAW A388 no livery match ...\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

TEST_F(LiveryMatchingTest, SummaryListsEveryStepAndTheRefusedCreations) {
    cattest::LogCapture log;
    // Index 1 must be printed as step 2.
    g_matchStepCounts[1].store(7);
    gf_liveryMatchSummary();
    const std::string stars(31, '*');  // 31 + 1 + 36 + 1 + 31 = 100
    const std::string expected = "\n" + stars + " live traffic livery matching summary " + stars +
                                 "\nMatches at step: \n  1: 0\n  2: 7\n  3: 0\n  4: 0\n  5: 0\n  6: 0\n" +
                                 std::string(100, '*') + "\n\n";
    // The whole text is compared, so the section on refused creations must be absent while no
    // failure has been recorded.
    EXPECT_EQ(log.text(), expected);

    cattest::LogCapture again;
    // Recorded out of order and with one duplicate; the summary has to list each entry once,
    // sorted.
    gf_addSimCreateFailure("B738 KLM");
    gf_addSimCreateFailure("A320 EZY");
    gf_addSimCreateFailure("B738 KLM");
    gf_liveryMatchSummary();
    EXPECT_NE(again.text().find("  6: 0\n\nCould not be created by MSFS:\nA320 EZY\nB738 KLM\n****"), std::string::npos)
        << again.text();
}

}  // namespace
