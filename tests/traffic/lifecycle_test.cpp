// A live aircraft from its first record to its creation request, and its removal: the
// matching of records, the reconciliation's early exits, the live-count limit and the
// marking for removal.
#include <gtest/gtest.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/geo.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "traffic/live_lifecycle.h"
#include "simlink/user_aircraft.h"
#include "traffic/record_matching.h"
#include "traffic/sim_event_handling.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

constexpr double kUserLat = 52.0;
constexpr double kUserLon = 4.0;

// Two records of one aircraft 20 s apart, the older due on tick 1000 when handed at tick 0.
std::vector<feed::LiveTrafficRecord> twoRecords(RecordSpec wanted) {
    std::vector<feed::LiveTrafficRecord> records{gf_record(wanted)};
    wanted.time_s += 20.0;
    wanted.lat_deg += 0.02;  // a second sample at the same place would fail the sample check
    records.push_back(gf_record(wanted));
    return records;
}

class Lifecycle : public TrafficTest {
protected:
    traffic::SimAircraft* live(std::uint32_t hexId) { return traffic::lf_liveByHexId(hexId); }

    // An aircraft in the simulator at a distance north of the user.
    traffic::SimAircraft& addInSim(std::uint32_t hexId, double north_nm) {
        feed::LiveTrafficRecord record = gf_record({.hexId = hexId, .callsign = fmt::format("KLM{}", hexId % 100000)});
        core::InjectedAircraft head(record);
        head.hexId = hexId;
        auto& aircraft = traffic::g_liveAircraft.emplace_back(traffic::TrackSample::from(record), head, 1000.0);
        aircraft.state = traffic::StateInSim;
        aircraft.objectId = hexId % 100000 + 10;
        aircraft.lat_deg = kUserLat + north_nm / 60.0;
        aircraft.lon_deg = kUserLon;
        return aircraft;
    }
    void placeUser() {
        traffic::g_userState.lat_deg = kUserLat;
        traffic::g_userState.lon_deg = kUserLon;
    }
};

// A created aircraft is moved from the simulator's report on, from its creation pose: one that
// moves is prepared when its first position is due, in the air as on a taxiway, so that it is
// created where its records then put it (prepared 3 s ahead for a wait of 2 s before it moved,
// a taxi created 2.5 s early stood where it appeared, then set off at its record's speed within
// a frame); one that stands, 1 s ahead.
TEST_F(Lifecycle, AMovingAircraftIsPreparedWhenItsFirstPositionIsDueAStandingOneASecondAhead) {
    struct Case {
        const char* name;
        bool airborne;
        double speed_kt;
        std::int32_t lead;
    };
    const Case cases[] = {{"airborne", true, 300.0, 0}, {"taxiing", false, 10.0, 0}, {"standing", false, 0.0, 100}};
    for (const Case& c : cases) {
        traffic::gf_resetTrafficState();
        hand(twoRecords({.alt_ft = c.airborne ? 12000.0 : 0.0, .speed_kt = c.speed_kt, .airborne = c.airborne}), 30);
        tickTo(1000 - c.lead);
        ASSERT_NE(live(0x484000), nullptr) << c.name;
        ASSERT_EQ(live(0x484000)->oldest().dueTick, 1000) << c.name;
        EXPECT_EQ(live(0x484000)->state, traffic::StateNew) << c.name;
        tick();
        EXPECT_EQ(live(0x484000)->state, traffic::StateCreateRequested) << c.name;
    }
}

// Created in the air, an aircraft points along its first record's track, not the bearing to the
// next record (the track midway along the leg, swung by the records' scatter): a glider circling
// at 10°/s appeared 14° off the feed's track. Without a track (0 and a leg not heading north) the
// bearing stands in.
TEST_F(Lifecycle, AnAircraftCreatedInTheAirPointsAlongItsTrack) {
    struct Case {
        const char* name;
        double track_deg;
        double heading_deg;
    };
    for (const Case& c : std::vector<Case>{{"track given", 80.0, 80.0}, {"no track", 0.0, 90.0}}) {
        traffic::gf_resetTrafficState();
        RecordSpec first{.speed_kt = 300.0, .track_deg = c.track_deg};
        RecordSpec second = first;
        second.time_s += 20.0;
        second.lon_deg += 0.05;  // due east of the first
        hand({gf_record(first), gf_record(second)}, 30);
        tickTo(1000);  // the first record due at 1000
        tick();
        ASSERT_NE(live(0x484000), nullptr) << c.name;
        ASSERT_EQ(live(0x484000)->state, traffic::StateCreateRequested) << c.name;
        EXPECT_NEAR(live(0x484000)->heading_rad / core::kRadiansPerDegree, c.heading_deg, 0.5) << c.name;
    }
}

