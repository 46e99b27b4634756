// The static parking: the wanted count, the parked traffic placed on its stands, the learned
// options searched back in time with their exclusion rules, the static parked aircraft made
// from the positions (tail numbers, ids) and the limit of aircraft at the stands.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "airports/park_airport.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "traffic/parked_creation.h"
#include "traffic/parking_state.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_services.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

using traffic::StaticPosition;

// The fixture's clock stands at this time, while the tests that call the search directly pass
// kNow, so the two constants must name the same half hour: 12:00 is 24 half hours after midnight.
constexpr std::time_t kMondayNoonTime = 1717416000;  // 2024-06-03 12:00 UTC, slot 24
constexpr core::WeekSlot kNow{1, 24};

// The option holds for a single half hour of a single weekday. A test that needs the aircraft to
// stand longer sets further bits in `hours` itself, as the couple test does with slot 25.
airports::StandOption lf_option(const std::string& callsign, const std::string& registration, core::WeekSlot slot,
                                const std::string& couple = "") {
    airports::StandOption o;
    o.airline = "KLM";
    o.type = "B738";
    o.callsign = callsign;
    o.coupleCallsign = couple;
    o.registration = registration;
    o.day = slot.weekday;
    o.hours.set(slot.slot);
    o.number = 1;
    return o;
}

// Fixture for the whole calculation: a fixed clock, two liveries, a park airport code and a parked
// traffic service that answers from `fetched`. The stands, options and positions are globals, so a
// test that runs several cases has to clear or rebuild them between the cases.
class StaticParking : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        clock = std::make_unique<core::FixedWallClock>(kMondayNoonTime);
        catalogue::g_wingspans["B738"] = 0.0097;
        installLiveries({{"KLM", "B738", "Airliner 737-800 KLM"}, {"BAW", "A320", "Airliner A320 BAW"}});
        airports::g_parkAirportCode = "EHAM";
        // The lambda reads `fetched` when it is called, so a test fills in the records before it
        // starts the calculation. With true as the second argument the positions can be read as
        // soon as lf_calculateStaticParking returns; the tests that pass false have to wait until
        // the fetch is no longer pending.
        traffic::gf_setParkedFetcher([this](const feed::ParkedFetchRequest&) { return fetched; }, true);
    }
    void TearDown() override {
        // The fetcher holds this fixture's `this` or references to a test's locals, so it must be
        // gone before they are. The base class is torn down last, the reverse of SetUp.
        traffic::gf_setParkedFetcher(nullptr, false);
        airports::g_parkAirportCode.clear();
        clock.reset();
        RemovalRules::TearDown();
    }
    // n stands 200 m apart, eastward.
    void standsInARow(int n) {
        // 0.108 nm is 200 m. The stands are appended, so a second call without clearing g_stands
        // would repeat the ids. Stand numbers count from 1: S1 is stand 1 at index 0.
        for (int i = 0; i < n; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.108 * i));
    }
    std::set<std::string> positionCallsigns() {
        std::set<std::string> callsigns;
        // The set drops the order and any duplicates, so a size check on it also shows that the
        // callsigns differ.
        for (const StaticPosition& p : traffic::g_staticPositions) callsigns.insert(p.callsign);
        return callsigns;
    }
    // `stand` is the stand number from 1 and must already exist, because the record takes its
    // position and id from that stand. `age` counts half hours: 3 at slot 24 means parked since
    // slot 21.
    feed::ParkedTrafficRecord ptRecord(std::uint32_t hexId, const std::string& callsign, std::uint32_t stand,
                                       std::int32_t age) {
        feed::ParkedTrafficRecord r;
        r.hexId = hexId;
        r.callsign = callsign;
        r.airline = "KLM";
        r.model = "B738";
        r.age = age;
        r.lat_deg = airports::g_stands[stand - 1].latitude;
        r.lon_deg = airports::g_stands[stand - 1].longitude;
        r.stand = airports::g_stands[stand - 1].id;
        return r;
    }
    std::unique_ptr<core::FixedWallClock> clock;
    // By default the service answers successfully with no parked aircraft, so the learned options
    // alone fill the stands.
    feed::ParkedFetchResult fetched{true, {}};
};

