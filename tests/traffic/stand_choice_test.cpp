// The stand of a live aircraft by its position, and the choice of a stand for one near the
// park airport: the filters by kind of aircraft and stand, the size fit, the running best
// and the random pick among equals.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/clock.h"
#include "core/parameter_catalogue.h"
#include "core/thread_random.h"
#include "traffic/parking_state.h"
#include "traffic/stand_choice.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

// One metre in nautical miles, so the tests can write sizes and offsets in metres: 18.0 *
// kMetre_nm is about 0.00972 nm.
constexpr double kMetre_nm = 1.0 / 1852.0;
// Weekdays run from 1 (Monday) to 7 (Sunday) and slots count half hours from midnight, 0 to 47, so
// slot 24 is 12:00.
constexpr core::WeekSlot kMondayNoonSlot{1, 24};

// The cases fill this by position, so the order of the fields matters: {"R1", 20.0, false, true}
// is a ramp stand only because ramp is the fourth field.
struct StandSpec {
    std::string id;
    double radius_m = 20.0;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
    double east_m = 0.0;
};

// Fixture around one passenger aircraft and the global stand list. A test fills the list with
// stands(), may block half hours with busy(), then reads the choice as an id through choose().
class StandChoice : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        airports::g_parkAirportCode = "EHAM";
        aircraft.airline = "KLM";
        aircraft.model = "B738";
        aircraft.callsign = "KLM1234";
        aircraft.category = core::Large;
        // 18 m is measured against the stand's radius: a 20 m stand fits, a 10 m stand does not.
        aircraft.size = 18.0 * kMetre_nm;
    }
    void TearDown() override {
        airports::g_parkAirportCode.clear();
        RemovalRules::TearDown();
    }
    // Replaces the whole list, so options set by busy() are lost and pointers to earlier stands
    // must not be used afterwards.
    void stands(const std::vector<StandSpec>& specs) {
        airports::g_stands.clear();
        for (const StandSpec& s : specs) {
            const core::Position at = lf_east(s.east_m * kMetre_nm);
            airports::g_stands.push_back(
                airports::Stand(s.id, {}, at.lat_deg, at.lon_deg, 0.0, s.radius_m, s.cargo, s.ramp, s.heli));
            // Set after the push, so numbers start at 1: the stand at index 0 is number 1, the one
            // at index 1 is number 2.
            airports::g_stands.back().number = static_cast<std::uint32_t>(airports::g_stands.size());
        }
    }
    // Turns a null result into "none", so that a missing stand compares as a string like the
    // others; no spec may therefore use that id.
    std::string choose(core::WeekSlot slot = kMondayNoonSlot, bool retry = true) {
        const airports::Stand* s = traffic::lf_chooseStand(slot, aircraft, retry);
        return s != nullptr ? s->id : "none";
    }
    // Blocks one half hour of a stand with an option of a foreign airline and type. An id that
    // matches no stand changes nothing and gives no error.
    void busy(const std::string& id, core::WeekSlot slot) {
        airports::StandOption o;
        o.airline = "XXX";
        o.type = "A320";
        o.number = 1;
        o.day = slot.weekday;
        o.hours.set(slot.slot);
        for (auto& s : airports::g_stands)
            if (s.id == id) s.options.push_back(o);
    }
    core::InjectedAircraft aircraft;
};

