/*
 * Installs small sets of liveries and checks the look-up tables, similar-type lists, log report
 * and options that result. The install helper takes the liveries through processing, after which
 * the tests read global tables such as g_liveryIndex and g_modelTitles or call the look-up
 * functions. Log output is caught by a LogCapture that must exist before the install. Processing
 * can also switch options off, so some tests set those first and examine them afterwards, once
 * with real check boxes in a headless window.
 */
#include "catalogue/livery_index.h"

#include <gtest/gtest.h>

#include "catalogue/similar_models.h"
#include "catalogue_scenario.h"
#include "catalogue_test_support.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"

namespace {

using namespace catalogue;
using cattest::Livery;

class LiveryIndexTest : public cattest::CatalogueTest {};

// Copies the views into strings and sorts them, so that the checks do not depend on the order
// within a type table.
std::vector<std::string> sortedTexts(const std::vector<TitleView>& views) {
    std::vector<std::string> texts(views.begin(), views.end());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// g_modelTitles has one table for passenger liveries at index 0 and one for cargo at index 1,
// while the airline index holds both. DLH A320 therefore counts 3 liveries there, split into two
// passenger titles and one cargo title. A type known through cargo alone, such as B744, is still a
// known code.
TEST_F(LiveryIndexTest, CargoAndPassengerLiveriesShareTheAirlineListButNotTheTypeTables) {
    install({{"DLH", "A320", "DLH A320 one", ""},
             {"DLH", "A320", "DLH A320 cargo", "", true},
             {"DLH", "A320", "DLH A320 two", ""},
             {"CLX", "B744", "CLX B744 freighter", "", true},
             {"ZZZ", "A320", "Airbus house", ""},
             {"EZYX", "A320", "easyJet Europe", ""}});
    ASSERT_EQ(g_liveryIndex.at("DLH").at("A320").size(), 3u);
    EXPECT_EQ(sortedTexts(g_modelTitles[0].at("A320")),
              (std::vector<std::string>{"Airbus house", "DLH A320 one", "DLH A320 two", "easyJet Europe"}));
    EXPECT_EQ(sortedTexts(g_modelTitles[1].at("A320")), (std::vector<std::string>{"DLH A320 cargo"}));
    EXPECT_FALSE(g_modelTitles[0].contains("B744"));  // cargo liveries only
    EXPECT_TRUE(gf_isKnownCode("B744"));
    EXPECT_FALSE(gf_isKnownCode("B738"));
    EXPECT_TRUE(gf_isKnownAirlineModel("CLX", "B744"));
    EXPECT_FALSE(gf_isKnownAirlineModel("CLX", "A320"));
    EXPECT_FALSE(gf_isKnownAirlineModel("", ""));
    auto codes = gf_listKnownCodes();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"CLX", "DLH", "EZY", "ZZZ"}));  // keys cut to three characters
}

TEST_F(LiveryIndexTest, UnsortedRunsLoseNoLivery) {
    // The airline pass stores by appending, so a list whose runs are split keeps every livery.
    g_liveries.clear();
    // The KLM entry splits the DLH A320 run in two. Storing by assignment at each run would leave
    // just the third livery; both must be there.
    g_liveries.emplace_back("DLH", "A320", "first", "", 1, false);
    g_liveries.emplace_back("KLM", "B738", "second", "", 1, false);
    g_liveries.emplace_back("DLH", "A320", "third", "", 1, false);
    gf_processScannedLiveries();
    EXPECT_EQ(g_liveryIndex.at("DLH").at("A320").size(), 2u);
}