TEST_F(StaticParking, WantedCount) {
    struct Case {
        int stands;
        int percentage;
        std::int64_t wanted;
    };
    // The share is rounded to the nearest whole number and is at least one: 3 stands at 30% give
    // 0.9 and so 1, 4 give 1.2 and so 1, 3 at 50% give 1.5 and so 2, and 1 stand at 0% still gives
    // 1.
    for (const Case& c : std::vector<Case>{{3, 30, 1}, {4, 30, 1}, {1, 0, 1}, {10, 30, 3}, {3, 50, 2}, {150, 30, 45}}) {
        SCOPED_TRACE(std::to_string(c.stands) + " stands at " + std::to_string(c.percentage) + "%");
        airports::g_stands.clear();
        standsInARow(c.stands);
        core::parking_percentage.setValue(c.percentage);
        EXPECT_EQ(traffic::gf_wantedParkedCount(), c.wanted);
    }
}

TEST_F(StaticParking, WeekSlotsBack) {
    // A day has 48 slots and the week wraps from weekday 1 to weekday 7. Going back 144 slots is
    // exactly three days, so Tuesday slot 1 becomes Saturday slot 1.
    EXPECT_EQ(traffic::lf_slotsBack({1, 0}, 2), (core::WeekSlot{7, 46}));  // Monday 00:15, 2 back: Sunday 23:00
    EXPECT_EQ(traffic::lf_slotsBack({3, 10}, 4), (core::WeekSlot{3, 6}));
    EXPECT_EQ(traffic::lf_slotsBack({2, 1}, 48 * 3), (core::WeekSlot{6, 1}));  // more than a day back
    // A plain comparison of the numbers would put weekday 7 after weekday 1. The order has to hold
    // across the turn of the week, or an aircraft parked late on Sunday would seem newer than one
    // parked on Monday.
    EXPECT_TRUE(traffic::lf_weekSlotBefore({7, 47}, {1, 0}));  // Monday follows Sunday
    EXPECT_FALSE(traffic::lf_weekSlotBefore({1, 0}, {7, 47}));
    EXPECT_TRUE(traffic::lf_weekSlotBefore({2, 5}, {2, 6}));
}

TEST_F(StaticParking, SearchExclusionRules) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::set<std::string> expected;  // callsigns found
    };
    // Every case starts from the same two stands, KLM1 on S1 and KLM2 on S2, both valid at kNow,
    // and changes one thing. An expected set with one callsign therefore shows both that the rule
    // applied and that it left the other stand alone.
    const std::vector<Case> cases{
        {"both options at noon", [] {}, {"KLM1", "KLM2"}},
        {"an option flying now is left out",
         [] { traffic::g_collectedCallsigns = {"KLM1"}; }, {"KLM2"}},
        {"also as a ghost", [] { traffic::g_collectedCallsigns = {"KLM1_"}; }, {"KLM2"}},
        {"also by its couple callsign", [] { airports::g_stands[0].options[0].coupleCallsign = "KLM9";
                                             traffic::g_collectedCallsigns = {"KLM9"}; }, {"KLM2"}},
        {"one registration on two stands: the second is left out",
         [] { airports::g_stands[1].options[0].registration = "PH-AAA"; }, {"KLM1"}},
        {"a live aircraft at a stand with its callsign",
         [] { traffic::g_liveAtStand.push_back({"KLM2", 3, 5}); }, {"KLM1"}},
        {"another weekday does not count", [] { airports::g_stands[1].options[0].day = 2; }, {"KLM1"}},
        {"with WEEK on every weekday counts",
         [] {
             airports::g_stands[1].options[0].day = 2;
             core::WEEK.setValue(true);
         },
         {"KLM1", "KLM2"}},
        {"a blocked stand", [] { airports::g_stands[0].blocked = true; }, {"KLM2"}},
        {"a soft option is not searched in the real pass", [] { airports::g_stands[1].options[0].soft = true; }, {"KLM1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        airports::g_stands.clear();
        standsInARow(2);
        airports::g_stands[0].options.push_back(lf_option("KLM1", "PH-AAA", kNow));
        airports::g_stands[1].options.push_back(lf_option("KLM2", "PH-BBB", kNow));
        traffic::g_collectedCallsigns.clear();
        traffic::g_liveAtStand.clear();
        core::WEEK.setValue(false);
        // Exclusions are not written into the options' `number`, so rebuilding the stands is no
        // substitute for clearing them. Without this call one case's exclusions could carry over
        // into the next.
        traffic::lf_clearExcludedOptions();
        // This comes after the stands are filled and the globals reset, since the cases edit the
        // options in place and set the globals that were just cleared.
        c.arrange();
        std::vector<traffic::FitCandidate> found;
        std::vector<traffic::FitCandidate> chosen;
        traffic::lf_searchStands(kNow, false, 0, found, chosen);
        std::set<std::string> callsigns;
        for (const auto& f : found) callsigns.insert(f.callsign);
        // The number would drop to 0 if an exclusion were made by using up the option itself, and
        // the learned data would then lose an aircraft that merely happens to be flying now.
        EXPECT_EQ(callsigns, c.expected);
        // Left out for this calculation only: the learned data keep every option.
        for (const auto& stand : airports::g_stands) EXPECT_EQ(stand.options[0].number, 1U);
    }
    // WEEK is a global parameter that outlives the test, so it is put back whatever the last case
    // left in it.
    core::WEEK.setValue(false);
}

TEST_F(StaticParking, TheSearchLooksBackOverMidnight) {
    // The clock is moved along with the slot passed to the search, so both say Monday slot 0.
    clock->set(1717373700);  // Monday 00:15, slot 0
    standsInARow(1);
    airports::g_stands[0].options.push_back(lf_option("KLM1", "PH-AAA", {7, 46}));
    std::vector<traffic::FitCandidate> found;
    std::vector<traffic::FitCandidate> chosen;
    // One slot back from Monday slot 0 is Sunday slot 47, where the option has no bit set. Two
    // slots back is Sunday slot 46, where it has, and the candidate records that distance as its
    // offset.
    traffic::lf_searchStands({1, 0}, false, 1, found, chosen);
    EXPECT_TRUE(found.empty());
    traffic::lf_searchStands({1, 0}, false, 2, found, chosen);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].offset, 2);
}