TEST_F(Lifecycle, AnAircraftWithASingleRecordIsNeverCreated) {
    hand({gf_record({})}, 30);
    tickTo(3000);  // due at 3000; a moving aircraft is looked at when it is due
    ASSERT_NE(live(0x484000), nullptr);
    tick();
    EXPECT_EQ(live(0x484000), nullptr);
    EXPECT_TRUE(traffic::g_createHexIds.empty());
}

TEST_F(Lifecycle, CallsignsThatCannotBeShownEraseTheAircraftUnlessTheRegistrationStandsIn) {
    catalogue::g_dbaseRegistrations["PH-BXA"] = {"KLM", "B738", "", false};
    struct Case {
        std::string callsign;
        std::string registration;
        std::string block;
        std::string created;  // the callsign it is created with; empty: erased
    };
    const Case cases[] = {
        {"KLM123456", "", "", ""},
        {"", "", "", ""},
        {"@@@@@@@@", "", "", ""},
        {"", "PH-BXA", "", "PH-BXA"},
        {"@@@@@@@@", "PH-BXA", "", "PH-BXA"},
        {"KLM12345", "", "", "KLM12345"},
        {"KLM1", "", "KLM1", ""},
        {"KLM2", "", "KLM1", "KLM2"},
    };
    for (const Case& c : cases) {
        traffic::gf_resetTrafficState();
        core::BLOCK_CALLSIGN.setValue(c.block);
        hand(twoRecords({.callsign = c.callsign, .registration = c.registration}), 30);
        tickTo(1950);
        const traffic::SimAircraft* aircraft = live(0x484000);
        if (c.created.empty()) {
            EXPECT_EQ(aircraft, nullptr) << "'" << c.callsign << "' " << c.registration;
        } else {
            ASSERT_NE(aircraft, nullptr) << "'" << c.callsign << "' " << c.registration;
            EXPECT_EQ(aircraft->state, traffic::StateCreateRequested) << c.callsign;
            EXPECT_EQ(aircraft->callsign, c.created);
        }
    }
}

TEST_F(Lifecycle, AnAircraftWithoutLiveryIsListedOnceAndNotTriedAgain) {
    hand(twoRecords({.hexId = 0x3C0001, .callsign = "DLH400", .model = "B77W"}), 30);
    hand(twoRecords({.hexId = 0x3C0002, .callsign = "DLH402", .model = "B77W"}), 30);
    tickTo(1950);
    EXPECT_EQ(traffic::g_unmatchedList, std::set<std::string>{"DLH B77W"});
    EXPECT_TRUE(traffic::g_liveAircraft.empty());
    EXPECT_EQ(traffic::g_trafficCounts.unmatched.load(), 1u) << "the second one was not matched at all";
    traffic::gf_logUnmatched();
    EXPECT_NE(logText().find("No match found for: \nDLH B77W\n"), std::string::npos);
}

TEST_F(Lifecycle, RecordsMeetTheirAircraftOrAreDropped) {
    core::LIGHT_AIRCRAFT.setValue(false);
    // An aircraft being removed swallows its records.
    hand(twoRecords({}), 30);
    tick();
    live(0x484000)->state = traffic::StateRemoving;
    hand({gf_record({.time_s = 1100.0})}, 30);
    // The same callsign and type under another address is the same aircraft.
    hand({gf_record({.hexId = 0x484001, .time_s = 1100.0})}, 30);
    // No type, no registration: nothing to create.
    hand({gf_record({.hexId = 0x484002, .callsign = "XYZ1", .model = ""})}, 30);
    // A light aircraft while they are off.
    hand({gf_record({.hexId = 0x484003, .callsign = "PHABC", .model = "C172"})}, 30);
    tick();
    ASSERT_EQ(traffic::g_liveAircraft.size(), 1u);
    EXPECT_EQ(traffic::g_liveAircraft[0].samples.size(), 2u);
}