// A short title matters because its characters may lie inside the string object, so moving or
// destroying the object invalidates a view even where a long heap text would survive. Both kinds
// must remain readable after the tables have been replaced.
TEST_F(LiveryIndexTest, TitleViewsStayValidAcrossARebuild) {
    // A short title (kept inside the string object) and a long one.
    install({{"DLH", "A320", "S", ""}, {"DLH", "A320", std::string(100, 'L'), ""}});
    const TitleView shortView = gf_liveryTitleView("S");
    const TitleView longView = gf_liveryTitleView(std::string(100, 'L'));
    ASSERT_EQ(shortView, "S");
    EXPECT_EQ(gf_liveryTitleView("not installed"), TitleView());

    // A restart processes another simulator's liveries: the old ones are gone from the
    // tables, but views held by aircraft still read their text.
    std::vector<Livery> other;
    // Enough new liveries to make reuse of released memory likely, which would change the text
    // behind a dangling view.
    for (int i = 0; i < 2000; ++i) other.push_back({"KLM", "B738", "KLM " + std::to_string(i), ""});
    install(other);
    EXPECT_FALSE(g_liveryIndex.contains("DLH"));
    // A new look-up no longer finds the old title, although the view taken earlier still reads it.
    EXPECT_EQ(gf_liveryTitleView("S"), TitleView());
    EXPECT_EQ(shortView, "S");
    EXPECT_EQ(longView, std::string(100, 'L'));
}

TEST_F(LiveryIndexTest, FortyLightTypesGiveTwoModelLines) {
    std::vector<Livery> liveries;
    std::vector<std::string> types;
    for (int i = 0; i < 40; ++i) {
        // Zero-padded names, L000 to L039, sort in the order they are created, so the expected
        // lines can be built straight from this vector.
        types.push_back(fmt::format("L{:03}", i));
        liveries.push_back({"PVT", types.back(), "light " + std::to_string(i), ""});
    }
    // Has to exist before the install, as the report is written during processing.
    cattest::LogCapture log;
    install(liveries);
    const std::string text = log.text();
    std::string first = "  ", second = "  ";
    // A report line holds 20 types, so 40 types fill two. A comma separates the types within a
    // line and none ends it: the first line runs from L000 to L019, the second from L020 to L039.
    for (int i = 0; i < 20; ++i) first += types[i] + (i < 19 ? "," : "\n");
    for (int i = 20; i < 40; ++i) second += types[i] + (i < 39 ? "," : "\n");
    // The next category heading is part of the searched text, which proves that no third line
    // follows.
    EXPECT_NE(text.find("Category Light: 40 pax liveries\n" + first + second + "Category Buzjets"), std::string::npos)
        << text;
    EXPECT_EQ(g_categoryModels[0], types);
}

