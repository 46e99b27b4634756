// The simulator's events applied to the aircraft, and the first lights of a created aircraft.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/run_flags.h"
#include "simlink/flight_plan.h"
#include "support/log_capture.h"
#include "support/sim_link_harness.h"
#include "traffic/live_lifecycle.h"
#include "traffic/sim_event_handling.h"
#include "traffic/traffic_services.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

using simlink::SimEvent;

class SimEvents : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        ASSERT_TRUE(link.connect());
        std::filesystem::create_directories(work / "orig_dest");
        simlink::g_flightPlanFolder = work / "orig_dest";
        link.sim->clearCalls();
    }
    void TearDown() override {
        simlink::g_flightPlanFolder.clear();
        core::g_exitRequested.store(false);
        core::g_exitCode.store(core::kExitNotYetSet);
        TrafficTest::TearDown();
    }

    // An aircraft with two samples, as the reconciliation leaves it.
    traffic::SimAircraft& addLive(std::uint32_t hexId, const std::string& callsign, std::uint32_t state,
                                  bool airborne = true) {
        const RecordSpec wanted{.hexId = hexId,
                              .callsign = callsign,
                              .alt_ft = airborne ? 12000.0 : 0.0,
                              .speed_kt = airborne ? 300.0 : 10.0,
                              .airborne = airborne};
        feed::LiveTrafficRecord first = gf_record(wanted);
        core::InjectedAircraft head(first);
        head.hexId = hexId;
        head.category = core::Large;
        head.liveryTitle = "Airliner 737-800 KLM";
        auto& aircraft = traffic::g_liveAircraft.emplace_back(traffic::TrackSample::from(first), head, 1000.0);
        RecordSpec second = wanted;
        second.time_s += 10.0;
        aircraft.samples.push_back(traffic::TrackSample::from(gf_record(second)));
        aircraft.state = state;
        aircraft.setPhase(airborne ? traffic::PhaseAirborne : traffic::PhaseTaxi);
        aircraft.alt_ft = wanted.alt_ft;
        return aircraft;
    }
    traffic::SimAircraft* live(std::uint32_t hexId) { return traffic::lf_liveByHexId(hexId); }

    void post(const SimEvent& event) { simlink::gf_postSimEvent(event); }
    void drain(int times = 1) {
        for (int i = 0; i < times; ++i) traffic::gf_processSimEvents();
    }

    int callsOf(const std::string& function, std::uint32_t id, std::uint32_t value) {
        int n = 0;
        for (const auto& call : link.sim->calls()) n += call.function == function && call.id == id && call.value == value;
        return n;
    }
    // The last value queued for each client event of the object.
    std::map<std::uint32_t, std::uint32_t> queuedEvents(std::uint32_t objectId) {
        std::lock_guard lock(simlink::g_simQueueMutex);
        std::map<std::uint32_t, std::uint32_t> events;
        for (const auto& e : simlink::g_clientEventQueue)
            if (e.objectId == objectId) events[e.eventId] = e.value;
        return events;
    }

    testsupport::SimLinkHarness link;
};

TEST_F(SimEvents, ACreationForAnAddressNoLongerListedIsDropped) {
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 2500});
    drain();
    EXPECT_TRUE(traffic::g_lightEvents.empty());
    EXPECT_EQ(traffic::g_trafficCounts.created.load(), 0u);
}

