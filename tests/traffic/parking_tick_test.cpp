// The parking tick: which airport becomes the park airport, its stands loaded and the static
// parking calculated; the flush when the user flies away; the parked counter and the
// adjustments' treatment of live aircraft standing too long.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/clock.h"
#include "core/parameter_catalogue.h"
#include "core/request_flags.h"
#include "feed/rt_client.h"
#include "simlink/user_aircraft.h"
#include "traffic/parking_adjust.h"
#include "traffic/parking_state.h"
#include "traffic/parking_tick.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_services.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

constexpr std::time_t kMondayNoon = 1717416000;

class ParkingTick : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        clock = std::make_unique<core::FixedWallClock>(kMondayNoon);
        airports::g_airports = {{"EHAM", "AMS", kLat, kLon, -11.0F}};
        traffic::gf_setParkedFetcher([](const feed::ParkedFetchRequest&) { return feed::ParkedFetchResult{true, {}}; },
                                     true);
        traffic::gf_setParkingSources({
            [](const std::string& code) { return code == "EHAM"; },
            [this](const std::string&) {
                ++loads;
                for (int i = 0; i < 4; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
                return std::string();
            },
            [] { return std::optional<std::vector<traffic::ParkAirportEntry>>(std::vector<traffic::ParkAirportEntry>{}); },
            [this](const traffic::ParkAirportEntry& entry) { written.push_back(entry); },
            [] { return std::vector<traffic::ParkAirportEntry>{}; },
        });
        simlink::g_userOnGround.store(true);
        simlink::g_userOnGroundKnown.store(true);
    }
    void TearDown() override {
        traffic::gf_setParkingSources({});
        traffic::gf_setParkedFetcher(nullptr, false);
        airports::g_airports.clear();
        simlink::g_userOnGround.store(false);
        simlink::g_userOnGroundKnown.store(false);
        clock.reset();
        RemovalRules::TearDown();
    }
    void userAt(const core::Position& p) {
        traffic::g_userState.lat_deg = p.lat_deg;
        traffic::g_userState.lon_deg = p.lon_deg;
    }
    // A learned use of a stand: KLM1, a B738, on Mondays at noon (the tests' clock).
    static airports::StandOption klm1OnMondayNoon() {
        airports::StandOption o;
        o.airline = "KLM";
        o.type = "B738";
        o.callsign = "KLM1";
        o.registration = "PH-AAA";
        o.day = 1;
        o.hours.set(24);
        o.number = 1;
        return o;
    }
    std::unique_ptr<core::FixedWallClock> clock;
    int loads = 0;
    std::vector<traffic::ParkAirportEntry> written;
};

// The parked-traffic service: unreached while `reached` is false, then answering the
// service's TRA6107 parked on the stand; `fetches` counts the requests.
void lf_answerTra6107WhenReached(const bool& reached, std::size_t stand, int& fetches) {
    traffic::gf_setParkedFetcher(
        [&reached, &fetches, stand](const feed::ParkedFetchRequest&) {
            ++fetches;
            feed::ParkedFetchResult result;
            result.unreached = !reached;
            result.ok = reached;
            if (reached) {
                feed::ParkedTrafficRecord r;
                r.hexId = 0x484c4d;
                r.callsign = "TRA6107";
                r.airline = "TRA";
                r.model = "B738";
                r.lat_deg = airports::g_stands[stand].latitude;
                r.lon_deg = airports::g_stands[stand].longitude;
                result.records.push_back(r);
            }
            return result;
        },
        true);
}

TEST_F(ParkingTick, OnTheGroundWithinFiveNauticalMiles) {
    struct Case {
        double dist_nm;
        bool parkAirport;
    };
    for (const Case& c : std::vector<Case>{{4.9, true}, {5.1, false}}) {
        SCOPED_TRACE(c.dist_nm);
        reset();
        loads = 0;
        userAt(core::gf_destinationPoint({kLat, kLon}, 0.0, c.dist_nm * core::kFeetPerNm));
        traffic::lf_parkingTick(true);
        EXPECT_EQ(airports::g_parkAirportCode, c.parkAirport ? "EHAM" : "");
        EXPECT_EQ(loads, c.parkAirport ? 1 : 0);
    }
}

TEST_F(ParkingTick, AnUnsetUserPositionIsNeverUsed) {
    userAt({0.0, 0.0});
    traffic::lf_parkingTick(true);
    EXPECT_TRUE(airports::g_parkAirportCode.empty());
}

