// The coupled-callsign search over the stands' learned options, and the per-second identity
// check that runs it once per live aircraft before it looks for the aircraft's parked twin.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/run_flags.h"
#include "traffic/coupled_search.h"
#include "traffic/traffic_services.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

// Slots are half hours counted from midnight, so 24 is 12:00 and weekday 2 is the Tuesday.
constexpr core::WeekSlot kTuesdayNoon{2, 24};

// KLM1 goes out and comes back as KLM2 on Tuesdays around noon, seen at stand D7.
airports::StandOption lf_tuesdayCouple() {
    airports::StandOption option;
    option.airline = "KLM";
    option.type = "B738";
    option.callsign = "KLM1";
    option.coupleCallsign = "KLM2";
    option.number = 1;
    option.day = 2;
    // One bit per half-hour slot. Only noon is set here, so the cases below measure their distance
    // from slot 24.
    option.hours.set(24);
    return option;
}

class CoupledSearch : public RemovalRules {
protected:
    // The option goes to the back of the stand list, so it must be added right after its stand,
    // before another one is appended.
    void addStandWith(const std::string& id, airports::StandOption option) {
        addStand(id, {kLat, kLon});
        airports::g_stands.back().options.push_back(std::move(option));
    }
    // The airline is set because the search compares it with the option's: the same callsign with
    // an option of TRA finds nothing.
    SimAircraft& addKlm(const std::string& callsign) {
        SimAircraft& a = addLive(callsign, traffic::StateInSim);
        a.airline = "KLM";
        return a;
    }
};

TEST_F(CoupledSearch, TheFirstFittingOptionGivesBothCallsigns) {
    struct Case {
        const char* name;
        // Each case starts from a match and alters the option, the aircraft or the time through
        // these references, so a failure points at that one condition.
        std::function<void(airports::StandOption&, SimAircraft&, core::WeekSlot&)> change;
        bool found;
    };
    const std::vector<Case> cases{
        {"by its callsign", [](auto&, auto&, auto&) {}, true},
        {"by the couple's callsign", [](auto&, SimAircraft& a, auto&) { a.callsign = "KLM2"; }, true},
        {"a ghost by its real callsign", [](auto&, SimAircraft& a, auto&) { a.callsign = "KLM1_"; }, true},
        {"five hours later", [](auto&, auto&, core::WeekSlot& w) { w.slot = 34; }, true},
        {"five and a half hours later", [](auto&, auto&, core::WeekSlot& w) { w.slot = 35; }, false},
        {"a heavy aircraft seven hours later",
         [](auto&, SimAircraft& a, core::WeekSlot& w) {
             // 14 slots from noon, beyond the 10 that the cases above allow an aircraft that is
             // not heavy.
             a.category = core::Heavy;
             w.slot = 38;
         },
         true},
        {"the window stops at midnight",
         [](airports::StandOption& o, auto&, core::WeekSlot& w) {
             // 23:30 and 01:00 are only three slots apart, but the window does not wrap into the
             // other end of the day.
             o.hours.reset();
             o.hours.set(47);
             w.slot = 2;
         },
         false},
        {"another weekday", [](auto&, auto&, core::WeekSlot& w) { w.weekday = 3; }, false},
        {"another airline", [](airports::StandOption& o, auto&, auto&) { o.airline = "TRA"; }, false},
        {"an inactive option", [](airports::StandOption& o, auto&, auto&) { o.number = 0; }, false},
        {"an option without couple", [](airports::StandOption& o, auto&, auto&) { o.coupleCallsign.clear(); }, false},
        {"another flight of the airline", [](auto&, SimAircraft& a, auto&) { a.callsign = "KLM3"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        airports::StandOption option = lf_tuesdayCouple();
        SimAircraft& aircraft = addKlm("KLM1");
        aircraft.coupleFirst = "KLM1";  // as the record gave it
        core::WeekSlot now = kTuesdayNoon;
        // Before the stand is added, since the stand gets its own copy of the option and later
        // changes would not reach it.
        c.change(option, aircraft, now);
        addStandWith("D7", option);
        const std::size_t logBefore = logText().size();
        traffic::lf_searchForCoupledCsAroundThisTime(now, aircraft);
        // Built after the change, so it names the callsign as altered, such as KLM2 or KLM1_,
        // while the couple keeps the option's order.
        const std::string line = fmt::format("          [{} from couple \"KLM1:KLM2\" at stand D7]", aircraft.callsign);
        EXPECT_EQ(aircraft.coupleFirst, "KLM1");
        EXPECT_EQ(aircraft.coupleSecond, c.found ? "KLM2" : "");
        // Searched from the length noted before the call, so that an equal line logged by an
        // earlier case cannot count.
        EXPECT_EQ(logText().find(line, logBefore) != std::string::npos, c.found) << logText();
    }
}

TEST_F(CoupledSearch, TheIdentityCheckSearchesOnceAndRemovesTheParkedReturnFlight) {
    addStandWith("D7", lf_tuesdayCouple());
    core::g_currentWeekSlot.store(kTuesdayNoon.packed());
    SimAircraft& outbound = addKlm("KLM1");
    ParkedAircraft& returnLeg = addParked("KLM2", traffic::StateInSim, 1);
    // The aircraft at the front left the list before its turn: it must not block the queue.
    traffic::g_identityCheckList.push_back(0x4ABCDE);
    traffic::g_identityCheckList.push_back(outbound.hexId);

    // One call takes one entry: the unknown aircraft is dropped, the queue goes from two to one
    // and the parked aircraft stays untouched.
    traffic::gf_serveCoupledSearch();
    EXPECT_EQ(traffic::g_identityCheckList.size(), 1U);
    EXPECT_EQ(returnLeg.state, traffic::StateInSim);

    // KLM1's turn: the search fills in KLM2, and the same call then finds the parked KLM2 and
    // starts its removal.
    traffic::gf_serveCoupledSearch();
    EXPECT_TRUE(traffic::g_identityCheckList.empty());
    EXPECT_TRUE(outbound.coupleSearched);
    EXPECT_EQ(outbound.coupleSecond, "KLM2");
    EXPECT_EQ(returnLeg.state, traffic::StateRemoving);
    EXPECT_TRUE(logged("has coupled callsign KLM1")) << logText();

    // Searched once: a couple cleared meanwhile is not looked up again.
    outbound.coupleSecond.clear();
    // Queued again with coupleSearched still set. The stand's option would still match, so an
    // empty second callsign shows that the flag stopped the search.
    traffic::g_identityCheckList.push_back(outbound.hexId);
    traffic::gf_serveCoupledSearch();
    EXPECT_EQ(outbound.coupleSecond, "");
}

}  // namespace
}  // namespace traffictest