// The aircraft is in the simulator, and moved, from the simulator's report on; its lights are
// toggled at the 50th and 100th waiting tick and set up at the 200th. Declared in the simulator
// only then, every aircraft stood 2 s where it appeared and then set off at once.
TEST_F(SimEvents, ACreatedAircraftIsInTheSimulatorAtOnceToggledTwiceAndSetUpAfterTwoSeconds) {
    addLive(0x484001, "KLM1", traffic::StateCreateRequested);
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 2500});
    drain();
    ASSERT_EQ(live(0x484001)->objectId, 1001u);
    EXPECT_EQ(live(0x484001)->state, traffic::StateInSim);
    EXPECT_EQ(live(0x484001)->motion.heightAboveGround_ft, 2500);
    EXPECT_EQ(callsOf("RequestDataOnSimObject", simlink::kReqRestingAttitude, simlink::kDefRestingAttitude), 1) << "centre of gravity asked";
    ASSERT_EQ(traffic::g_lightEvents.size(), 1u);

    // The event's own drain was waiting tick 1.
    std::vector<int> toggledAt;
    for (int waited = 2; waited <= 200; ++waited) {
        const int before = callsOf("TransmitClientEvent", 1001, simlink::kAllLightsToggle);
        drain();
        if (callsOf("TransmitClientEvent", 1001, simlink::kAllLightsToggle) > before) toggledAt.push_back(waited);
        ASSERT_FALSE(queuedEvents(1001).contains(simlink::kNavLightsSet)) << waited;
    }
    EXPECT_EQ(toggledAt, (std::vector<int>{50, 100}));
    drain();
    EXPECT_EQ(live(0x484001)->state, traffic::StateInSim);
    EXPECT_TRUE(traffic::g_lightEvents.empty());

    // Airborne at 12000 ft, 2500 ft above the ground.
    const auto events = queuedEvents(1001);
    const std::map<std::uint32_t, std::uint32_t> lights = {
        {simlink::kNavLightsSet, 1},  {simlink::kBeaconLightsSet, 1}, {simlink::kLandingLightsSet, 0},
        {simlink::kTaxiLightsSet, 0}, {simlink::kStrobesSet, 1},      {simlink::kLogoLightsSet, 0},
        {simlink::kCabinLightsSet, 1}};
    for (const auto& [event, value] : lights) EXPECT_EQ(events.at(event), value) << event;
    EXPECT_TRUE(events.contains(simlink::kEngineAutoStart));
}

TEST_F(SimEvents, AnAircraftMarkedForRemovalBeforeTheSimulatorReportedItLeavesAtOnce) {
    auto& aircraft = addLive(0x484001, "KLM1", traffic::StateCreateRequested);
    traffic::gf_markForRemoval(aircraft);  // no object id yet: nothing to queue
    EXPECT_TRUE(traffic::g_removeQueue.empty());
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 2500});
    drain();
    EXPECT_EQ(traffic::g_removeQueue, std::deque<std::uint32_t>{1001});
    EXPECT_TRUE(traffic::g_lightEvents.empty());
    EXPECT_FALSE(aircraft.hasFlightPlan);
    // The simulator's removal then erases it.
    post({1001, 0, 0, simlink::kRemovedBySim, 0, 0});
    drain();
    EXPECT_TRUE(traffic::g_liveAircraft.empty());
}

// A static parked aircraft is declared in the simulator 2 s after its report, with the
// object id of its report; one the flush asked to go leaves at once.
TEST_F(SimEvents, AReportedStaticParkedAircraftIsDeclaredInTheSimulatorAfterItsWait) {
    core::LOG.setValue(true);
    testsupport::LogCapture log;
    for (const std::uint32_t id : {5u, 6u}) {
        traffic::ParkedAircraft parked;
        parked.id = id;
        parked.callsign = fmt::format("PARK{}*", id);
        parked.state = traffic::StateCreateRequested;
        parked.removeWhenCreated = id == 6;
        traffic::g_parkedAircraft.push_back(parked);
    }
    post({1005, 5, 0, simlink::kParkedCreated, 0, 0});
    post({1006, 6, 0, simlink::kParkedCreated, 0, 0});
    drain(200);
    for (const auto& parked : traffic::g_parkedAircraft) {
        EXPECT_EQ(parked.state, traffic::StateCreateRequested) << parked.id;
        EXPECT_EQ(parked.objectId, 0u) << parked.id;
    }
    EXPECT_EQ(callsOf("TransmitClientEvent", 1005, simlink::kAllLightsToggle), 0) << "no toggle for parked ones";

    drain();
    EXPECT_EQ(traffic::g_parkedAircraft[0].state, traffic::StateInSim);
    EXPECT_EQ(traffic::g_parkedAircraft[0].objectId, 1005u);
    EXPECT_EQ(traffic::g_parkedAircraft[1].state, traffic::StateRemoving);
    EXPECT_EQ(traffic::g_removeQueue, (std::deque<std::uint32_t>{1006}));
    EXPECT_TRUE(traffic::g_lightEvents.empty());
    EXPECT_NE(log.text().find("PARK5*   parked sid==0?"), std::string::npos) << log.text();
}