TEST_F(ParkingTick, TheFirstTickRequestsTheCalculationTheNextLoadsAndCalculates) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(false);
    EXPECT_EQ(airports::g_parkAirportCode, "EHAM");
    EXPECT_TRUE(traffic::g_rereadRequested);
    EXPECT_TRUE(core::g_mainWindow.parkingBusy.load());
    EXPECT_EQ(loads, 0);
    traffic::lf_parkingTick(false);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(airports::g_stands.size(), 4U);
    EXPECT_FALSE(traffic::g_rereadRequested);
    ASSERT_EQ(written.size(), 1U);  // the park-airport list learns the airport
    EXPECT_EQ(written[0].code, "EHAM");
}

// The calculation's status lines cover the load's word that the learned file could not be
// read whole: once the parking is done, the window says it again.
TEST_F(ParkingTick, TheWindowSaysAgainThatTheLearnedFileIsKept) {
    traffic::ParkingSources sources = traffic::gf_parkingSources();
    sources.loadStands = [this](const std::string&) {
        for (int i = 0; i < 4; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
        airports::g_parkAirportLearnedUnreadable = true;
        airports::g_parkAirportFilePath = "airports/archive/stock/EHAM.xml";
        return std::string();
    };
    traffic::gf_setParkingSources(sources);
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());  // nothing to park: done at once
    EXPECT_NE(core::g_mainWindow.statusText().find("could not be read whole: EHAM runs without learned data"),
              std::string::npos)
        << core::g_mainWindow.statusText();
    airports::g_parkAirportLearnedUnreadable = false;
    airports::g_parkAirportFilePath.clear();
}

TEST_F(ParkingTick, FlyingOutOfRangeFlushesThePark) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    ASSERT_EQ(airports::g_stands.size(), 4U);
    ParkedAircraft& parked = addParked("P1*", traffic::StateInSim, 2);
    SimAircraft& live = addLive("KLM1", traffic::StateInSim);
    parkLive(live, 1);
    simlink::g_userOnGround.store(false);
    userAt(core::gf_destinationPoint({kLat, kLon}, 0.0, (core::AIRPORT_RANGE.value() + 1.0) * core::kFeetPerNm));
    traffic::lf_parkingTick(false);
    EXPECT_TRUE(airports::g_parkAirportCode.empty());
    EXPECT_TRUE(airports::g_stands.empty());
    EXPECT_EQ(parked.state, traffic::StateRemoving);
    EXPECT_EQ(live.state, traffic::StateRemoving);
    EXPECT_EQ(live.standId, 0U);  // no stand number of the old list survives
    EXPECT_TRUE(logged("is out of sight"));
}

TEST_F(ParkingTick, TheParkedAgeCounterAveragesTheHalfHoursParked) {
    for (std::uint32_t ago : {2U, 6U}) {
        ParkedAircraft& p = addParked("P*", traffic::StateInSim);
        p.parkedSince = core::WeekSlot{1, 24 - ago}.packed();
    }
    EXPECT_EQ(traffic::lf_updateParkedCounter(true), 2U);
    EXPECT_FLOAT_EQ(core::g_mainWindow.staticAverageFit.load(), 2.5F);  // (2 + 6) / 4 + 0.5
}

TEST_F(ParkingTick, LiveAircraftStandingTooLongAreRemovedByTheAdjustment) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto minutesAgo = [&](int m) { return (now - std::chrono::minutes(m)).count(); };
    SimAircraft& airliner = addLive("KLM1", traffic::StateInSim);
    parkLive(airliner, 1).arrivalTime = minutesAgo(91);
    SimAircraft& heavy = addLive("KLM2", traffic::StateInSim);
    parkLive(heavy, 2).arrivalTime = minutesAgo(170);
    heavy.category = core::Heavy;
    SimAircraft& fresh = addLive("KLM3", traffic::StateInSim);
    parkLive(fresh, 3).arrivalTime = minutesAgo(10);
    traffic::lf_buildLiveAtStand();
    EXPECT_EQ(airliner.state, traffic::StateRemoving);
    EXPECT_EQ(heavy.state, traffic::StateInSim);
    ASSERT_EQ(traffic::g_liveAtStand.size(), 2U);
    EXPECT_EQ(traffic::g_liveAtStand[0].callsign, "KLM3");  // fewest minutes first
    core::INITIAL_LOAD_ONLY.setValue(true);
    SimAircraft& old = addLive("KLM4", traffic::StateInSim);
    parkLive(old, 4).arrivalTime = minutesAgo(300);
    traffic::lf_buildLiveAtStand();
    core::INITIAL_LOAD_ONLY.setValue(false);
    EXPECT_EQ(old.state, traffic::StateInSim);
}