TEST_F(StaticParking, AnAircraftWithACoupleStaysOnlyWhenItsNextHalfHourIsSet) {
    standsInARow(2);
    auto leaving = lf_option("KLM1", "PH-AAA", kNow, "KLM1B");
    auto staying = lf_option("KLM2", "PH-BBB", kNow, "KLM2B");
    // KLM2 is still there at 12:30, in slot 25, so it stays. KLM1 has slot 24 only and is about to
    // leave, which later makes its tail number the couple callsign.
    staying.hours.set(kNow.slot + 1);
    airports::g_stands[0].options.push_back(leaving);
    airports::g_stands[1].options.push_back(staying);
    std::vector<traffic::FitCandidate> found;
    std::vector<traffic::FitCandidate> chosen;
    traffic::lf_searchStands(kNow, false, 0, found, chosen);
    ASSERT_EQ(found.size(), 2U);
    // The candidates come in the order of the stands, so index 0 is KLM1 on S1.
    EXPECT_FALSE(found[0].stays);
    EXPECT_TRUE(found[1].stays);
}

TEST_F(StaticParking, TheTrimPicksAtRandomAndFreesTheStandsItDrops) {
    standsInARow(10);
    for (std::size_t i = 0; i < 10; ++i)
        airports::g_stands[i].options.push_back(lf_option("KLM" + std::to_string(i), "PH-" + std::to_string(i), kNow));
    // Ten candidates at 30% leave three, so seven are dropped in each run. Their registrations
    // differ, so the rule against one registration on two stands removes none of them beforehand.
    core::parking_percentage.setValue(30);
    std::set<std::string> everChosen;
    for (int run = 0; run < 20; ++run) {
        traffic::lf_calculateStaticParking();
        // Still three after the later runs: each calculation replaces the positions of the one
        // before instead of adding to them.
        ASSERT_EQ(traffic::g_staticPositions.size(), 3U);
        for (const auto& p : traffic::g_staticPositions) everChosen.insert(p.callsign);
        std::size_t taken = 0;
        for (const auto& s : airports::g_stands) taken += s.taken ? 1 : 0;
        // A dropped candidate must give its stand back. If `taken` stayed set, the stand would
        // count as occupied with no aircraft on it.
        EXPECT_EQ(taken, 3U);
    }
    // A fixed choice would give just 3 callsigns over the 20 runs. With an even random choice of 3
    // from 10, seeing 5 or fewer is so unlikely that the check doesn't fail by chance.
    EXPECT_GT(everChosen.size(), 5U);  // not always the first stands of the file
}

