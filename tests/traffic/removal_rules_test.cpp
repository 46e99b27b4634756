// The removal rules: ghosts, the same aircraft reported twice, stand conflicts, blocked
// callsigns, adjacent stands, collisions with static parked aircraft and the reserved stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "core/main_window.h"
#include "traffic/live_lifecycle.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_services.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

// lf_removeGhost gets the real callsign and finds the aircraft with the same callsign and an
// underscore behind it. The ghost's state decides how it goes: one in the simulator is marked
// StateRemoving, one still in StateNew only gets its erase flag. In both cases its callsign is
// remembered in g_ghostList.
TEST_F(RemovalRules, AGhostGivesWayToItsRealAircraftAndIsRemembered) {
    struct Case {
        const char* name;
        std::uint32_t ghostState;
        bool atStand;
        bool marked;  // for removal from the simulator
        bool erased;  // never created
        const char* line;
    };
    // The stand's name leads the log line only when the ghost is at a stand; otherwise that column
    // stays blank.
    const std::vector<Case> cases{
        {"in the simulator", traffic::StateInSim, false, true, false,
         "          KLM1_    is a ghost and will be removed, continue with KLM1"},
        {"at a stand", traffic::StateInSim, true, true, false,
         "G4      : KLM1_    is a ghost and will be removed, continue with KLM1"},
        {"not created yet", traffic::StateNew, false, false, true, "is a ghost and will be removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stand list is emptied for each case, so G4 is stand number 1 each time and parkLive
        // can rely on it.
        reset();
        addStand("G4", {kLat, kLon});
        SimAircraft& ghost = addLive("KLM1_", c.ghostState);
        if (c.atStand) parkLive(ghost, 1);
        traffic::lf_removeGhost("KLM1");
        EXPECT_EQ(ghost.state == traffic::StateRemoving, c.marked);
        // The ghost is flagged and not yet taken out of the vector, so the reference can still be
        // read after the call.
        EXPECT_EQ(ghost.erase, c.erased);
        EXPECT_EQ(traffic::g_ghostList, std::vector<std::string>{"KLM1_"});
        EXPECT_TRUE(logged(c.line)) << logText();
    }
}

// A ghost that is already in StateRemoving is not handled a second time and not remembered either.
// lf_hasRealAircraft asks the reverse question: whether a ghost callsign has a real aircraft that
// is not itself leaving.
TEST_F(RemovalRules, AGhostAlreadyLeavingOrWithoutRealCallsignStays) {
    SimAircraft& leaving = addLive("KLM1_", traffic::StateRemoving);
    traffic::lf_removeGhost("KLM1");
    EXPECT_TRUE(traffic::g_ghostList.empty());
    EXPECT_FALSE(leaving.erase);

    addLive("KLM2", traffic::StateInSim);
    addLive("KLM3", traffic::StateRemoving);
    // No aircraft called KLM2_ is in the list; the question is answered from the callsign given
    // and the real KLM2.
    EXPECT_TRUE(traffic::lf_hasRealAircraft("KLM2_"));
    EXPECT_FALSE(traffic::lf_hasRealAircraft("KLM3_"));  // the real one is leaving
    EXPECT_FALSE(traffic::lf_hasRealAircraft("KLM2"));   // not a ghost callsign
}

// gf_replaceSameIdentity compares a live aircraft with a parked one by address, registration,
// callsign and coupled callsign, and one match is enough to mark the parked one StateRemoving. The
// address counts only while addressKnown is set, and a parked aircraft whose creation is still
// requested is left alone even when the callsigns match.
TEST_F(RemovalRules, AStaticParkedAircraftOfTheSameIdentityIsReplaced) {
    struct Case {
        const char* name;
        // Runs on a pair that has nothing in common, KLM1 and PARK1, so that each case shows the
        // effect of its own change alone.
        std::function<void(SimAircraft&, ParkedAircraft&)> set;
        bool replaced;
        const char* line;
    };
    const std::vector<Case> cases{
        {"same 24-bit address",
         [](SimAircraft& l, ParkedAircraft& p) {
             p.addressKnown = true;
             p.hexId = l.hexId;
         },
         true, "P1      : PARK1    removed, new KLM1 on ground has same hexid"},
        {"address of the parked record not known",
         [](SimAircraft& l, ParkedAircraft& p) { p.hexId = l.hexId; }, false, ""},
        {"same registration",
         [](SimAircraft& l, ParkedAircraft& p) { l.registration = p.registration = "PH-BXA"; }, true,
         "has same regcode PH-BXA"},
        {"same callsign", [](SimAircraft&, ParkedAircraft& p) { p.callsign = "KLM1"; }, true, "has same callsign KLM1"},
        {"coupled callsign", [](SimAircraft&, ParkedAircraft& p) { p.coupleSecond = "KLM1"; }, true,
         "has coupled callsign KLM1"},
        {"a ghost counts as its real callsign",
         [](SimAircraft& l, ParkedAircraft& p) {
             l.callsign = "KLM1_";
             p.callsign = "KLM1";
         },
         true, "has same callsign KLM1"},
        {"nothing in common", [](SimAircraft&, ParkedAircraft&) {}, false, ""},
        {"parked one not in the simulator",
         [](SimAircraft&, ParkedAircraft& p) {
             p.callsign = "KLM1";
             p.state = traffic::StateCreateRequested;
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addStand("P1", {kLat, kLon});
        SimAircraft& live = addLive("KLM1", traffic::StateInSim);
        live.onGround = true;
        ParkedAircraft& parked = addParked("PARK1", traffic::StateInSim, 1);
        c.set(live, parked);
        // Read after the case's change, because the last case sets another state and that one must
        // survive the call.
        const std::uint32_t stateBefore = parked.state;
        EXPECT_EQ(traffic::gf_replaceSameIdentity(live, parked), c.replaced);
        EXPECT_EQ(parked.state, c.replaced ? traffic::StateRemoving : stateBefore);
        if (c.replaced) {
            EXPECT_TRUE(logged(c.line)) << logText();
        }
    }
}

// lf_resolveCallsignConflict decides between the aircraft at a stand and one that wants it. A
// ghost loses to a real aircraft on either side. Between two unrelated real ones, the one at the
// stand keeps it as long as the feed still reports it there.
TEST_F(RemovalRules, ANewAircraftAtATakenStandReplacesOrIsRefused) {
    struct Case {
        const char* name;
        const char* other;
        const char* newcomer;
        // Settles the last two cases, which differ in nothing else: DLH2 keeps the stand against
        // KLM1 when this is true and is removed when it is false.
        bool reportedAtStand;
        bool otherRemoved;
        bool refused;
        // The return value, which is not the same as a refusal: with equal callsigns the other
        // aircraft goes and the newcomer is not refused, yet the function returns true.
        bool stops;
        const char* line;
    };
    // With KLM1_ at the stand and KLM1 new, the ghost is marked, refused stays false and the call
    // returns false. With the two swapped, KLM1 stays, refused becomes true and the call returns
    // true.
    const std::vector<Case> cases{
        {"same callsign", "KLM1", "KLM1", true, true, false, true, "ac with same callsign KLM1 wants it"},
        {"the other is its ghost", "KLM1_", "KLM1", true, true, false, false, "KLM1_    ghost, replace by KLM1"},
        {"it is the other's ghost", "KLM1", "KLM1_", true, false, true, true, "ghost KLM1_ wants it, but don't do it"},
        {"another ghost", "DLH2_", "KLM1", true, true, false, false, "DLH2_    ghost, replace by KLM1"},
        {"a ghost wants a real one's stand", "DLH2", "KLM1_", true, false, true, true, "ghost KLM1_ wants it, refused"},
        {"the feed still reports the other", "DLH2", "KLM1", true, false, true, true, "other live KLM1 wants it?"},
        {"the other lives on prolonged samples", "DLH2", "KLM1", false, true, false, false,
         "DLH2     removed because of new KLM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addStand("D5", {kLat, kLon});
        SimAircraft& other = parkLive(addLive(c.other, traffic::StateInSim), 1);
        other.reportedAtStand = c.reportedAtStand;
        SimAircraft& newcomer = addLive(c.newcomer, traffic::StateNew);
        // Starts as false, so a true afterwards can only come from the call.
        bool refused = false;
        EXPECT_EQ(traffic::lf_resolveCallsignConflict(airports::g_stands[0], newcomer, other, refused), c.stops);
        EXPECT_EQ(other.state == traffic::StateRemoving, c.otherRemoved);
        EXPECT_EQ(refused, c.refused);
        EXPECT_TRUE(logged(c.line)) << logText();
    }
}

// lf_removeBlocked matches by address and leaves an aircraft with another one untouched. For the
// matching aircraft it returns true in all three states, also while the creation is requested,
// when it neither erases nor marks it.
TEST_F(RemovalRules, ABlockedCallsignGoesAtOnceExceptWhileItsCreationRuns) {
    struct Case {
        std::uint32_t state;
        bool erased;
        bool marked;
        const char* line;
    };
    const std::vector<Case> cases{
        {traffic::StateNew, true, false, "KLM9 will be removed from buffer while blocked"},
        {traffic::StateCreateRequested, false, false, ""},
        {traffic::StateInSim, false, true, "KLM9 removed from simulator immediately while blocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        reset();
        // The addresses are given here instead of counted, since the blocked one has to be named
        // in the calls below.
        SimAircraft& other = addLive("DLH1", c.state, 0x3c0001);
        SimAircraft& blocked = addLive("KLM9", c.state, 0x484999);
        EXPECT_FALSE(traffic::lf_removeBlocked(0x484999, other));
        EXPECT_TRUE(traffic::lf_removeBlocked(0x484999, blocked));
        EXPECT_EQ(blocked.erase, c.erased);
        EXPECT_EQ(blocked.state == traffic::StateRemoving, c.marked);
        // Covers the requested creation as well: neither flag is set there, and the state must be
        // what it was before.
        EXPECT_EQ(blocked.state, c.marked ? traffic::StateRemoving : c.state);
        EXPECT_FALSE(other.erase || other.state == traffic::StateRemoving);
        if (*c.line != '\0') {
            EXPECT_TRUE(logged(c.line)) << logText();
        }
    }
}

// Wingspans of 0.02 nm each: 0.04 nm together.
TEST_F(RemovalRules, AdjacentStandsCollideWhenTheWingspansExceedTheDistance) {
    // One distance on each side of the limit: 0.035 nm is less than the 0.04 nm the wings need,
    // while 0.045 nm leaves 0.005 nm between them.
    for (const double apart_nm : {0.035, 0.045}) {
        SCOPED_TRACE(apart_nm);
        const bool collide = apart_nm < 0.04;
        reset();
        addStand("E1", {kLat, kLon});
        addStand("E2", lf_east(apart_nm));
        // Holds one-based stand numbers, so 2 is E2, found at g_stands[1].
        airports::g_stands[0].adjacentStands = {2};
        SimAircraft& neighbour = parkLive(addLive("DLH2", traffic::StateInSim), 2);
        SimAircraft& newcomer = addLive("KLM1", traffic::StateNew);
        bool refused = false;
        // A newcomer that would collide is refused and the neighbour keeps its place; the return
        // value and refused agree in both distances.
        EXPECT_EQ(traffic::lf_checkAdjacentStand(airports::g_stands[0], 2, newcomer, neighbour, refused), collide);
        EXPECT_EQ(refused, collide);
        EXPECT_TRUE(logged(collide ? "E2      : DLH2     at adjacent and colliding" : "but wingspans fit"));

        // A taxiing aircraft that takes the stand on arrival removes the colliding neighbour.
        SimAircraft& arriving = addLive("KLM3", traffic::StateInSim);
        // The opposite outcome to the check above: an arrival is not refused, the neighbour has to
        // go. Index 0 is DLH2, the first live aircraft added after the reset.
        traffic::lf_clearStandForArrival(airports::g_stands[0], arriving);
        EXPECT_EQ(traffic::g_liveAircraft[0].state == traffic::StateRemoving, collide);
    }
}

// One arrival at F1 meets four obstacles at once: a live aircraft and a parked one on the stand, a
// parked one still waiting for its creation, and a parked one on the adjacent stand. That last one
// is 0.03 nm away, less than the 0.04 nm the two need together.
TEST_F(RemovalRules, ArrivalClearsTheStandOfLiveAndStaticParkedAircraft) {
    addStand("F1", {kLat, kLon});
    addStand("F2", lf_east(0.03));
    airports::g_stands[0].adjacentStands = {2};
    SimAircraft& standing = parkLive(addLive("DLH1", traffic::StateInSim), 1);
    addParked("PARK1", traffic::StateInSim, 1);
    ParkedAircraft& queued = addParked("PARK2", traffic::StateCreateRequested, 1);
    // The queue entry carries the id of the parked record, which ties the waiting creation to
    // PARK2.
    traffic::g_parkedCreateQueue.push_back({{}, "PARK2*", "", queued.id});
    ParkedAircraft& neighbour = addParked("PARK3", traffic::StateInSim, 2);
    // addParked left PARK3 at the centre point, so it is moved to where F2 lies.
    const core::Position east = lf_east(0.03);
    neighbour.standLat_deg = east.lat_deg;
    neighbour.standLon_deg = east.lon_deg;
    SimAircraft& arriving = addLive("KLM3", traffic::StateInSim);

    traffic::lf_clearStandForArrival(airports::g_stands[0], arriving);
    EXPECT_EQ(standing.state, traffic::StateRemoving);
    EXPECT_TRUE(logged("F1      : DLH1     removed KLM3"));
    EXPECT_TRUE(logged("F1      : PARK1     makes place for KLM3"));
    EXPECT_TRUE(logged("F1      : PARK2    queued  makes place for KLM3"));
    EXPECT_TRUE(logged("F2      : PARK3    removed by adjacent parking KLM3 at F1"));
    EXPECT_TRUE(traffic::g_parkedCreateQueue.empty());
    // PARK2 has no object in the simulator to remove, so its record is erased instead of marked.
    // PARK3 thereby moves from index 2 to index 1, and the references to queued and neighbour no
    // longer name their aircraft; the states below are therefore read by index.
    ASSERT_EQ(traffic::g_parkedAircraft.size(), 2U);  // the queued one is gone, after the walk
    EXPECT_EQ(traffic::g_parkedAircraft[0].state, traffic::StateRemoving);
    EXPECT_EQ(traffic::g_parkedAircraft[1].state, traffic::StateRemoving);
}

// Sizes of 0.02 nm each: the limit is (0.02 + 0.02) × 1.1 = 0.044 nm.
TEST_F(RemovalRules, ATaxiingAircraftRemovesAStaticParkedOneTooNear) {
    // 0.05 nm is beyond the limit and nothing happens; 0.04 nm equals the bare sum of the sizes
    // and is within the limit because of the factor 1.1.
    for (const double dist_nm : {0.05, 0.04}) {
        SCOPED_TRACE(dist_nm);
        reset();
        SimAircraft& taxiing = addLive("KLM1", traffic::StateInSim);
        const core::Position at = lf_east(dist_nm);
        // The live aircraft is moved and the parked one stays at the centre, so the distance
        // between them is the case's own.
        taxiing.lat_deg = at.lat_deg;
        taxiing.lon_deg = at.lon_deg;
        ParkedAircraft& parked = addParked("PARK1", traffic::StateInSim);
        const bool removed = dist_nm <= 0.044;
        EXPECT_EQ(traffic::gf_avoidLiveCollision(taxiing, parked), removed);
        EXPECT_EQ(parked.state == traffic::StateRemoving, removed);
    }
}

// The per-second rules: taxiing aircraft against static parked ones (not in a take-off roll),
// and the aircraft at the front of the identity-check list against its parked twin.
TEST_F(RemovalRules, EverySecondTaxiingAircraftAndNewArrivalsClearStaticParkedOnes) {
    // Both live aircraft are at the very point where the parked one stands, so distance does not
    // tell them apart; only the take-off roll does.
    SimAircraft& rolling = addLive("KLM1", traffic::StateInSim);
    SimAircraft& taxiing = addLive("KLM2", traffic::StateInSim);
    for (SimAircraft* a : {&rolling, &taxiing}) {
        a->onGround = true;
        a->phase = traffic::PhaseTaxi;
    }
    rolling.motion.takeOffRoll = true;
    ParkedAircraft& near = addParked("PARK1", traffic::StateInSim);
    traffic::gf_avoidLiveParkedCollisions();
    EXPECT_EQ(near.state, traffic::StateRemoving);
    // The state alone would not show which of the two cleared the parked aircraft; the log names
    // it.
    EXPECT_TRUE(logged("PARK1    removed for collision avoidance with live KLM2"));
    EXPECT_FALSE(logged("with live KLM1"));

    // KLM1 is still in its take-off roll, which keeps it out of the collision rule but not out of
    // the identity check.
    ParkedAircraft& twin = addParked("PARK2", traffic::StateInSim);
    twin.addressKnown = true;
    twin.hexId = rolling.hexId;
    // The list holds addresses, not callsigns; gf_serveCoupledSearch looks up the aircraft by it
    // and takes the entry off the list.
    traffic::g_identityCheckList.push_back(rolling.hexId);
    traffic::gf_serveCoupledSearch();
    EXPECT_EQ(twin.state, traffic::StateRemoving);
    EXPECT_TRUE(traffic::g_identityCheckList.empty());
}

// One call clears one kind of aircraft. While a static parked one is on the stand, the live one is
// not touched; it is marked by the second call, when the parked one is already in StateRemoving.
TEST_F(RemovalRules, TheReservedStandIsClearedStaticParkedFirst) {
    addStand("R1", {kLat, kLon});
    // Names the stand by its id, the same text that addStand was given.
    core::g_mainWindow.reservedStandText.set("R1");
    SimAircraft& live = parkLive(addLive("KLM1", traffic::StateInSim), 1);
    ParkedAircraft& parked = addParked("PARK1", traffic::StateInSim, 1);
    traffic::lf_clearReservedStand();
    EXPECT_EQ(parked.state, traffic::StateRemoving);
    EXPECT_EQ(live.state, traffic::StateInSim);
    traffic::lf_clearReservedStand();
    EXPECT_EQ(live.state, traffic::StateRemoving);
}

// The parked live counter: aircraft at their stand in the simulator, shown when asked.
TEST_F(RemovalRules, TheParkedLiveCounterCountsAircraftAtTheirStandInTheSimulator) {
    addStand("A1", {kLat, kLon});
    addStand("A2", {kLat + 0.001, kLon});
    parkLive(addLive("KLM1", traffic::StateInSim), 1);
    parkLive(addLive("KLM2", traffic::StateCreateRequested), 2);  // not in the simulator yet
    addLive("KLM3", traffic::StateInSim).phase = traffic::PhaseTaxi;
    // A value the count cannot reach here, so a counter left alone can be told from one that was
    // written.
    core::g_mainWindow.parkedLive.store(7);
    // The count is returned either way, and the argument only decides whether the main window gets
    // it. Of the three aircraft KLM2 is not in the simulator and KLM3 is taxiing, which leaves 1.
    EXPECT_EQ(traffic::gf_updateLiveCounter(false), 1u);
    EXPECT_EQ(core::g_mainWindow.parkedLive.load(), 7) << "not shown";
    EXPECT_EQ(traffic::gf_updateLiveCounter(true), 1u);
    EXPECT_EQ(core::g_mainWindow.parkedLive.load(), 1);
}

// Each of the three parked aircraft goes its own way. The one in the simulator is marked, the
// queued one loses both its queue entry and its record, and the one whose creation already went
// out keeps its record with removeWhenCreated set.
TEST_F(RemovalRules, FlushingStaticParkingDropsQueuedCreationsAfterTheWalk) {
    ParkedAircraft& inSim = addParked("PARK1", traffic::StateInSim);
    ParkedAircraft& queued = addParked("PARK2", traffic::StateCreateRequested);
    traffic::g_parkedCreateQueue.push_back({{}, "PARK2*", "", queued.id});
    addParked("PARK3", traffic::StateCreateRequested);  // its creation already went out
    (void)inSim;
    traffic::lf_removeAllStaticParked();
    EXPECT_TRUE(traffic::g_parkedCreateQueue.empty());
    // With PARK2's record erased, PARK3 has moved up to index 1.
    ASSERT_EQ(traffic::g_parkedAircraft.size(), 2U);
    EXPECT_EQ(traffic::g_parkedAircraft[0].callsign, "PARK1");
    EXPECT_EQ(traffic::g_parkedAircraft[0].state, traffic::StateRemoving);
    EXPECT_EQ(traffic::g_parkedAircraft[1].callsign, "PARK3");
    // Its object may still appear in the simulator, so the record has to stay to carry the order
    // to remove it.
    EXPECT_TRUE(traffic::g_parkedAircraft[1].removeWhenCreated);
}

}  // namespace
}  // namespace traffictest