TEST_F(StandChoice, FiltersByKindOfAircraftAndStand) {
    struct Case {
        const char* name;
        std::vector<StandSpec> stands;
        std::function<void(core::InjectedAircraft&)> change;
        std::string expected;
    };
    const auto none = [](core::InjectedAircraft&) {};
    const std::vector<Case> cases{
        {"an airliner takes the fitting gate", {{"G1", 10.0}, {"G2", 20.0}}, none, "G2"},
        {"the smallest fitting gate (fewest size steps)", {{"G1", 60.0}, {"G2", 20.0}}, none, "G2"},
        {"no cargo stand for a passenger aircraft", {{"C1", 20.0, true}, {"G1", 40.0}}, none, "G1"},
        {"a freighter takes the cargo stand", {{"G1", 20.0}, {"C1", 40.0, true}},
         [](auto& a) { a.cargo = 1; }, "C1"},
        {"a freighter without cargo stand takes any", {{"G1", 20.0}}, [](auto& a) { a.cargo = 1; }, "G1"},
        {"a light aircraft takes a ramp stand", {{"G1", 20.0}, {"R1", 20.0, false, true}},
         [](auto& a) { a.category = core::Light; }, "R1"},
        {"a light aircraft without a free ramp stand gets none", {{"G1", 20.0}},
         [](auto& a) { a.category = core::Light; }, "none"},
        {"an aircraft of airline PVT is treated as light", {{"G1", 20.0}, {"R1", 20.0, false, true}},
         [](auto& a) { a.airline = "PVT"; }, "R1"},
        {"a too small ramp is still taken by any size", {{"R1", 5.0, false, true}},
         [](auto& a) { a.category = core::Buzjets; }, "R1"},
        {"a helicopter takes the helipad", {{"G1", 20.0}, {"H1", 20.0, false, false, true}},
         [](auto& a) { a.category = core::Rotorcraft; }, "H1"},
        {"a helicopter without helipad takes a ramp", {{"G1", 20.0}, {"R1", 20.0, false, true}},
         [](auto& a) { a.category = core::Rotorcraft; }, "R1"},
        {"no helipad for an airliner", {{"H1", 20.0, false, false, true}}, none, "none"},
        {"A (no match, 0 steps) before B (match, 2 steps): only A", {{"A", 18.0}, {"B", 60.0}},
         [this](auto&) {
             // Index 1 is B, as stands() keeps the order of the specs. The option matches the
             // aircraft's airline and type but carries day 3 and no half hours, while choose()
             // asks for Monday 12:00.
             airports::StandOption o;
             o.airline = "KLM";
             o.type = "B738";
             o.number = 1;
             o.day = 3;
             airports::g_stands[1].options.push_back(o);
         },
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stands must be there before change() runs, since the last case edits g_stands[1].
        stands(c.stands);
        // change() edits the fixture's own aircraft. Without the copy put back below, cargo = 1 of
        // one case would carry over into the next.
        core::InjectedAircraft saved = aircraft;
        c.change(aircraft);
        // One call could hide a wrong random draw: a stand wrongly taken one time in ten escapes a
        // single call in 90% of runs, but 20 calls in only about 12%.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(choose(), c.expected);  // the gate or ramp draw never matters here
        aircraft = saved;
    }
}

TEST_F(StandChoice, AtKAirportsAnAirlinerAlwaysTriesGatesFirst) {
    airports::g_parkAirportCode = "KJFK";
    stands({{"R1", 20.0, false, true}, {"G1", 20.0}});
    // With a ramp draw of one in ten, 200 gates in a row would have a chance of about 7e-10, so
    // this loop tells "always" from "usually".
    for (int i = 0; i < 200; ++i) ASSERT_EQ(choose(), "G1");
    // Only the airport code changes and the two stands stay, so the ramp choices counted below
    // come from the code alone.
    airports::g_parkAirportCode = "EHAM";
    int ramp = 0;
    for (int i = 0; i < 1000; ++i) ramp += choose() == "R1" ? 1 : 0;
    // 1000 draws at one in ten give 100 on average with a standard deviation of about 9.5, so both
    // bounds lie more than five deviations away and chance failures are very rare.
    EXPECT_GT(ramp, 50);  // about one in ten
    EXPECT_LT(ramp, 160);
}

TEST_F(StandChoice, TwoEqualCandidatesAreEachChosenAboutHalfTheTime) {
    stands({{"G1", 20.0}, {"G2", 20.0}});
    int first = 0;
    for (int i = 0; i < 400; ++i) first += choose() == "G1" ? 1 : 0;
    // 400 even draws give 200 on average with a standard deviation of 10; the bounds are six
    // deviations away on either side.
    EXPECT_GT(first, 140);
    EXPECT_LT(first, 260);
}

TEST_F(StandChoice, ABusyStandIsSkippedAndSmallAirportsRetryAtTheNextHalfHour) {
    std::vector<StandSpec> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({"S" + std::to_string(i), 20.0});
    stands(ten);
    // Sunday 23:30, the last half hour of the week: the next one is {1, 0}, so the retry has to
    // wrap both the slot and the weekday.
    const core::WeekSlot sundayLate{7, 47};
    for (const auto& s : ten) busy(s.id, sundayLate);
    // Together with the loop below this blocks S1 to S9 on Monday at 00:00, which leaves S0 as the
    // only possible answer.
    busy("S1", {1, 0});
    for (int i = 2; i < 10; ++i) busy("S" + std::to_string(i), {1, 0});
    EXPECT_EQ(choose(sundayLate), "S0");  // free on Monday at 00:00
    EXPECT_EQ(choose(sundayLate, false), "none");
    ten.push_back({"S10", 20.0});
    stands(ten);
    // stands() has dropped the earlier options, so Sunday is blocked again. Monday 00:00 stays
    // free on all 11 stands, and a retry would therefore find one.
    for (const auto& s : ten) busy(s.id, sundayLate);
    EXPECT_EQ(choose(sundayLate), "none");  // 11 stands: no retry
}

TEST_F(StandChoice, TheStandByPosition) {
    stands({{"A", 10.0, false, false, false, 25.0}});
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false), nullptr);
    stands({{"A", 10.0, false, false, false, 15.0}});
    airports::Stand* s = traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->radiusChanged);
    // The 18 m aircraft is taken on a 10 m stand, whose radius then grows to the aircraft's size
    // less one metre, 17 m. The tolerance of 1e-6 nm is about 2 mm.
    EXPECT_NEAR(s->radius_nm, aircraft.size - kMetre_nm, 1e-6);
    // The nearest fitting stand wins; an occupied one is skipped.
    stands({{"A", 20.0, false, false, false, 30.0}, {"B", 20.0, false, false, false, 10.0}});
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false)->id, "B");
    airports::g_stands[1].occupied = true;
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false)->id, "A");
    // Beyond 55 m only an option of the aircraft finds it, within 85 m.
    stands({{"A", 20.0, false, false, false, 70.0}});
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, true), nullptr);
    airports::StandOption o;
    o.callsign = "KLM1234";
    o.number = 1;
    // The option names the aircraft by callsign alone. At 70 m it counts only when the last
    // argument is true; the call with false still finds nothing.
    airports::g_stands[0].options.push_back(o);
    EXPECT_NE(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, true), nullptr);
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false), nullptr);
    // Never a rotorcraft on a fixed-wing stand, nor an aeroplane on a helipad.
    stands({{"H", 20.0, false, false, true, 5.0}});
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false), nullptr);
    // Stays set for the rest of the test: the helicopter is first found on the helipad and then
    // refused on the fixed-wing stand G.
    aircraft.category = core::Rotorcraft;
    EXPECT_NE(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false), nullptr);
    stands({{"G", 20.0, false, false, false, 5.0}});
    EXPECT_EQ(traffic::lf_standAtPosition({kLat, kLon}, aircraft, traffic::kLiveStandRadius_nm, false), nullptr);
}