TEST_F(Lifecycle, TheAltitudeFilterLeavesAircraftNearTheParkAirportToTheParking) {
    struct Case {
        const char* parkAirport;
        double alt_ft;
        bool passes;
    };
    const Case cases[] = {{"", 50.0, true},         {"EHAM", 150.0, false}, {"EHAM", 161.0, true},
                          {"EHAM", 0.0, true},       {"EHAM", 10000.0, true}, {"EHAM", -80.0, true},
                          {"EHAM", 9999.0, true},    {"EHAM", 41.0, false}};
    for (const Case& c : cases) {
        airports::g_parkAirportCode = c.parkAirport;
        airports::g_parkAirportAltitude_ft = 40.0;
        EXPECT_EQ(traffic::lf_passesAltitudeFilter(gf_record({.alt_ft = c.alt_ft})), c.passes)
            << c.parkAirport << " " << c.alt_ft;
    }
    airports::g_parkAirportCode.clear();
}

TEST_F(Lifecycle, WithSixInTheSimulatorOnlyANearerNewAircraftGetsInAndTheFarthestLeaves) {
    core::MAX_LIVE.setValue(6);
    placeUser();
    for (std::uint32_t i = 1; i <= 6; ++i) addInSim(0x400000 + i, static_cast<double>(i));
    auto prepare = [&](std::uint32_t hexId, double north_nm) -> traffic::SimAircraft& {
        for (auto& r : twoRecords({.hexId = hexId, .callsign = fmt::format("BAW{}", hexId % 1000), .model = "A320",
                                   .lat_deg = kUserLat + north_nm / 60.0, .lon_deg = kUserLon}))
            traffic::lf_matchTrafficRecord(r);
        traffic::SimAircraft& aircraft = *live(hexId);
        traffic::lf_reconcileWithTraffic(aircraft, aircraft.oldest().dueTick);
        return aircraft;
    };
    EXPECT_TRUE(prepare(0x500001, 10.0).erase) << "farther than all six";
    EXPECT_TRUE(traffic::g_removeQueue.empty());
    traffic::SimAircraft& nearer = prepare(0x500002, 3.5);
    EXPECT_FALSE(nearer.erase);
    EXPECT_EQ(nearer.state, traffic::StateCreateRequested);
    EXPECT_EQ(live(0x400006)->state, traffic::StateRemoving) << "the farthest makes place";
    EXPECT_EQ(traffic::g_removeQueue.size(), 1u);
}

TEST_F(Lifecycle, LoweringTheLiveLimitRemovesTheFarthestOneByOne) {
    placeUser();
    for (std::uint32_t i = 1; i <= 230; ++i) addInSim(0x400000 + i, 0.2 * i);
    core::MAX_LIVE.setValue(200);
    traffic::gf_syncLiveCount();
    ASSERT_EQ(traffic::g_removeQueue.size(), 30u);
    for (std::uint32_t i = 1; i <= 230; ++i)
        EXPECT_EQ(live(0x400000 + i)->state, i > 200 ? traffic::StateRemoving : traffic::StateInSim) << i;
    EXPECT_EQ(traffic::g_removeQueue.front(), live(0x400000 + 230)->objectId) << "farthest first";
}