TEST_F(StaticParking, ParkedTrafficIsPlacedFirstAndLearnedOptionsFillUpToTheWantedCount) {
    standsInARow(10);
    core::parking_percentage.setValue(30);
    for (std::size_t i = 0; i < 10; ++i)
        airports::g_stands[i].options.push_back(lf_option("KLM" + std::to_string(i), "PH-" + std::to_string(i), kNow));
    // Two records against a wanted count of 3 leave room for one learned option. It can't be KLM4
    // or KLM5, whose stands 5 and 6 are already taken by PT1 and PT2.
    fetched.records = {ptRecord(0x484001, "PT1", 5, 2), ptRecord(0x484002, "PT2", 6, 1)};
    traffic::lf_calculateStaticParking();
    const std::set<std::string> callsigns = positionCallsigns();
    EXPECT_EQ(callsigns.size(), 3U);
    EXPECT_TRUE(callsigns.contains("PT1"));
    EXPECT_TRUE(callsigns.contains("PT2"));
    // The busy flag is still set here, since the calculation only lists the positions; the
    // aircraft themselves are made by the filler.
    EXPECT_TRUE(core::g_mainWindow.parkingBusy.load());
    EXPECT_TRUE(logged("2 parking positions from PT"));
    // Oldest first: the filler takes the youngest from the back.
    EXPECT_GE(traffic::g_staticPositions.front().age, traffic::g_staticPositions.back().age);
}

// The parked traffic is fetched on a worker: the tick goes on while the service answers,
// and the calculation ends on the first tick after the answer.
TEST_F(StaticParking, TheFetchDoesNotHoldUpTheTick) {
    standsInARow(4);
    // The promise holds the worker inside the fetcher until the test lets it go. The fetcher
    // refers to these locals, so the checks before set_value are EXPECTs: an ASSERT could leave
    // the test while the worker still uses them.
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<bool> returned{false};
    traffic::gf_setParkedFetcher(
        [&](const feed::ParkedFetchRequest&) {
            answered.wait();
            feed::ParkedFetchResult result{true, {ptRecord(0x484001, "PT1", 2, 1)}};
            returned.store(true);
            return result;
        },
        false);
    traffic::lf_calculateStaticParking();
    EXPECT_TRUE(traffic::lf_parkedFetchPending());
    tick(3);  // the ticks run while the service has not answered
    EXPECT_TRUE(traffic::lf_parkedFetchPending());
    EXPECT_TRUE(traffic::g_staticPositions.empty());
    answer.set_value();
    // `returned` is set just before the fetcher returns, so the result may not be ready at the
    // first tick after it, and the loop goes on until the fetch is taken in. The bound turns a
    // fetch that never ends into a failed test instead of a hang.
    for (int i = 0; i < 100000 && traffic::lf_parkedFetchPending(); ++i) {
        if (returned.load()) tick();
        std::this_thread::yield();
    }
    EXPECT_FALSE(traffic::lf_parkedFetchPending());
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);
    EXPECT_EQ(traffic::g_staticPositions[0].callsign, "PT1");
}