TEST_F(ParkingTick, TheAdjustmentKeepsAnExpectedParkedAircraftAndRemovesAnUnexpectedOne) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    ASSERT_EQ(airports::g_stands.size(), 4U);
    airports::StandOption o = klm1OnMondayNoon();
    o.hours.set(25);
    airports::g_stands[0].options.push_back(o);
    core::parking_percentage.setValue(50);
    const auto learned = [&](const std::string& callsign, std::uint32_t stand) -> ParkedAircraft& {
        ParkedAircraft& p = addParked(callsign + "*", traffic::StateInSim, stand);
        p.airline = "KLM";
        p.model = "B738";
        p.coupleFirst = callsign;
        p.parkedSince = core::WeekSlot{1, 23}.packed();
        return p;
    };
    ParkedAircraft& expected = learned("KLM1", 1);
    ParkedAircraft& unexpected = learned("KLM2", 2);
    traffic::lf_adjustParking(false);
    EXPECT_EQ(expected.state, traffic::StateInSim);
    EXPECT_EQ(unexpected.state, traffic::StateRemoving);
    EXPECT_TRUE(traffic::g_staticPositions.empty());  // the expected one is already there
    EXPECT_TRUE(logged("Parking adjustments: 1 to be removed, 0 to be added"));
}

// The parking is calculated while the service cannot be reached ("0 parking positions from
// PT"): the learned options fill the stands, KLM1 on S1, where the service's parked TRA6107
// stands. Once the service answers again (not before), the parking is redone with the
// service's parked aircraft: TRA6107 takes S1, and KLM1, placed there only for want of it, goes.
TEST_F(ParkingTick, AParkingThatRanWithoutTheServicesParkedAircraftIsRedoneOnceItAnswersAgain) {
    int fetches = 0;
    bool reached = false;
    lf_answerTra6107WhenReached(reached, 0, fetches);
    core::parking_percentage.setValue(100);
    feed::g_rtTrafficClient.outageShown = true;
    feed::g_rtTrafficClient.feedTime_s = 1717415000.0;
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    ASSERT_EQ(fetches, 1);
    EXPECT_TRUE(logged("0 parking positions from PT"));
    EXPECT_TRUE(logged("Static parking without the traffic service's parked aircraft: the service cannot be reached, "
                       "they follow once it answers again"));
    // The learned KLM1 was created on S1 meanwhile.
    ParkedAircraft& learned = addParked("KLM1*", traffic::StateInSim, 1);
    learned.airline = "KLM";
    learned.model = "B738";
    learned.coupleFirst = "KLM1";
    learned.parkedSince = core::WeekSlot{1, 24}.packed();

    traffic::lf_parkingTick(false);
    EXPECT_EQ(fetches, 1) << "the service has not answered yet";
    feed::g_rtTrafficClient.feedTime_s = 1717416000.0;  // newer records
    traffic::lf_parkingTick(false);
    EXPECT_EQ(fetches, 1) << "the outage is not over";

    reached = true;
    feed::g_rtTrafficClient.outageShown = false;
    traffic::lf_parkingTick(false);
    ASSERT_EQ(fetches, 2);
    EXPECT_EQ(learned.state, traffic::StateRemoving);
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);
    EXPECT_EQ(traffic::g_staticPositions[0].callsign, "TRA6107");
    EXPECT_EQ(traffic::g_staticPositions[0].standId, 1U);
    EXPECT_TRUE(logged("1 parking position from PT"));
    traffic::lf_parkingTick(false);
    EXPECT_EQ(fetches, 2) << "redone once";
    feed::g_rtTrafficClient.feedTime_s = 0.0;
}