TEST_F(SimEvents, TheExitTakesOutAircraftStillWaitingForTheirLights) {
    auto& flying = addLive(0x484001, "KLM1", traffic::StateInSim);
    flying.objectId = 1001;
    addLive(0x484002, "KLM2", traffic::StateCreateRequested);
    addLive(0x484003, "KLM3", traffic::StateCreateRequested);  // not reported yet
    traffic::ParkedAircraft parked;
    parked.id = 5;
    parked.state = traffic::StateCreateRequested;
    traffic::g_parkedAircraft.push_back(parked);
    post({1002, 0x484002, 0, simlink::kLiveCreated, 0, 2500});
    post({1005, 5, 0, simlink::kParkedCreated, 0, 0});
    drain(20);

    traffic::gf_takeTrafficOutOfSimulator();
    std::vector<std::uint32_t> sent;
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        sent = simlink::g_removeObjectQueue;
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{1001, 1002, 1005}));
    EXPECT_TRUE(live(0x484003)->removeWhenCreated);
}

// The exit logs the parking band's counts as the window shows them, before it takes the
// aircraft out: the demo's summary holds its park map against this line.
TEST_F(SimEvents, TheExitLogsTheParkingBandsCountsFirst) {
    testsupport::LogCapture log;
    airports::g_parkAirportCode = "EHAM";
    core::g_mainWindow.standCount.store(39);
    auto& atStand = addLive(0x484001, "TRA5312", traffic::StateInSim, false);
    atStand.phase = traffic::PhaseAtStand;
    addLive(0x484002, "KLM2", traffic::StateInSim);
    for (const std::uint32_t state : {traffic::StateInSim, traffic::StateRemoving, traffic::StateCreateRequested}) {
        traffic::ParkedAircraft parked;
        parked.id = static_cast<std::uint32_t>(traffic::g_parkedAircraft.size()) + 1;
        parked.state = state;
        traffic::g_parkedAircraft.push_back(parked);
    }

    traffic::gf_takeTrafficOutOfSimulator();
    EXPECT_NE(log.text().find("Parking at EHAM: # stands 39, parked live 1, parked static 2"), std::string::npos)
        << log.text();
    EXPECT_EQ(core::g_mainWindow.parkedLive.load(), 1);
    EXPECT_EQ(core::g_mainWindow.parkedStatic.load(), 2);
    airports::g_parkAirportCode.clear();
    core::g_mainWindow.standCount.store(0);
}

TEST_F(SimEvents, ATaxiingAircraftGetsTaxiLightsAndFlaps) {
    addLive(0x484001, "KLM1", traffic::StateCreateRequested, false);
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 8});
    drain(201);
    ASSERT_EQ(live(0x484001)->state, traffic::StateInSim);
    EXPECT_TRUE(live(0x484001)->onGround);
    const auto events = queuedEvents(1001);
    EXPECT_EQ(events.at(simlink::kTaxiLightsSet), 1u);
    EXPECT_EQ(events.at(simlink::kBeaconLightsSet), 1u);
    EXPECT_EQ(events.at(simlink::kLandingLightsSet), 0u);
    EXPECT_EQ(events.at(simlink::kStrobesSet), 0u);
    EXPECT_EQ(events.at(simlink::kFlapsSet), simlink::kFlapsValues[1]);
    EXPECT_EQ(events.at(simlink::kGearSet), 1u);
}

// Moved from the report on, the aircraft may have begun its take-off roll by the time the
// light event sets it up 2 s later: it is set up for the roll it is on (landing lights and strobes
// on, flaps 1), not taxiing as it was created with its landing lights off.
TEST_F(SimEvents, AnAircraftOnItsTakeOffRollWhenItIsSetUpGetsTheRollsLights) {
    addLive(0x484001, "KLM1", traffic::StateCreateRequested, false);
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 8});
    drain();
    live(0x484001)->motion.takeOffRoll = true;  // begun meanwhile
    drain(200);
    const auto events = queuedEvents(1001);
    EXPECT_EQ(events.at(simlink::kLandingLightsSet), 1u);
    EXPECT_EQ(events.at(simlink::kStrobesSet), 1u);
    EXPECT_EQ(events.at(simlink::kCabinLightsSet), 0u);
    EXPECT_EQ(events.at(simlink::kFlapsSet), simlink::kFlapsValues[1]);
}