TEST_F(StaticParking, AParameterFaultOfTheServiceEndsTheRunThroughTheTick) {
    standsInARow(2);
    traffic::gf_setParkedFetcher(
        [](const feed::ParkedFetchRequest&) -> feed::ParkedFetchResult {
            // The exception is thrown on the worker. It must not escape there or from
            // lf_calculateStaticParking, but be kept and thrown again on the thread that serves
            // the fetch.
            throw nwk::SysErrorException(400, "RT API parameter fault");
        },
        false);
    traffic::lf_calculateStaticParking();
    bool thrown = false;
    for (int i = 0; i < 100000 && traffic::lf_parkedFetchPending() && !thrown; ++i) {
        try {
            // Called directly instead of through tick(), so the test can catch the exception at
            // the place where it comes out.
            traffic::lf_serveParkedFetch();
        } catch (const nwk::SysErrorException&) {
            thrown = true;
        }
        std::this_thread::yield();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(StaticParking, ParkedTrafficOnlyUsesNoLearnedOptionAndOrdersOldestFirst) {
    standsInARow(4);
    airports::g_stands[0].options.push_back(lf_option("KLM1", "PH-AAA", kNow));
    core::RT_PARKTRAFFIC_ONLY.setValue(true);
    // The ages 1, 4 and 2 are out of order on purpose: the expected order PT2, PT3, PT1 is that of
    // the ages 4, 2, 1 and not that of the records or stands. S1 stays free although its learned
    // option KLM1 would fit.
    fetched.records = {ptRecord(0x484001, "PT1", 2, 1), ptRecord(0x484002, "PT2", 3, 4), ptRecord(0x484003, "PT3", 4, 2)};
    traffic::lf_calculateStaticParking();
    // Reset before the first ASSERT, which would leave the test on failure and keep the global
    // parameter set for the tests after it.
    core::RT_PARKTRAFFIC_ONLY.setValue(false);
    ASSERT_EQ(traffic::g_staticPositions.size(), 3U);
    EXPECT_EQ(traffic::g_staticPositions[0].callsign, "PT2");
    EXPECT_EQ(traffic::g_staticPositions[1].callsign, "PT3");
    EXPECT_EQ(traffic::g_staticPositions[2].callsign, "PT1");
}

TEST_F(StaticParking, ParkedTrafficExclusionRules) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool placed;
    };
    // Each case blocks the same record, address 0x484001 and callsign PT1 on stand 1, in one way.
    // The live aircraft XYZ shares just the address, so the callsign can't be what keeps the
    // record out.
    const std::vector<Case> cases{
        {"a free stand", [] {}, true},
        {"its address flies now", [] { traffic::g_collectedHexIds = {0x484001}; }, false},
        {"its callsign flies now", [] { traffic::g_collectedCallsigns = {"PT1"}; }, false},
        {"a live aircraft has its callsign", [this] { addLive("PT1", traffic::StateInSim); }, false},
        {"a live aircraft has its address", [this] { addLive("XYZ", traffic::StateInSim, 0x484001); }, false},
        {"the reserved stand", [] { airports::g_stands[0].blocked = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        standsInARow(2);
        traffic::g_collectedHexIds.clear();
        traffic::g_collectedCallsigns.clear();
        c.arrange();
        traffic::lf_placeParkTrafficAircraft(5, ptRecord(0x484001, "PT1", 1, 1));
        EXPECT_EQ(traffic::g_staticPositions.size(), c.placed ? 1U : 0U);
    }
}

TEST_F(StaticParking, AnOlderRecordLeavesANewerParkedAircraftInPlace) {
    standsInARow(2);
    ParkedAircraft& p = addParked("PT9*", traffic::StateInSim, 1);
    p.fromParkedTraffic = true;
    p.model = "B738";
    // Parked since slot 23. A record of age 2 dates from slot 22 and is older, so the parked
    // aircraft keeps the stand; one of age 0 dates from slot 24 and is newer, so it takes the
    // stand over.
    p.parkedSince = traffic::lf_slotsBack(kNow, 1).packed();
    traffic::lf_placeParkTrafficAircraft(5, ptRecord(0x484001, "PT1", 1, 2));
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);
    // The aircraft that stays is entered as a position itself, its callsign without the star, so
    // it counts among the placed ones and is marked as not to be created again.
    EXPECT_EQ(traffic::g_staticPositions[0].callsign, "PT9");
    EXPECT_TRUE(traffic::g_staticPositions[0].alreadyParked);
    EXPECT_EQ(p.state, traffic::StateInSim);
    // A newer record displaces it: the aircraft goes.
    traffic::g_staticPositions.clear();
    // Clearing the list doesn't free the stand. The flag is reset as well, so the second record
    // meets the stand as it was before the first.
    airports::g_stands[0].taken = false;
    traffic::lf_placeParkTrafficAircraft(5, ptRecord(0x484002, "PT2", 1, 0));
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);
    EXPECT_EQ(traffic::g_staticPositions[0].callsign, "PT2");
    EXPECT_EQ(p.state, traffic::StateRemoving);
    EXPECT_FALSE(traffic::g_removeQueue.empty());
}