// "Airport static parking active:" (red, the parking controls greyed) ends at the traffic tick
// that hands the parking's last aircraft to the simulator, after a calculation as after the
// redo that follows an outage: never left to the next parking tick, up to 16 s later (after an
// outage's redo the line stayed red 13 s past the last placement). It stays while a
// calculation is asked for, or the main loop's adjustment has begun, and nothing is placed yet.
TEST_F(ParkingTick, StaticParkingEndsOnceItsLastAircraftIsHandedToTheSimulator) {
    installLiveries({{"KLM", "B738", "Airliner 737-800 KLM"}, {"TRA", "B738", "Airliner 737-800 Transavia"}});
    core::parking_percentage.setValue(100);
    bool reached = true;
    int fetches = 0;
    lf_answerTra6107WhenReached(reached, 1, fetches);
    // Ticks until the positions are placed and handed over, then one more: the ticks it took.
    const auto tickUntilHandedOver = [this] {
        int ticks = 0;
        while ((!traffic::g_staticPositions.empty() || !traffic::g_parkedCreateQueue.empty()) && ticks < 500)
            tick(), ++ticks;
        tick();
        return ticks + 1;
    };
    const auto createdBySimulator = [] {
        for (ParkedAircraft& p : traffic::g_parkedAircraft)
            if (p.state == traffic::StateCreateRequested) p.state = traffic::StateInSim, p.objectId = 500 + p.id;
    };
    const auto parkingShownActive = [] {
        return core::g_mainWindow.parkingBusy.load() || !core::g_mainWindow.parkingOk.load();
    };
    userAt({kLat, kLon});

    SCOPED_TRACE("a calculation");
    traffic::ParkingSources sources = traffic::gf_parkingSources();
    sources.loadStands = [this](const std::string&) {
        for (int i = 0; i < 4; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
        airports::g_stands[0].options.push_back(klm1OnMondayNoon());
        return std::string();
    };
    traffic::gf_setParkingSources(sources);
    traffic::lf_parkingTick(true);
    ASSERT_EQ(traffic::g_staticPositions.size(), 2U);  // TRA6107 on S2, the learned KLM1 on S1
    ASSERT_TRUE(parkingShownActive());
    EXPECT_LE(tickUntilHandedOver(), 200);
    EXPECT_FALSE(parkingShownActive());
    EXPECT_EQ(traffic::g_parkedAircraft.size(), 2U);

    SCOPED_TRACE("the redo after an outage");
    traffic::lf_endParkAirport();
    reset();
    userAt({kLat, kLon});
    reached = false;
    feed::g_rtTrafficClient.outageShown = true;
    feed::g_rtTrafficClient.feedTime_s = 1717415000.0;
    traffic::lf_parkingTick(true);
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);  // KLM1 only
    tickUntilHandedOver();
    ASSERT_FALSE(parkingShownActive());
    createdBySimulator();
    reached = true;
    feed::g_rtTrafficClient.outageShown = false;
    feed::g_rtTrafficClient.feedTime_s = 1717416000.0;  // newer records
    traffic::lf_parkingTick(false);
    const std::string log = logText();
    ASSERT_GT(log.rfind("1 parking position from PT"), log.rfind("0 parking positions from PT")) << "redone";
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);  // TRA6107
    ASSERT_TRUE(parkingShownActive());
    EXPECT_LE(tickUntilHandedOver(), 200);
    EXPECT_FALSE(parkingShownActive());
    feed::g_rtTrafficClient.feedTime_s = 0.0;

    SCOPED_TRACE("still to be made");
    traffic::lf_requestCalculation(false);
    tick(200);
    EXPECT_TRUE(core::g_mainWindow.parkingBusy.load()) << "a calculation asked for";
    traffic::lf_parkingTick(false);  // it runs
    tickUntilHandedOver();
    ASSERT_FALSE(core::g_mainWindow.parkingBusy.load());
    core::g_parkingAdjustRunning.store(true);
    traffic::gf_disableParkingControls();
    tick(200);
    EXPECT_TRUE(core::g_mainWindow.parkingBusy.load()) << "the main loop's adjustment begun";
    core::g_parkingAdjustRunning.store(false);
}

// An adjustment whose parked traffic cannot be fetched changes nothing: the service's parked
// aircraft are not known now, which is no news that they left.
TEST_F(ParkingTick, AnAdjustmentThatCannotFetchTheParkedTrafficLeavesTheParkedAircraft) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    ASSERT_EQ(airports::g_stands.size(), 4U);
    ParkedAircraft& fromService = addParked("TRA6107*", traffic::StateInSim, 1);
    fromService.fromParkedTraffic = true;
    core::RT_PARKTRAFFIC_ONLY.setValue(true);
    traffic::gf_setParkedFetcher(
        [](const feed::ParkedFetchRequest&) {
            feed::ParkedFetchResult result;
            result.unreached = true;
            return result;
        },
        true);
    traffic::lf_adjustParking(false);
    EXPECT_EQ(fromService.state, traffic::StateInSim);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());
    core::RT_PARKTRAFFIC_ONLY.setValue(false);
}