class StandNearUser : public StandChoice {
protected:
    void SetUp() override {
        StandChoice::SetUp();
        // The code equals g_parkAirportCode from the base SetUp, and the airport lies at the point
        // from which lf_east measures the stands.
        airports::g_airports = {{"EHAM", "AMS", kLat, kLon, -11.0F}};
        traffic::g_softLearningAllowed = true;
        core::LEARN_SOFT.setValue(true);
        stands({{"G1", 20.0}});
    }
    void TearDown() override {
        airports::g_airports.clear();
        StandChoice::TearDown();
    }
};

TEST_F(StandNearUser, ANearAircraftWithoutStandGetsASoftOptionOnce) {
    // The clock is held still so that both calls below fall into the same half hour.
    core::FixedWallClock clock(1717416000);  // Monday 12:00
    SimAircraft& a = addLive("KLM1234", traffic::StateInSim);
    a.registration = "PH-BXA";
    a.airline = "KLM";
    a.size = 18.0 * kMetre_nm;
    traffic::lf_assignStandNearUser(a);
    ASSERT_EQ(airports::g_stands[0].options.size(), 1U);
    EXPECT_TRUE(airports::g_stands[0].options[0].soft);
    EXPECT_TRUE(airports::g_stands[0].softOptions.contains(a.hexId));
    traffic::lf_assignStandNearUser(a);  // the same half hour: nothing more
    EXPECT_EQ(airports::g_stands[0].options.size(), 1U);
    ASSERT_EQ(traffic::g_standChoiceThrottle.size(), 1U);
}

TEST_F(StandNearUser, NoChoiceFarAwayWithAStandOrWithoutSoftLearning) {
    core::FixedWallClock clock(1717416000);
    SimAircraft& far = addLive("KLM1", traffic::StateInSim);
    const core::Position away = lf_east(5.0);
    far.lat_deg = away.lat_deg;
    far.lon_deg = away.lon_deg;
    traffic::lf_assignStandNearUser(far);
    SimAircraft& parked = addLive("KLM2", traffic::StateInSim);
    // Number 1 is G1, as stands() counts from 1.
    parked.standId = 1;
    traffic::lf_assignStandNearUser(parked);
    // Switched off last: done earlier, it would by itself explain why the far and the parked
    // aircraft get no option.
    traffic::g_softLearningAllowed = false;
    SimAircraft& near = addLive("KLM3", traffic::StateInSim);
    traffic::lf_assignStandNearUser(near);
    // All three aircraft share the single stand G1, so one check at the end covers the three
    // refusals.
    EXPECT_TRUE(airports::g_stands[0].options.empty());
}

}  // namespace
}  // namespace traffictest