TEST_F(Lifecycle, MarkingForRemovalFreesTheStandQueuesTheObjectOnceAndForgetsTheQuery) {
    airports::g_stands.push_back(airports::Stand("B12", {}, 52.3, 4.76, 0.0, 40.0, false, false, false));
    airports::g_stands[0].number = 1;
    airports::g_stands[0].occupied = true;
    placeUser();
    traffic::SimAircraft& aircraft = addInSim(0x400001, 1.0);
    aircraft.standId = 1;
    traffic::g_queriedObjectId = aircraft.objectId;
    core::CALLSIGN_2_OBJECTID.setValue(aircraft.callsign);
    core::g_mainWindow.callsignQueryText.set("= 11");

    traffic::gf_markForRemoval(aircraft);
    traffic::gf_markForRemoval(aircraft);
    EXPECT_EQ(traffic::g_removeQueue, std::deque<std::uint32_t>{aircraft.objectId});
    EXPECT_FALSE(airports::g_stands[0].occupied);
    EXPECT_EQ(traffic::g_queriedObjectId, 0u);
    EXPECT_EQ(core::CALLSIGN_2_OBJECTID.value(), "");
    EXPECT_EQ(core::g_mainWindow.callsignQueryText.get(), "");

    traffic::SimAircraft& uncreated = addInSim(0x400002, 2.0);
    uncreated.objectId = 0;
    traffic::gf_markForRemoval(uncreated);
    EXPECT_EQ(traffic::g_removeQueue.size(), 1u);
    EXPECT_NE(logText().find("removing act"), std::string::npos);
}

TEST_F(Lifecycle, DroppingAQueuedCreationErasesItsAircraftAtTheEndOfTheNextTick) {
    hand(twoRecords({}), 30);
    hand(twoRecords({.hexId = 0x484001, .callsign = "KLM2"}), 30);
    tickTo(1003);  // both prepared at 1000, when their first positions are due
    ASSERT_EQ(traffic::g_liveCreateQueue.size(), 2u);
    EXPECT_TRUE(traffic::gf_dropPendingLiveCreatesOf("KLM1234"));
    EXPECT_FALSE(traffic::gf_dropPendingLiveCreatesOf("KLM1234"));
    ASSERT_EQ(traffic::g_liveCreateQueue.size(), 1u);
    EXPECT_EQ(traffic::g_liveCreateQueue.front().tailNumber, "KLM2");
    tick();
    EXPECT_EQ(live(0x484000), nullptr);
    EXPECT_NE(live(0x484001), nullptr);
}

TEST_F(Lifecycle, FlushingTheStaticParkedRemovesThemAndDropsTheirQueuedCreations) {
    auto parked = [](std::uint32_t id, std::uint32_t state, std::uint32_t objectId) {
        traffic::ParkedAircraft aircraft;
        aircraft.id = id;
        aircraft.state = state;
        aircraft.objectId = objectId;
        aircraft.callsign = fmt::format("PARK{}*", id);
        traffic::g_parkedAircraft.push_back(aircraft);
    };
    parked(1, traffic::StateInSim, 501);
    parked(2, traffic::StateCreateRequested, 0);  // handed to the link already
    parked(3, traffic::StateCreateRequested, 0);  // still queued here
    simlink::CreateRequest queued;
    queued.id = 3;
    traffic::g_parkedCreateQueue.push_back(queued);

    traffic::gf_removeAllStaticParked();
    EXPECT_EQ(traffic::g_removeQueue, std::deque<std::uint32_t>{501});
    EXPECT_TRUE(traffic::g_parkedCreateQueue.empty());
    ASSERT_EQ(traffic::g_parkedAircraft.size(), 2u);
    EXPECT_EQ(traffic::g_parkedAircraft[0].state, traffic::StateRemoving);
    EXPECT_TRUE(traffic::g_parkedAircraft[1].removeWhenCreated);
}

// The park airport with one stand, A1, heading 90°; aircraft on the ground near it.
class StandTaking : public Lifecycle {
protected:
    static constexpr double kStandLat = 52.3100;
    static constexpr double kStandLon = 4.7600;