// The parking band shows its counters once the stands are read: the stand count and the wanted
// count are known then, before the parked traffic answers the calculation.
TEST_F(ParkingTick, TheBandsCountersAreKnownWhenTheStandsAreRead) {
    std::optional<std::pair<std::int32_t, std::int32_t>> shownAtTheFetch;  // stands, max park
    traffic::gf_setParkedFetcher(
        [&](const feed::ParkedFetchRequest&) {
            if (core::g_mainWindow.parkAirportActive.load())
                shownAtTheFetch.emplace(core::g_mainWindow.standCount.load(), core::g_mainWindow.maxPark.load());
            return feed::ParkedFetchResult{true, {}};
        },
        true);
    core::parking_percentage.setValue(50);
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    ASSERT_TRUE(shownAtTheFetch.has_value()) << "the band shows the counters when the stands are read";
    EXPECT_EQ(shownAtTheFetch->first, 4);
    EXPECT_EQ(shownAtTheFetch->second, 2);
}

// "Airport parking:" is red while a calculation or an adjustment is under way and back in its
// normal colour once its aircraft are created (or there were none to create); it stays red for
// parking that could not be made.
TEST_F(ParkingTick, AirportParkingIsRedOnlyWhileParkingIsUnderWayOrFailed) {
    const auto withOption = [this](const std::string&) {
        for (int i = 0; i < 4; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
        airports::g_stands[0].options.push_back(klm1OnMondayNoon());
        return std::string();
    };
    const auto parkedTraffic = [](bool ok) {
        traffic::gf_setParkedFetcher(
            [ok](const feed::ParkedFetchRequest&) { return feed::ParkedFetchResult{ok, {}}; }, true);
    };
    const auto labelNormal = [] { return core::g_mainWindow.parkingOk.load(); };
    const auto anew = [this] {  // the user arrives at the airport again
        traffic::lf_endParkAirport();
        reset();
        userAt({kLat, kLon});
    };
    traffic::ParkingSources sources = traffic::gf_parkingSources();
    sources.loadStands = withOption;
    traffic::gf_setParkingSources(sources);
    userAt({kLat, kLon});

    // A calculation with an aircraft to create: red until it is created.
    traffic::lf_parkingTick(true);
    ASSERT_EQ(traffic::g_staticPositions.size(), 1U);
    EXPECT_TRUE(core::g_mainWindow.parkingBusy.load());
    EXPECT_FALSE(labelNormal());
    traffic::g_staticPositions.clear();  // created
    traffic::lf_parkingTick(false);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());
    EXPECT_TRUE(labelNormal());

    // An adjustment with nothing to add: red while it runs, normal when the tick ends it.
    airports::g_stands[0].options.clear();
    core::g_mainWindow.parkingBusy.store(true);
    traffic::lf_adjustParking(false);
    EXPECT_FALSE(labelNormal());
    traffic::lf_parkingTick(false);
    EXPECT_TRUE(labelNormal());

    // A calculation with nothing to create is done at once.
    anew();
    sources.loadStands = [this](const std::string&) {
        for (int i = 0; i < 4; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
        return std::string();
    };
    traffic::gf_setParkingSources(sources);
    traffic::lf_parkingTick(true);
    EXPECT_EQ(airports::g_stands.size(), 4U);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());
    EXPECT_TRUE(labelNormal());

    // Parked traffic only, and the parked traffic cannot be fetched: nothing could be parked.
    anew();
    core::RT_PARKTRAFFIC_ONLY.setValue(true);
    parkedTraffic(false);
    traffic::lf_parkingTick(true);
    traffic::lf_parkingTick(false);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());
    EXPECT_FALSE(labelNormal());
    // The same in an adjustment.
    parkedTraffic(true);
    core::g_mainWindow.parkingBusy.store(true);
    traffic::lf_adjustParking(false);
    traffic::lf_parkingTick(false);
    EXPECT_TRUE(labelNormal()) << "the parked traffic answered";
    parkedTraffic(false);
    core::g_mainWindow.parkingBusy.store(true);
    traffic::lf_adjustParking(false);
    traffic::lf_parkingTick(false);
    EXPECT_FALSE(labelNormal());
    core::RT_PARKTRAFFIC_ONLY.setValue(false);
    parkedTraffic(true);

    // Stands that cannot be loaded: no calculation, red.
    anew();
    traffic::lf_parkingTick(true);
    ASSERT_TRUE(labelNormal());
    anew();
    sources.loadStands = [](const std::string&) { return std::string("EHAM.xml found, but could not be loaded"); };
    traffic::gf_setParkingSources(sources);
    traffic::lf_parkingTick(true);
    EXPECT_TRUE(airports::g_parkAirportCode.empty());
    EXPECT_FALSE(labelNormal());
    for (int tick = 0; tick < 3; ++tick) traffic::lf_parkingTick(false);  // tried again, in vain
    EXPECT_FALSE(labelNormal());
}

