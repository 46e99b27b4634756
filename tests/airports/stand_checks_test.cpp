/*
 * Checks the stand logic: how a stand is built, scored, matched to aircraft sizes and found from a
 * position, together with parameter clamping and the end of the park airport mode. The stands live
 * in the global list airports::g_stands, which the tests fill with stands from the small builders
 * below. Several tests walk a table of cases and print which row failed. The nearest-stand tests
 * and the generation test belong together: an answer must not outlive the list it came from, the
 * generation number tells one list from the next, and readers may ask from other threads during a
 * refill.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "airports/park_airport.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/backend.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"

namespace {

using airports::QualityFactors;
using airports::Stand;
using airports::StandOption;

constexpr double kNmPerMetre = airports::kNmPerMetre;

// The radius is passed in metres and the constructor turns it into nautical miles. The first of
// the three flags is cargo, as the constructor test below shows, so these stands are not cargo
// stands.
Stand lf_stand(std::string id, double lat, double lon, double radius_m = 20.0,
               std::vector<StandOption> options = {}) {
    return Stand(std::move(id), std::move(options), lat, lon, 0.0, radius_m, false, false, false);
}

// Number 0 stands for an inactive option in the statistics table, so a test that wants a real
// option must pass 1 or more.
StandOption lf_option(std::uint32_t number, std::uint32_t day, std::initializer_list<int> slots, bool soft = false) {
    StandOption o;
    o.airline = "KLM";
    o.type = "B738";
    o.number = number;
    o.day = day;
    for (int slot : slots) o.hours.set(static_cast<std::size_t>(slot));
    o.soft = soft;
    return o;
}

// Each test starts and ends with no stands.
class Stands : public ::testing::Test {
protected:
    void SetUp() override { airports::g_stands.clear(); }
    void TearDown() override { airports::g_stands.clear(); }
};

TEST_F(Stands, MadeWithRadiusInNauticalMiles) {
    const Stand s("A12", {lf_option(1, 3, {14})}, 52.3, 4.76, 1.5707963267948966, 36.0, true, false, false);
    // The factor is written out instead of taken from kNmPerMetre, so a wrong constant would fail
    // here. It is 1/1852, which makes 36 m about 0.0194 nm.
    EXPECT_DOUBLE_EQ(s.radius_nm, 36.0 * 0.0005399568034557236);
    EXPECT_EQ(s.id, "A12");
    EXPECT_EQ(s.options.size(), 1u);
    EXPECT_TRUE(s.cargo);
    EXPECT_EQ(s.number, 0u);
    EXPECT_TRUE(s.realOptions.empty());
    EXPECT_FALSE(s.taken || s.blocked || s.overlapTaken || s.occupied || s.manual);
}

// The first factor covers real options and the second soft ones, both averaged over all stands,
// empty ones included. One real option scores 10000 + 20 for the option + 100 for its day + 2 for
// its slot = 10122. The expected figures fit a division by 160 with rounding: 10122 gives 63, half
// of it (5061) gives 32, and 15900 gives 99. With no options at all both factors are -1, while
// inactive options alone give 0.
TEST_F(Stands, StatisticsTable) {
    struct Case {
        const char* name;
        std::vector<std::vector<StandOption>> stands;  // options of each stand
        QualityFactors factors;
    };
    std::vector<StandOption> busy;
    // The days run through 1 to 7, which earns the full 700. The 250 options would earn 5000 at 20
    // each and their 2500 slots 5000 at 2 each, so both caps, 4000 and 1200, come into play.
    for (std::uint32_t i = 1; i <= 250; ++i) busy.push_back(lf_option(i, 1 + i % 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const Case cases[] = {
        {"no stands", {}, {-1, -1}},
        {"stands without options", {{}, {}}, {-1, -1}},
        {"one real option", {{lf_option(1, 3, {14})}}, {63, 0}},
        {"only inactive options", {{lf_option(0, 3, {14}), lf_option(0, 1, {1})}}, {0, 0}},
        // (10122 + 0) / 2 stands and (10000 + 20 + 0 days + 2 * 2 slots) / 2.
        {"a real and a soft stand", {{lf_option(1, 3, {14})}, {lf_option(1, 9, {1, 2}, true)}}, {32, 31}},
        // 10000 + 4000 (capped) + 700 + 1200 (capped) = 15900.
        {"busy stand", {busy}, {99, 0}},
        {"busy stand among empty ones", {busy, {}, {}}, {33, 0}},
    };
    for (const Case& c : cases) {
        // The fixture clears the list only around a whole test, so each row has to drop the stands
        // of the row before it.
        airports::g_stands.clear();
        int n = 0;
        for (const auto& options : c.stands) airports::g_stands.push_back(lf_stand("S" + std::to_string(++n), 1, 1, 20, options));
        EXPECT_EQ(airports::gf_standStatistics(), c.factors) << c.name;
    }
}

// Two negative factors give two spaces. Below 45 the first factor is followed by the second, each
// padded to two characters; from 45 on the first stands alone, whatever the second is.
TEST_F(Stands, QualityFactorText) {
    EXPECT_EQ(airports::lf_qualityFactorText({-1, -1}), "  ");
    EXPECT_EQ(airports::lf_qualityFactorText({40, 10}), "40/10");
    EXPECT_EQ(airports::lf_qualityFactorText({5, 0}), " 5/ 0");
    EXPECT_EQ(airports::lf_qualityFactorText({44, 3}), "44/ 3");
    EXPECT_EQ(airports::lf_qualityFactorText({45, 10}), "45");
    EXPECT_EQ(airports::lf_qualityFactorText({70, 10}), "70");
}

// A stand can be too small or too large, and the rows close in on both limits. For a size of 30 m
// the lower limit lies between 28.1 and 28.5 m, so a slightly smaller radius still fits, and the
// upper one between 40 and 41 m. The upper limit jumps near a size of 17.8 m: 17.7 m stops short
// of 24.8 m, but 17.9 m still fits 28.3 m.
TEST_F(Stands, FitTable) {
    struct Case {
        double size_m, radius_m;
        bool fits;
    };
    const Case cases[] = {
        {30, 28.5, true},  {30, 40, true},  {30, 28.1, false}, {30, 41, false}, {30, 30, true},
        {15, 21.5, true},  {15, 22.5, false}, {15, 13.3, true}, {15, 13.1, false},
        {17.7, 24.6, true}, {17.7, 24.8, false},  // the small step up to 17.8 m
        {17.9, 28.3, true}, {17.9, 28.5, false},  // the large step above
    };
    for (const Case& c : cases) {
        const Stand stand = lf_stand("X", 1, 1, c.radius_m);
        EXPECT_EQ(airports::gf_aircraftFitsStand(stand, c.size_m * kNmPerMetre), c.fits)
            << c.size_m << " m on " << c.radius_m << " m";
    }
}

// Fitting types are appended and what the fleet already holds stays, so B738 appears again
// although ZZZ has it. At 20 m the two sizes near 18 m fit and 32.4 m is too big; at 35 m only the
// A35K is left, because the stand is too large for the others.
TEST_F(Stands, FakeFleetTakesTheFittingTypesInTableOrder) {
    catalogue::gf_clearDbase();
    catalogue::g_wingspans = {{"A20N", 17.95 * kNmPerMetre}, {"A35K", 32.4 * kNmPerMetre}, {"B738", 17.9 * kNmPerMetre}};
    std::vector<std::pair<std::string, std::string>> fleet{{"ZZZ", "B738"}};
    airports::lf_fakeFleetForStand(lf_stand("A", 1, 1, 20.0), fleet);
    EXPECT_EQ(fleet, (std::vector<std::pair<std::string, std::string>>{{"ZZZ", "B738"}, {"ANA", "A20N"}, {"JAL", "B738"}}));
    fleet.clear();
    airports::lf_fakeFleetForStand(lf_stand("E", 1, 1, 35.0), fleet);
    EXPECT_EQ(fleet, (std::vector<std::pair<std::string, std::string>>{{"JAL", "A35K"}}));
    // The fixture looks after the stands only, so the wingspans set above must be cleared here or
    // later tests would see them.
    catalogue::gf_clearDbase();
}

// Stands on a meridian: 0.0001 degrees of latitude is 11.1 m.
void lf_loadStandsOnAMeridian(const char* prefix) {
    // Clearing and refilling are separate changes to the list, so a reader on another thread can
    // find it empty or partly filled.
    airports::g_stands.clear();
    for (int i = 0; i < 5; ++i) {
        // The stands are 0.001 degrees, or 111 m, apart. That is more than twice the 55 m reach,
        // so no point is within reach of two of them.
        airports::g_stands.push_back(lf_stand(std::string(prefix) + std::to_string(i), 52.0 + i * 0.001, 4.0));
    }
}

// At 52.0026 the distances are 67 m to G2 and 44 m to G3. The row east of G1 needs longitude
// scaled by the cosine of the latitude: 0.0007 degrees is about 48 m at 52 degrees north, but
// would be 78 m unscaled and out of reach.
TEST_F(Stands, NearestStandWithin55Metres) {
    lf_loadStandsOnAMeridian("G");
    struct Case {
        const char* name;
        core::Position position;
        bool onGround;
        const char* stand;
    };
    const Case cases[] = {
        {"on a stand", {52.002, 4.0}, true, "G2"},
        {"nearer to the next", {52.0026, 4.0}, true, "G3"},
        {"49 m away", {52.00444, 4.0}, true, "G4"},
        {"60 m away", {52.00454, 4.0}, true, ""},
        {"east of a stand", {52.001, 4.0007}, true, "G1"},
        {"user in the air", {52.002, 4.0}, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(airports::gf_nearestStandName(c.position, c.onGround), c.stand) << c.name;
    }
    // TWIN has the same coordinates as G2 but comes later in the list, so the distances are equal
    // and only the order can decide.
    airports::g_stands.push_back(lf_stand("TWIN", 52.002, 4.0));
    EXPECT_EQ(airports::gf_nearestStandName({52.002, 4.0001}, true), "G2") << "a tie keeps the earlier stand";
    airports::g_stands.clear();
    EXPECT_EQ(airports::gf_nearestStandName({52.002, 4.0}, true), "") << "no stands";
}

// The position stays the same throughout, so only a change of the list can make the answer change.
// The second call repeats the first on an unchanged list, where a cached answer may be used.
TEST_F(Stands, CachedAnswerIsDroppedWhenTheStandsChange) {
    lf_loadStandsOnAMeridian("G");
    const core::Position atG2{52.002, 4.0};
    EXPECT_EQ(airports::gf_nearestStandName(atG2, true), "G2");
    EXPECT_EQ(airports::gf_nearestStandName(atG2, true), "G2");
    lf_loadStandsOnAMeridian("H");
    EXPECT_EQ(airports::gf_nearestStandName(atG2, true), "H2") << "not the name of a stand that is gone";
    // Index 2 is H2. Its neighbours H1 and H3 are 111 m away, so nothing takes its place and the
    // name becomes empty.
    airports::g_stands.erase(airports::g_stands.begin() + 2);
    EXPECT_EQ(airports::gf_nearestStandName(atG2, true), "") << "H2 removed";
    airports::g_stands.clear();
    EXPECT_EQ(airports::gf_nearestStandName(atG2, true), "");
}

// The flag and the counters are declared before the readers, so they are destroyed after the
// threads that use them have been joined, even if the test leaves early.
TEST_F(Stands, ReadersOnOtherThreadsWhileTheStandsAreReloaded) {
    constexpr int kReloads = 300;
    std::atomic<bool> done{false};
    std::atomic<int> answers{0}, wrong{0};
    std::vector<std::jthread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            // Reader r stands exactly on stand r + 1, so its only valid names are G or H with that
            // number. The lambda copies r because the loop variable changes while the thread runs.
            const core::Position position{52.0 + (r + 1) * 0.001, 4.0};
            const std::string suffix = std::to_string(r + 1);
            while (!done) {
                const std::string name = airports::gf_nearestStandName(position, true);
                // Empty while the list is being refilled, else the stand of one generation.
                if (!name.empty() && name != "G" + suffix && name != "H" + suffix) ++wrong;
                ++answers;
            }
        });
    }
    for (int i = 0; i < kReloads; ++i) lf_loadStandsOnAMeridian(i % 2 == 0 ? "G" : "H");
    while (answers < 100) std::this_thread::yield();
    // This must come before readers.clear(), whose jthread destructors join: the loops watch only
    // this flag and would otherwise never end.
    done = true;
    readers.clear();
    EXPECT_EQ(wrong, 0);
    // The last reload has i = 299, which is odd, so the H stands remain.
    EXPECT_EQ(airports::gf_nearestStandName({52.001, 4.0}, true), "H1");
}

// Compares generations only for being equal or different, not for their order. Adding a stand and
// assigning a whole new list must each give a new number, while changing a stand's options in
// place must keep it.
TEST_F(Stands, GenerationMovesWithEveryChangeOfTheList) {
    const auto g0 = airports::g_stands.generation();
    airports::g_stands.push_back(lf_stand("A", 1, 1));
    const auto g1 = airports::g_stands.generation();
    airports::g_stands[0].options.push_back(lf_option(1, 1, {1}));  // in place: same list
    EXPECT_EQ(airports::g_stands.generation(), g1);
    std::vector<Stand> other;
    other.push_back(lf_stand("B", 1, 1));
    airports::g_stands.assign(std::move(other));
    EXPECT_NE(g0, g1);
    EXPECT_NE(airports::g_stands.generation(), g1);
    EXPECT_EQ(airports::g_stands[0].id, "B");
}

// The value is first limited to 0 to 47, then turned into hours as (value + 1) / 2: 8 gives 4.5, 0
// gives 0.5 and 47 gives 24. The log line shows the limited value, not the one passed in.
TEST_F(Stands, MaxFitFromALearnedFile) {
    testsupport::ParameterSandbox parameters;
    struct Case {
        std::int32_t value;
        std::int32_t maxFit;
        float hours;
        const char* log;
    };
    const Case cases[] = {
        {60, 47, 24.0f, "          MAX_FIT                 : 47 (max number of half hours, is 24 hrs decimal)\n"},
        {-3, 0, 0.5f, "          MAX_FIT                 : 0 (max number of half hours, is 0.5 hrs decimal)\n"},
        {8, 8, 4.5f, "          MAX_FIT                 : 8 (max number of half hours, is 4.5 hrs decimal)\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each row lets the whole text be compared with that row's single line.
        testsupport::LogCapture log;
        airports::lf_logMaxFit(c.value);
        EXPECT_EQ(core::MAX_FIT.value(), c.maxFit) << c.value;
        EXPECT_FLOAT_EQ(core::MAX_FIT_FL.value(), c.hours) << c.value;
        EXPECT_EQ(log.text(), c.log);
    }
}

// The limits of this parameter are 0 and 100; a value outside lands on the nearer limit and is not
// refused, and one inside is stored as it is.
TEST_F(Stands, IntParameterClamped) {
    testsupport::ParameterSandbox parameters;
    airports::lf_setIntParameterClamped(core::parking_percentage, 140);
    EXPECT_EQ(core::parking_percentage.value(), 100);
    airports::lf_setIntParameterClamped(core::parking_percentage, -1);
    EXPECT_EQ(core::parking_percentage.value(), 0);
    airports::lf_setIntParameterClamped(core::parking_percentage, 55);
    EXPECT_EQ(core::parking_percentage.value(), 55);
}

TEST_F(Stands, StopParkAirportClearsTheMode) {
    namespace gui = platform::gui;
    gui::gf_useHeadlessBackend();
    gui::WindowClass wc;
    wc.name = "StopParkAirport";
    wc.procedure = [](gui::WindowHandle h, gui::UINT m, gui::WPARAM, gui::LPARAM) {
        if (m == gui::WM_CREATE) {
            // The controls are made while createWindow runs, so both handles are valid by the time
            // the loop below uses them.
            core::FLUSH_STATIC_BUTTON.hwnd = gui::createButton(h, core::FLUSH_STATIC_BUTTON.controlId, "Flush static",
                                                               {0, 0, 90, 20});
            core::parking_percentage.hwnd = gui::createEdit(h, core::parking_percentage.controlId, {0, 30, 30, 50});
        }
        return gui::LRESULT{0};
    };
    ASSERT_TRUE(gui::registerClass(wc));
    ASSERT_NE(gui::createWindow("StopParkAirport", "Vurn", 0, 0, 880, 516), gui::kNoWindow);

    // Runs with the mode on and off, since the flags, the path and the two controls must be reset
    // even if the mode was not active.
    for (const bool active : {true, false}) {
        // Both controls are switched on first, so finding them disabled afterwards is the work of
        // gf_stopParkAirport.
        gui::enableWindow(core::FLUSH_STATIC_BUTTON.hwnd, true);
        gui::enableWindow(core::parking_percentage.hwnd, true);
        airports::g_parkAirportActive = active;
        airports::g_parkAirportHandmade = true;
        airports::g_parkAirportFilePath = "airports/archive/stock/EHAM.xml";
        airports::gf_stopParkAirport();
        EXPECT_FALSE(airports::g_parkAirportActive);
        EXPECT_FALSE(airports::g_parkAirportHandmade);
        EXPECT_TRUE(airports::g_parkAirportFilePath.empty());
        EXPECT_FALSE(gui::isEnabled(core::FLUSH_STATIC_BUTTON.hwnd));
        EXPECT_FALSE(gui::isEnabled(core::parking_percentage.hwnd));
    }
    // These parameters are global and outlive the test, so their handles must not go on pointing
    // at this test's controls.
    core::FLUSH_STATIC_BUTTON.hwnd = gui::kNoWindow;
    core::parking_percentage.hwnd = gui::kNoWindow;
}

}  // namespace