    void SetUp() override {
        Lifecycle::SetUp();
        airports::detail::resetAirportLists();
        airports::g_airports.push_back({"EHAM", "AMS", 52.3086, 4.7639, -11.0F});
        airports::g_parkAirportCode = "EHAM";
        airports::g_stands.push_back(
            airports::Stand("A1", {}, kStandLat, kStandLon, core::kPi / 2.0, 40.0, true, false, false));
        airports::g_stands[0].number = 1;
    }
    void TearDown() override {
        airports::g_parkAirportCode.clear();
        airports::detail::resetAirportLists();
        simlink::g_userOnGround.store(false);
        Lifecycle::TearDown();
    }
    // Two ground records `apart_m` apart (eastwards), the first `off_m` north of the stand.
    traffic::SimAircraft& prepare(double off_m, double apart_m, double speed_kt) {
        const core::Position first =
            core::gf_destinationPoint({kStandLat, kStandLon}, 0.0, off_m / core::kMetresPerNm * core::kFeetPerNm);
        const core::Position second =
            core::gf_destinationPoint(first, core::kPi / 2.0, apart_m / core::kMetresPerNm * core::kFeetPerNm);
        const RecordSpec wanted{.lat_deg = first.lat_deg, .lon_deg = first.lon_deg, .alt_ft = 0.0,
                              .speed_kt = speed_kt, .airborne = false};
        RecordSpec later = wanted;
        later.time_s += 20.0;
        later.lat_deg = second.lat_deg;
        later.lon_deg = second.lon_deg;
        traffic::lf_matchTrafficRecord(gf_record(wanted));
        traffic::lf_matchTrafficRecord(gf_record(later));
        traffic::SimAircraft& aircraft = *live(0x484000);
        traffic::lf_reconcileWithTraffic(aircraft, aircraft.oldest().dueTick);
        return aircraft;
    }
};

TEST_F(StandTaking, AStandingAircraftWithin55MetresTakesTheStandExactly) {
    traffic::SimAircraft& aircraft = prepare(20.0, 0.0, 0.0);
    ASSERT_FALSE(aircraft.erase);
    EXPECT_EQ(aircraft.state, traffic::StateCreateRequested);
    EXPECT_EQ(aircraft.phase, traffic::PhaseAtStand);
    EXPECT_EQ(aircraft.standId, 1u);
    EXPECT_TRUE(aircraft.cargoStand);
    EXPECT_TRUE(airports::g_stands[0].occupied);
    ASSERT_EQ(aircraft.samples.size(), 1u);
    EXPECT_TRUE(aircraft.oldest().stationary);
    EXPECT_EQ(aircraft.oldest().groundSpeed_kt, 0.0);
    EXPECT_EQ(aircraft.lat_deg, kStandLat);
    EXPECT_EQ(aircraft.lon_deg, kStandLon);
    EXPECT_DOUBLE_EQ(aircraft.oldest().track_deg, 90.0);
    EXPECT_DOUBLE_EQ(aircraft.heading_rad, core::kPi / 2.0);
}

TEST_F(StandTaking, AnAircraftMovingOnFromItsFirstPositionTaxis) {
    traffic::SimAircraft& aircraft = prepare(20.0, 40.0, 3.0);
    EXPECT_EQ(aircraft.state, traffic::StateCreateRequested);
    EXPECT_EQ(aircraft.phase, traffic::PhaseTaxi);
    EXPECT_EQ(aircraft.standId, 0u);
    EXPECT_FALSE(airports::g_stands[0].occupied);
}

TEST_F(StandTaking, TheStandOfTheUserIsNotTaken) {
    core::COLLISION_USER_GND.setValue(false);
    simlink::g_userOnGround.store(true);
    traffic::g_userState.lat_deg = kStandLat;
    traffic::g_userState.lon_deg = kStandLon;
    EXPECT_TRUE(prepare(20.0, 0.0, 0.0).erase);
    EXPECT_FALSE(airports::g_stands[0].occupied);
}

TEST_F(StandTaking, AStandingAircraftAwayFromAnyStandDropsItsOldestSampleAndWaits) {
    traffic::SimAircraft& aircraft = prepare(100.0, 0.0, 0.0);
    EXPECT_FALSE(aircraft.erase);
    EXPECT_EQ(aircraft.state, traffic::StateNew);
    EXPECT_EQ(aircraft.samples.size(), 1u);
}

TEST_F(StandTaking, TheReservedStandIsNotTakenAtCreation) {
    core::g_mainWindow.reservedStandText.set("A1");
    const bool erased = prepare(20.0, 0.0, 0.0).erase;
    core::g_mainWindow.reservedStandText.set("");
    EXPECT_TRUE(erased);
    EXPECT_FALSE(airports::g_stands[0].occupied);
}