// Removed on its take-off roll (a jump of the feed) and created again where its records climb,
// the aircraft is a new object in the air: nothing of the old object's roll stays with it, and
// the simulator's report of the ground below does not put it on the runway. Kept on the ground
// with the old object's roll, a departure created again 165 ft above the runway was put on the
// runway in one frame (-37,953 ft/min) and rolled and lifted off a second time.
TEST_F(SimEvents, AnAircraftCreatedAgainInTheAirKeepsNothingOfItsOldObjectsRoll) {
    auto& aircraft = addLive(0x484001, "KLM1", traffic::StateLiveryChange);  // its records airborne
    aircraft.objectId = 1001;
    aircraft.onGround = true;
    aircraft.motion.takeOffRoll = true;
    aircraft.motion.takeOffCounter = 2;
    aircraft.motion.fixedHeading_rad = 1.0;
    aircraft.vehicle.active = true;
    post({1001, 0, 0, simlink::kRemovedBySim, 0, 0});
    drain();
    ASSERT_EQ(live(0x484001)->state, traffic::StateNew);
    EXPECT_FALSE(live(0x484001)->onGround);
    EXPECT_FALSE(live(0x484001)->motion.takeOffRoll);
    EXPECT_FALSE(live(0x484001)->vehicle.active);
    EXPECT_EQ(live(0x484001)->motion.fixedHeading_rad, 1.0) << "the heading it is to be created with";

    live(0x484001)->state = traffic::StateCreateRequested;
    live(0x484001)->alt_ft = 521.0;
    post({1002, 0x484001, 0, simlink::kLiveCreated, 356.0, 165.0});
    post({1002, 0, 0, simlink::kInRange, 356.0, 165.0});
    drain();
    EXPECT_FALSE(live(0x484001)->onGround);
    EXPECT_DOUBLE_EQ(live(0x484001)->alt_ft, 521.0) << "put on the runway";
}

TEST_F(SimEvents, ALightEntryWhoseAircraftIsGoneIsDroppedAndNeverDeclaresAnother) {
    addLive(0x484001, "KLM1", traffic::StateCreateRequested);
    post({1001, 0x484001, 0, simlink::kLiveCreated, 0, 2500});
    drain();
    traffic::g_liveAircraft.clear();
    drain(250);
    EXPECT_TRUE(traffic::g_lightEvents.empty());
    // The same address comes back and waits for its own creation.
    addLive(0x484001, "KLM1", traffic::StateCreateRequested);
    drain(250);
    EXPECT_EQ(live(0x484001)->state, traffic::StateCreateRequested);
    EXPECT_EQ(live(0x484001)->objectId, 0u);
}

TEST_F(SimEvents, RemovedBySimulatorRecreatesALiveryChangeAndErasesTheOthers) {
    auto& changing = addLive(0x484001, "KLM1", traffic::StateLiveryChange);
    changing.objectId = 1001;
    changing.smallCounterA = 0;
    changing.smallCounterB = 0;
    auto& flying = addLive(0x484002, "KLM2", traffic::StateInSim);
    flying.objectId = 1002;
    flying.hasFlightPlan = true;
    flying.standId = 1;
    airports::g_stands.push_back(airports::Stand("A1", {}, 52.3, 4.76, 0.0, 40.0, false, false, false));
    airports::g_stands[0].number = 1;
    airports::g_stands[0].occupied = true;
    const auto plan = simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(1002);
    std::ofstream(plan) << "plan";

    post({1001, 0, 0, simlink::kRemovedBySim, 0, 0});
    post({1002, 0, 0, simlink::kRemovedBySim, 0, 0});
    drain();
    ASSERT_EQ(traffic::g_liveAircraft.size(), 1u);
    const auto& recreated = traffic::g_liveAircraft.front();
    EXPECT_EQ(recreated.hexId, 0x484001u);
    EXPECT_EQ(recreated.state, traffic::StateNew);
    EXPECT_EQ(recreated.objectId, 0u);
    EXPECT_EQ(recreated.smallCounterA, 5u);
    EXPECT_EQ(recreated.smallCounterB, 4u);
    EXPECT_TRUE(recreated.recreated);
    EXPECT_FALSE(std::filesystem::exists(plan));
    EXPECT_FALSE(airports::g_stands[0].occupied) << "the stand is free again";
    EXPECT_EQ(traffic::g_trafficCounts.removed.load(), 1u);
}