// The id 17 is used just when the callsign is empty. The star marks a static parked aircraft and
// is added once, after trailing underscores are removed, so KLM1__ becomes KLM1* and not KLM1__*.
TEST(ParkedTailNumber, Rules) {
    struct Case {
        const char* name;
        std::string callsign;
        std::string couple;
        bool stays;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"no callsign: airline, id and a star", "", "", true, "KLM17*"},
        {"staying: its callsign", "KLM1234", "KLM1235", true, "KLM1234*"},
        {"leaving: its couple callsign", "KLM1234", "KLM1235", false, "KLM1235*"},
        {"no second star", "KLM1*", "", true, "KLM1*"},
        {"trailing underscores go first", "KLM1__", "", true, "KLM1*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaticPosition p;
        p.airline = "KLM";
        p.callsign = c.callsign;
        p.coupleCallsign = c.couple;
        p.stays = c.stays;
        EXPECT_EQ(traffic::lf_parkedTailNumber(p, 17), c.expected);
    }
}

TEST_F(StaticParking, ParkedIdsWrapWithoutZeroAndSkipIdsInUse) {
    traffic::g_parkedIdCounter = 9998;
    EXPECT_EQ(traffic::lf_nextParkedId(), 9999U);
    EXPECT_EQ(traffic::lf_nextParkedId(), 1U);
    addParked("A*", traffic::StateInSim);  // id 1
    ParkedAircraft& second = addParked("B*", traffic::StateInSim);
    second.id = 2;
    // From 9999 the counter wraps to 1. Ids 1 and 2 belong to the two parked aircraft, so 3 is the
    // next free one; handing out an id in use would make two aircraft indistinguishable by id.
    traffic::g_parkedIdCounter = 9999;
    EXPECT_EQ(traffic::lf_nextParkedId(), 3U);
}

TEST_F(StaticParking, TheFillerCreatesOneAircraftPerPosition) {
    standsInARow(3);
    StaticPosition p;
    p.airline = "KLM";
    p.type = "B738";
    p.standId = 2;
    p.callsign = "KLM1234";
    p.stays = true;
    p.age = 3;
    p.fromParkedTraffic = true;
    traffic::g_staticPositions.push_back(p);
    traffic::lf_fillStaticParking();
    ASSERT_EQ(traffic::g_parkedAircraft.size(), 1U);
    const ParkedAircraft& a = traffic::g_parkedAircraft[0];
    EXPECT_EQ(a.callsign, "KLM1234*");
    EXPECT_EQ(a.state, traffic::StateCreateRequested);
    EXPECT_EQ(a.liveryTitle, "Airliner 737-800 KLM");
    // The age is turned into the half hour the aircraft parked: slot 24 less 3 is slot 21 on the
    // same Monday.
    EXPECT_EQ(core::WeekSlot::fromPacked(a.parkedSince), (core::WeekSlot{1, 21}));
    ASSERT_EQ(traffic::g_parkedCreateQueue.size(), 1U);
    EXPECT_EQ(traffic::g_parkedCreateQueue[0].tailNumber, "KLM1234*");
    EXPECT_EQ(traffic::g_parkedCreateQueue[0].position.OnGround, 1U);
    // A live aircraft on an overlapping stand stops the next one; the position is gone.
    airports::g_stands[2].adjacentStands.push_back(1);
    SimAircraft& live = addLive("KLM77", traffic::StateInSim);
    // The live aircraft stands on stand 1, not on stand 3 itself. The adjacency entered above is
    // what makes it block stand 3.
    parkLive(live, 1);
    p.standId = 3;
    traffic::g_staticPositions.push_back(p);
    traffic::lf_fillStaticParking();
    EXPECT_EQ(traffic::g_parkedAircraft.size(), 1U);
    // A refused position is used up and not kept for another try, so the filler can't get stuck on
    // a stand that stays occupied.
    EXPECT_TRUE(traffic::g_staticPositions.empty());
}