// An option that is on while its category has no livery is switched off and logged. LIGHT_AIRCRAFT
// and HELICOPTERS start on for this reason; HIGH_PERF_AIRCRAFT starts off, so its empty category
// must not produce a switch-off line.
TEST_F(LiveryIndexTest, CategoryReportsAndOptionSwitchOff) {
    core::LIGHT_AIRCRAFT.setValue(true);
    core::HIGH_PERF_AIRCRAFT.setValue(false);
    core::HELICOPTERS.setValue(true);
    cattest::LogCapture log;
    install({{"CLX", "B744", "CLX B744 freighter", "", true},
             {"ZZZ", "C56X", "Citation house", ""},
             {"ZZZ", "GLF5", "Gulfstream house", ""},
             {"NJE", "C56X", "NetJets Citation", ""},
             {"DLH", "A320", "DLH A320", ""},
             {"DLH", "A320", "DLH A320 cargo", "", true}});
    const std::string text = log.text();
    // The counts follow from the six liveries. Buzjets has two C56X and one GLF5, so 3. The
    // airlines are CLX, ZZZ, NJE and DLH; the passenger types are C56X, GLF5 and A320; the cargo
    // types are B744 and A320.
    for (const char* line : {"2 models have a generic livery\n  C56X,GLF5\n",
                             "Category Light: No livery found\n",
                             "LIGHT_AIRCRAFT temporary switched off because you do not have light aircraft installed\n",
                             "Category Buzjets: 3 pax liveries\n  C56X,GLF5\n",
                             "Category Large: 1 pax liverie and 1 cargo liverie\n  A320\n",
                             "Category Heavy: 0 pax liveries and 1 cargo liverie\n  B744\n",
                             "Category HighPerf: No livery found\n",
                             "HELICOPTERS temporary switched off because you do not have Helicopters installed\n",
                             "4 airlines, 3 pax aircraft models and 2 cargo aircraft models\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // An option already off is not switched off (or logged) again.
    EXPECT_EQ(text.find("HIGH_PERF_AIRCRAFT temporary"), std::string::npos);
    EXPECT_FALSE(core::LIGHT_AIRCRAFT.value());
    EXPECT_FALSE(core::HELICOPTERS.value());
    EXPECT_EQ(g_categoryModels[1], (std::vector<std::string>{"C56X", "GLF5"}));
    EXPECT_TRUE(g_categoryModels[0].empty());
}

// An empty installation must still give a complete report, one line per category, and leave
// look-ups usable.
TEST_F(LiveryIndexTest, NoLiveriesAtAll) {
    cattest::LogCapture log;
    install({});
    const std::string text = log.text();
    EXPECT_NE(text.find("No generic liveries"), std::string::npos);
    for (const char* name : {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"})
        EXPECT_NE(text.find(fmt::format("Category {}: No livery found", name)), std::string::npos) << name;
    EXPECT_TRUE(g_similarModels.empty());
    // No light type installed: a light type without similar entry gets nothing, and no crash.
    EXPECT_TRUE(gf_similarModelsOf("C172").empty());
}

// Two tables are covered. The general one lists the installed types similar to a given type, which
// itself need not be installed: B38M gets B738. The one per airline helps out for types the
// airline lacks, using types it has: DLH has no A319 and gets A320 and A321, while its own A320
// needs no entry.
TEST_F(LiveryIndexTest, SimilarTypeTables) {
    install({{"DLH", "A320", "DLH A320", ""},
             {"DLH", "A321", "DLH A321", ""},
             {"EZY", "A319", "EZY A319", ""},
             {"KLM", "B738", "KLM B738", ""},
             {"ZZZ", "C172", "Cessna house", ""},
             {"ZZZ", "BE20", "King Air house", ""}});
    // Only installed members; B38M has an entry listing B738, B738 none (its only other member is not installed).
    EXPECT_EQ(g_similarModels.at("B38M"), (std::vector<std::string>{"B738"}));
    EXPECT_FALSE(g_similarModels.contains("B738"));
    EXPECT_EQ(g_similarModels.at("A319"), (std::vector<std::string>{"A320", "A321"}));
    EXPECT_EQ(g_similarModels.at("PA28"), (std::vector<std::string>{"C172"}));
    // The airline-similar rule: only for types the airline lacks, listing types it has.
    EXPECT_EQ(g_airlineSimilarModels.at("DLH").at("A319"), (std::vector<std::string>{"A320", "A321"}));
    EXPECT_FALSE(g_airlineSimilarModels.at("DLH").contains("A320"));
    EXPECT_EQ(g_airlineSimilarModels.at("EZY").at("A320"), (std::vector<std::string>{"A319"}));
    // The first test guards the second, because at would throw if the airline had no entry at all.
    EXPECT_FALSE(g_airlineSimilarModels.contains("KLM") && g_airlineSimilarModels.at("KLM").contains("B738"));

    // Look-ups: shuffled copies, the stored lists keep their order.
    std::set<std::vector<std::string>> orders;
    for (int i = 0; i < 50; ++i) {
        auto models = gf_similarModelsOf("A319");
        std::vector<std::string> sorted = models;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::string>{"A320", "A321"}));
        orders.insert(models);
    }
    EXPECT_EQ(orders.size(), 2u);
    // The shuffling must be confined to the returned copy.
    EXPECT_EQ(g_similarModels.at("A319"), (std::vector<std::string>{"A320", "A321"}));
    // A light type without an entry gets one random installed light type; a heavy one nothing.
    std::set<std::string> picked;
    for (int i = 0; i < 50; ++i) {
        // ZZZZ is unknown and so counts as light. Each call picks one installed light type, and
        // over 50 calls both BE20 and C172 should turn up.
        const auto models = gf_similarModelsOf("ZZZZ");
        ASSERT_EQ(models.size(), 1u);
        picked.insert(models[0]);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"BE20", "C172"}));
    // B744 is heavy and has no similar type installed, so the random fallback for light types must
    // not apply.
    EXPECT_TRUE(gf_similarModelsOf("B744").empty());
    EXPECT_TRUE(gf_similarModelsForAirline("KLM", "A320").empty());
}

}  // namespace