// A flight plan the simulator still holds cannot be deleted: that is logged, and the tick goes on.
TEST_F(SimEvents, AFlightPlanThatCannotBeDeletedIsLeftBehind) {
    auto& flying = addLive(0x484002, "KLM2", traffic::StateInSim);
    flying.objectId = 1002;
    flying.hasFlightPlan = true;
    const auto plan = simlink::g_flightPlanFolder / simlink::gf_flightPlanFileName(1002);
    std::filesystem::create_directories(plan / "held");  // a non-empty folder cannot be removed

    post({1002, 0, 0, simlink::kRemovedBySim, 0, 0});
    EXPECT_NO_THROW(tick());
    EXPECT_TRUE(traffic::g_liveAircraft.empty());
    EXPECT_NE(logText().find(plan.string()), std::string::npos);
}

TEST_F(SimEvents, AStandIsFreedOnceWhenItsAircraftLeavesTheList) {
    airports::g_stands.push_back(airports::Stand("A1", {}, 52.3, 4.76, 0.0, 40.0, false, false, false));
    airports::g_stands.push_back(airports::Stand("A2", {}, 52.3, 4.77, 0.0, 40.0, false, false, false));
    for (std::uint32_t n = 1; n <= 2; ++n) {
        airports::g_stands[n - 1].number = n;
        airports::g_stands[n - 1].occupied = true;
    }
    // Marked for removal: its stand A1 is free at once and taken by a newcomer meanwhile.
    auto& leaving = addLive(0x484001, "KLM1", traffic::StateInSim, false);
    leaving.objectId = 1001;
    leaving.standId = 1;
    traffic::gf_markForRemoval(leaving);
    EXPECT_FALSE(airports::g_stands[0].occupied);
    airports::g_stands[0].occupied = true;
    post({1001, 0, 0, simlink::kRemovedBySim, 0, 0});
    // Erased by its flag at the end of a tick while at stand A2.
    auto& dropped = addLive(0x484002, "KLM2", traffic::StateCreateRequested, false);
    dropped.standId = 2;
    dropped.erase = true;
    tick();
    EXPECT_TRUE(traffic::g_liveAircraft.empty());
    EXPECT_TRUE(airports::g_stands[0].occupied) << "the newcomer keeps A1";
    EXPECT_FALSE(airports::g_stands[1].occupied);
}

TEST_F(SimEvents, RemovedBySimulatorErasesAStaticParkedAircraft) {
    traffic::ParkedAircraft parked;
    parked.objectId = 1003;
    parked.id = 4;
    parked.state = traffic::StateInSim;
    traffic::g_parkedAircraft.push_back(parked);
    post({1003, 0, 0, simlink::kRemovedBySim, 0, 0});
    drain();
    EXPECT_TRUE(traffic::g_parkedAircraft.empty());
}

TEST_F(SimEvents, OnGroundDataLandsAnAircraftAndSetsItsAltitude) {
    auto& aircraft = addLive(0x484001, "KLM1", traffic::StateInSim);
    aircraft.objectId = 1001;
    aircraft.motion.staticCgHeight_ft = 7.0;
    post({1001, 0, 0, simlink::kInRange, 100.0, 900.0});  // airborne: only the height is stored
    drain();
    EXPECT_EQ(aircraft.motion.heightAboveGround_ft, 900.0);
    EXPECT_EQ(aircraft.alt_ft, 12000.0);
    post({1001, 1, 0, simlink::kInRange, 100.0, 7.0});  // on the ground
    drain();
    EXPECT_TRUE(aircraft.onGround);
    EXPECT_EQ(aircraft.alt_ft, 107.0);
}