TEST_F(ParkingTick, AMovedReservedStandIsBlockedInPlaceOfTheOld) {
    userAt({kLat, kLon});
    traffic::lf_parkingTick(true);
    core::g_mainWindow.reservedStandText.set("S1");
    core::g_mainWindow.userStandText.set("");
    airports::g_stands[0].blocked = true;
    traffic::ParkingSources sources = traffic::gf_parkingSources();
    sources.readParkAirports = [] {
        return std::optional<std::vector<traffic::ParkAirportEntry>>(
            std::vector<traffic::ParkAirportEntry>{{"EHAM", "S2", {kLat, kLon}, 0.0}});
    };
    traffic::gf_setParkingSources(sources);
    std::string message;
    ASSERT_TRUE(traffic::gf_checkReservedStand(true, message));
    EXPECT_EQ(message, "reserved stand changed from \"S1\" to \"S2\"");
    EXPECT_FALSE(airports::g_stands[0].blocked);
    EXPECT_TRUE(airports::g_stands[1].blocked);
    EXPECT_EQ(core::g_mainWindow.reservedStandText.get(), "S2");
    ASSERT_TRUE(traffic::gf_checkReservedStand(true, message));
    EXPECT_EQ(message, "park airports and stands are okay");
    core::g_mainWindow.reservedStandText.set("");
}

// Soft learning is for airports whose parking file knows little: its real quality factor, as
// the load gives it out, below 45 (whatever the stands' own statistics say), or few stands.
TEST_F(ParkingTick, SoftLearningIsDecidedOnTheFilesQualityFactor) {
    struct Case {
        const char* name;
        airports::QualityFactors quality;
        int stands;
        bool allowed;
    };
    const Case cases[] = {
        {"a file saying 60/10", {60, 10}, 20, false},
        {"45 and 20 stands", {45, 0}, 20, false},
        {"44", {44, 0}, 20, true},
        {"60/10 but 19 stands", {60, 10}, 19, true},
        {"no factors", {-1, -1}, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        traffic::ParkingSources sources = traffic::gf_parkingSources();
        sources.loadStands = [&](const std::string&) {
            // Stands without options: their statistics would say "no value".
            for (int i = 0; i < c.stands; ++i) addStand("S" + std::to_string(i + 1), lf_east(0.1 * (i + 1)));
            airports::g_parkAirportQuality = c.quality;
            return std::string();
        };
        traffic::gf_setParkingSources(sources);
        core::LEARN_SOFT.setValue(true);
        airports::g_parkAirportSettingsChanged = false;
        userAt({kLat, kLon});
        traffic::lf_parkingTick(true);
        ASSERT_EQ(airports::g_stands.size(), static_cast<std::size_t>(c.stands));
        EXPECT_EQ(traffic::g_softLearningAllowed, c.allowed);
        EXPECT_EQ(core::LEARN_SOFT.value(), c.allowed);
        EXPECT_EQ(airports::g_parkAirportSettingsChanged.load(), !c.allowed);
    }
    airports::g_parkAirportQuality = {};
}

TEST_F(ParkingTick, TestRange) {
    airports::StandOption o;
    o.hours.set(3);
    std::int32_t before = 0;
    EXPECT_TRUE(traffic::testRange(o, 5, 2, before));
    EXPECT_FALSE(traffic::testRange(o, 5, 1, before));
    EXPECT_FALSE(traffic::testRange(o, 1, 4, before));
    EXPECT_EQ(before, 3);
    EXPECT_FALSE(traffic::testRange(o, 60, 2, before));  // logged, counted as false
}

}  // namespace
}  // namespace traffictest