// After an outage of the service its parked aircraft join the static parking again: the demo's
// TRA6107 was put on stand E10 while the live TRA5312's records, back after the outage, already
// stood on it, and the arrival taxied into it. The stand a live arrival's records lead onto stays
// clear; a stand 200 m beyond their end takes its parked aircraft.
TEST_F(StaticParking, TheFillerLeavesClearTheStandALiveArrivalsRecordsLeadOnto) {
    standsInARow(3);
    // The phases make it an arrival: it was airborne before and now taxis. Its records lead from
    // the first stand past the halfway point at 0.054 nm to S2 at 0.108 nm, where the last one is
    // stationary.
    SimAircraft& arrival = addLive("TRA5312", traffic::StateInSim);
    arrival.phase = traffic::PhaseTaxi;
    arrival.previousPhase = traffic::PhaseAirborne;
    arrival.onGround = true;
    for (const double east_nm : {0.054, 0.108}) {
        // The last sample is copied so that the fields not set here keep usable values. It is a
        // copy and not a reference, because the push_back below may move the samples in memory.
        traffic::TrackSample sample = arrival.samples.back();
        sample.lat_deg = lf_east(east_nm).lat_deg;
        sample.lon_deg = lf_east(east_nm).lon_deg;
        sample.stationary = east_nm == 0.108;
        arrival.samples.push_back(sample);
    }
    StaticPosition p;
    p.airline = "KLM";
    p.type = "B738";
    p.callsign = "KLM1234";
    p.stays = true;
    // The same aircraft is offered S2 first and then S3, each with its own fill. The one parked
    // aircraft on S3 shows that S2 was refused and that the refusal doesn't reach a stand 200 m
    // on.
    for (const std::uint32_t standId : {2U, 3U}) {
        p.standId = standId;
        traffic::g_staticPositions.push_back(p);
        traffic::lf_fillStaticParking();
    }
    ASSERT_EQ(traffic::g_parkedAircraft.size(), 1U);
    EXPECT_EQ(traffic::g_parkedAircraft[0].standId, 3U);
    EXPECT_TRUE(logged("S2      : no static parking for KLM1234, live aircraft TRA5312 taxiing onto it"));
}

TEST_F(StaticParking, TheStandLimitRemovesTheLongestStandingLiveAircraft) {
    standsInARow(12);
    // Three aircraft at a limit of three already cost one its place in this call. L1 has the
    // earliest arrival time, 1001, and goes; L2, from 1002, stays.
    core::g_mainWindow.maxPark.store(3);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        SimAircraft& a = addLive("L" + std::to_string(i), traffic::StateInSim);
        parkLive(a, i);
        a.arrivalTime = 1000 + i;
    }
    traffic::lf_enforceStandLimit(true);
    EXPECT_EQ(traffic::g_liveAircraft[0].state, traffic::StateRemoving);
    EXPECT_EQ(traffic::g_liveAircraft[1].state, traffic::StateInSim);
    EXPECT_TRUE(logged("L1       max park exceeded, removed"));
}

TEST_F(StaticParking, TheStandLimitRemovesTheParkedAircraftParkedLongest) {
    standsInARow(12);
    core::g_mainWindow.maxPark.store(3);
    SimAircraft& a = addLive("L1", traffic::StateInSim);
    parkLive(a, 1);
    for (std::uint32_t i = 0; i < 2; ++i) {
        ParkedAircraft& p = addParked("P" + std::to_string(i) + "*", traffic::StateInSim, 2 + i);
        // P0 is parked since slot 20 and P1 since slot 19, so P1 has stood longest although it was
        // added last and has the higher stand number.
        p.parkedSince = core::WeekSlot{1, 20 - i}.packed();
    }
    traffic::lf_enforceStandLimit(true);
    // With one live and two parked aircraft at a limit of three, a parked one gives way and the
    // live one keeps its stand.
    EXPECT_EQ(traffic::g_liveAircraft[0].state, traffic::StateInSim);
    EXPECT_EQ(traffic::g_parkedAircraft[0].state, traffic::StateInSim);
    EXPECT_EQ(traffic::g_parkedAircraft[1].state, traffic::StateRemoving);
    // Named in the log as a live one is: it leaves a stand far from the arrival.
    EXPECT_TRUE(logged("S3: P1*      max park exceeded, removed")) << logText();
}

}  // namespace
}  // namespace traffictest