namespace {

// Processing has to keep three things in step for an empty category: the option value, its check
// box and the saved parameter file. The check boxes are made in a headless window, so no display
// is needed.
TEST_F(LiveryIndexTest, EmptyCategoryDisablesItsCheckBoxAndSavesTheOption) {
    namespace gui = platform::gui;
    // Must precede the window calls, which go through the selected backend.
    gui::gf_useHeadlessBackend();
    gui::WindowClass wc;
    wc.name = "CategoryReport";
    // The boxes are created while the window handles WM_CREATE, so their handles are already
    // stored in the options when createWindow returns.
    wc.procedure = [](gui::WindowHandle h, gui::UINT m, gui::WPARAM, gui::LPARAM) {
        if (m == gui::WM_CREATE) {
            core::LIGHT_AIRCRAFT.hwnd = gui::createCheckBox(h, core::LIGHT_AIRCRAFT.controlId, {0, 0, 20, 20});
            core::HIGH_PERF_AIRCRAFT.hwnd = gui::createCheckBox(h, core::HIGH_PERF_AIRCRAFT.controlId, {0, 30, 20, 50});
        }
        return gui::LRESULT{0};
    };
    ASSERT_TRUE(gui::registerClass(wc));
    ASSERT_NE(gui::createWindow("CategoryReport", "Vurn", 0, 0, 880, 516), gui::kNoWindow);

    core::LIGHT_AIRCRAFT.setValue(true);
    // The box is ticked to match the option, so that finding it unticked later shows that
    // processing changed it.
    gui::setCheck(core::LIGHT_AIRCRAFT.hwnd, true);
    core::HIGH_PERF_AIRCRAFT.setValue(false);  // already off: only the box is disabled
    cattest::LogCapture log;
    install({{"DLH", "A320", "DLH A320", ""}});
    EXPECT_FALSE(gui::isChecked(core::LIGHT_AIRCRAFT.hwnd)) << "the window shows the option off";
    EXPECT_FALSE(gui::isEnabled(core::LIGHT_AIRCRAFT.hwnd));
    EXPECT_FALSE(gui::isEnabled(core::HIGH_PERF_AIRCRAFT.hwnd));
    EXPECT_FALSE(core::LIGHT_AIRCRAFT.value());
    // Read back from disk to show that the switched-off value was written and not merely held in
    // memory.
    const std::string saved = testsupport::readFile(parameters.file());
    EXPECT_NE(saved.find("\"LIGHT_AIRCRAFT\" value=\"false\""), std::string::npos) << saved;
    const std::string text = log.text();
    const std::string line = "LIGHT_AIRCRAFT temporary switched off because you do not have light aircraft installed";
    ASSERT_NE(text.find(line), std::string::npos);
    // Searches again from one character past the first match, so a second copy of the line would
    // be found.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);  // once
    EXPECT_EQ(text.find("HIGH_PERF_AIRCRAFT temporary"), std::string::npos);
    // The options are global and outlive this test, so their handles are reset to keep later code
    // from addressing these check boxes.
    core::LIGHT_AIRCRAFT.hwnd = gui::kNoWindow;
    core::HIGH_PERF_AIRCRAFT.hwnd = gui::kNoWindow;
}

}  // namespace