TEST_F(SimEvents, CentreOfGravityRepliesWithinTheirLimits) {
    struct Case {
        double cg_ft;
        double pitch_rad;
        double storedCg_ft;
        double storedPitch_rad;
        bool logged;
    };
    constexpr double kPreviousCg = 6.0;
    constexpr double kDefaultPitch = 0.012217304763960306;
    const Case cases[] = {
        {0.5, 0.01, kPreviousCg, 0.01, true},
        {40.0, 0.01, kPreviousCg, 0.01, true},
        {1.0, 0.04363323129985824, 1.0, 0.04363323129985824, false},  // 2.5° is kept
        {35.0, -0.017453292519943295, 35.0, kDefaultPitch, false},    // -1° is replaced
        {10.0, 0.05, 10.0, kDefaultPitch, false},
        {10.0, -0.01, 10.0, -0.01, false},
    };
    auto& aircraft = addLive(0x484001, "KLM1", traffic::StateInSim);
    aircraft.objectId = 1001;
    for (const Case& c : cases) {
        aircraft.motion.staticCgHeight_ft = kPreviousCg;
        const std::size_t logBefore = logText().size();
        post({1001, 0, 0, simlink::kRestingAttitude, c.cg_ft, c.pitch_rad});
        drain();
        EXPECT_EQ(aircraft.motion.staticCgHeight_ft, c.storedCg_ft) << c.cg_ft;
        EXPECT_EQ(aircraft.motion.staticPitch_rad, c.storedPitch_rad) << c.pitch_rad;
        const bool logged = logText().substr(logBefore).find(fmt::format("static CG {:.1F}ft wrong?", c.cg_ft)) !=
                            std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.cg_ft;
    }
}

TEST_F(SimEvents, ABlockedCallsignLeavesTheBufferOrTheSimulator) {
    addLive(0x484001, "KLM1", traffic::StateNew);
    auto& flying = addLive(0x484002, "KLM2", traffic::StateInSim);
    flying.objectId = 1002;
    post({0, 0x484001, 0, simlink::kCallsignBlocked, 0, 0});
    post({0, 0x484002, 0, simlink::kCallsignBlocked, 0, 0});
    drain();
    EXPECT_TRUE(live(0x484001)->erase);
    EXPECT_EQ(live(0x484002)->state, traffic::StateRemoving);
    EXPECT_EQ(traffic::g_removeQueue, std::deque<std::uint32_t>{1002});
}

TEST_F(SimEvents, ARefusedCreationForgetsTheTitleAndTheTwentiethEndsTheRunInOrder) {
    addLive(0x484001, "KLM1", traffic::StateCreateRequested);
    post({0, 0x484001, 0, simlink::kCreateRefused, 0, 0});
    drain();
    EXPECT_EQ(live(0x484001), nullptr);
    ASSERT_EQ(catalogue::g_uncreatableTitles.size(), 1u);
    EXPECT_EQ(catalogue::g_uncreatableTitles[0], "Airliner 737-800 KLM");
    EXPECT_NE(logText().find("KLM1 \"Airliner 737-800 KLM\" could not be created by your Sim!"), std::string::npos);
    EXPECT_FALSE(core::g_exitRequested.load());

    // A refused parked aircraft by its number.
    traffic::ParkedAircraft parked;
    parked.id = 12;
    parked.liveryTitle = "Airliner A320 BAW";
    traffic::g_parkedAircraft.push_back(parked);
    post({0, 12, 0, simlink::kCreateRefused, 0, 0});
    drain();
    EXPECT_TRUE(traffic::g_parkedAircraft.empty());

    for (std::uint32_t i = 3; i <= 20; ++i) {
        addLive(0x484000 + i, "KLM" + std::to_string(i), traffic::StateCreateRequested);
        post({0, 0x484000 + i, 0, simlink::kCreateRefused, 0, 0});
    }
    drain();  // the twentieth raises user error 81 inside the drain
    EXPECT_EQ(catalogue::g_uncreatableTitles.size(), 20u);
    EXPECT_TRUE(traffic::g_liveAircraft.empty()) << "every refused aircraft is erased";
    EXPECT_TRUE(core::g_exitRequested.load()) << "the run ends and takes its aircraft out of the simulator";
    EXPECT_EQ(core::g_exitCode.load(), core::kExitSystemError);
    EXPECT_NE(core::g_mainWindow.errorText().find("81: there are too many liveries"), std::string::npos);
    EXPECT_NE(logText().find("Error 81, there are too many liveries that could not be created by MSFS!"),
              std::string::npos);
}

}  // namespace
}  // namespace traffictest