// Taken at creation as on arrival: the static parked aircraft there makes place, and the
// aircraft's use of the stand is learned.
TEST_F(StandTaking, TakingAStandAtCreationMakesPlaceAndLearnsTheRealOption) {
    traffic::ParkedAircraft& parked = traffic::g_parkedAircraft.emplace_back();
    parked.callsign = "KLM9*";
    parked.state = traffic::StateInSim;
    parked.objectId = 900;
    parked.id = 1;
    parked.standId = 1;
    const RecordSpec standing{.callsign = "KLM1234", .lat_deg = kStandLat, .lon_deg = kStandLon, .alt_ft = 0.0,
                              .speed_kt = 0.0, .airborne = false, .registration = "PH-BXA"};
    RecordSpec later = standing;
    later.time_s += 20.0;
    traffic::lf_matchTrafficRecord(gf_record(standing));
    traffic::lf_matchTrafficRecord(gf_record(later));
    traffic::SimAircraft& aircraft = *live(0x484000);
    traffic::lf_reconcileWithTraffic(aircraft, aircraft.oldest().dueTick);
    ASSERT_EQ(aircraft.standId, 1u);
    EXPECT_EQ(parked.state, traffic::StateRemoving);
    ASSERT_EQ(airports::g_stands[0].options.size(), 1u);
    EXPECT_EQ(airports::g_stands[0].options[0].registration, "PH-BXA");
    EXPECT_TRUE(airports::g_stands[0].realOptions.contains(0x484000));
}

// A callsign change at a stand takes the aircraft out of the simulator and brings it back
// under the new callsign: it comes back on its own stand, not on a free neighbour.
TEST_F(StandTaking, AnAircraftRecreatedAtItsStandKeepsThatStand) {
    const core::Position next =
        core::gf_destinationPoint({kStandLat, kStandLon}, core::kPi / 2.0, 45.0 / core::kMetresPerNm * core::kFeetPerNm);
    airports::g_stands.push_back(
        airports::Stand("A2", {}, next.lat_deg, next.lon_deg, core::kPi / 2.0, 40.0, false, false, false));
    airports::g_stands[1].number = 2;
    traffic::SimAircraft& aircraft = prepare(0.0, 0.0, 0.0);
    ASSERT_EQ(aircraft.standId, 1u);
    aircraft.samples.push_back(aircraft.oldest());  // the feed still reports it there
    aircraft.objectId = 1001;
    aircraft.state = traffic::StateLiveryChange;

    traffic::lf_handleSimEvent({1001, 0, 0, simlink::kRemovedBySim, 0, 0});
    ASSERT_EQ(aircraft.state, traffic::StateNew);
    traffic::lf_reconcileWithTraffic(aircraft, aircraft.oldest().dueTick);
    EXPECT_FALSE(aircraft.erase);
    EXPECT_EQ(aircraft.state, traffic::StateCreateRequested);
    EXPECT_EQ(aircraft.phase, traffic::PhaseAtStand);
    EXPECT_EQ(aircraft.standId, 1u);
    EXPECT_TRUE(airports::g_stands[0].occupied);
    EXPECT_FALSE(airports::g_stands[1].occupied);
}

TEST_F(Lifecycle, WantedParkedCount) {
    struct Case {
        int stands;
        int percentage;
        std::int64_t wanted;
    };
    const Case cases[] = {{300, 30, 90}, {10, 25, 3}, {10, 35, 4}, {3, 30, 1}, {3, 50, 2},
                          {1, 100, 1},   {0, 30, 1},  {4, 0, 0},   {5, 10, 1}};
    for (const Case& c : cases) {
        airports::g_stands.clear();
        for (int i = 0; i < c.stands; ++i)
            airports::g_stands.push_back(airports::Stand("S", {}, 52.0, 4.0, 0.0, 40.0, false, false, false));
        core::parking_percentage.setValue(c.percentage);
        EXPECT_EQ(traffic::gf_wantedParkedCount(), c.wanted) << c.stands << " " << c.percentage;
        EXPECT_EQ(core::g_mainWindow.maxPark.load(), c.wanted);
    }
}

}  // namespace
}  // namespace traffictest
