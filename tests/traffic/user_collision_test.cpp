// The rules that clear the user aircraft's way, and the static parked twins of live aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geo.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_services.h"
#include "traffic/user_collision.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

// The cases at 0.043 and 0.046 nm stand on either side of this limit. A change to this size, or to
// the 0.02 nm of the test aircraft, moves the limit, and those distances must then move with it.
constexpr double kUserSize_nm = 0.02;  // with aircraft of 0.02 nm: limit (0.02 + 0.02) × 1.1 = 0.044 nm

// A point ahead of the user (heading north) and to its right, in nautical miles and feet.
core::Position lf_aheadAndRight(double ahead_nm, double right_ft) {
    // The steps are taken in this order so that the sideways one starts from the point ahead.
    // Bearing 0 is north and a quarter turn is east, which is the user's right because placeUser
    // sets heading 0. Negative distances go the opposite way: -0.5 nm lies behind the user and -40
    // ft lies to the left.
    const core::Position ahead = core::gf_destinationPoint({kLat, kLon}, 0.0, ahead_nm * core::kFeetPerNm);
    return core::gf_destinationPoint(ahead, core::kPi / 2.0, right_ft);
}

// Adds a user aircraft of known size and place to the removal fixture. The user's size and state
// are globals that the collision rules read, so a test sets them up through placeUser and then
// calls a rule without passing the user along.
class UserCollision : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        // Set after the base fixture's own set-up and put back to 0 before its tear-down. The size
        // is a global, so a value left behind would change the distances in whichever test runs
        // next in this process.
        simlink::g_userSize.store(kUserSize_nm);
        placeUser({kLat, kLon});
    }
    void TearDown() override {
        simlink::g_userSize.store(0.0);
        RemovalRules::TearDown();
    }
    static void placeUser(const core::Position& at, double alt_ft = 0.0, double aboveGround_ft = 0.0) {
        traffic::g_userState.lat_deg = at.lat_deg;
        traffic::g_userState.lon_deg = at.lon_deg;
        // The heading is fixed at north, so the user's heading line is the meridian through its
        // position. The expected results of the heading line cases depend on this.
        traffic::g_userState.heading_rad = 0.0;
        traffic::g_userState.alt_ft = alt_ft;
        traffic::g_userState.altAboveGround_ft = aboveGround_ft;
    }
    static void moveTo(SimAircraft& a, const core::Position& at) {
        a.lat_deg = at.lat_deg;
        a.lon_deg = at.lon_deg;
    }
    // A parked aircraft is placed by its stand's coordinates, while moveTo sets the current
    // position of a live one. The distance checks on parked aircraft below therefore work from the
    // stand.
    static void standAt(ParkedAircraft& p, const core::Position& at) {
        p.standLat_deg = at.lat_deg;
        p.standLon_deg = at.lon_deg;
    }
};

// Each row but the second puts the aircraft inside the 0.044 nm limit, so in the last three rows
// distance cannot be what spares it: being airborne, not yet created or already leaving must do
// so.
TEST_F(UserCollision, OnTheGroundOnlyALiveAircraftOnTheGroundInTheSimulatorAndNearEnoughGoes) {
    struct Case {
        const char* name;
        double dist_nm;
        bool onGround;
        std::uint32_t state;
        bool removed;
    };
    const std::vector<Case> cases{
        {"within the two sizes and a tenth", 0.043, true, traffic::StateInSim, true},
        {"just beyond", 0.046, true, traffic::StateInSim, false},
        {"airborne above the user", 0.01, false, traffic::StateInSim, false},
        {"creation pending", 0.01, true, traffic::StateCreateRequested, false},
        {"already leaving", 0.01, true, traffic::StateRemoving, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();  // the user's state too
        // The reset also wipes the user's state, so the user has to be placed again before the
        // rule runs.
        placeUser({kLat, kLon});
        SimAircraft& a = addLive("KLM1", c.state);
        a.onGround = c.onGround;
        moveTo(a, lf_east(c.dist_nm));
        traffic::gf_avoidUserCollision();
        // True only for an aircraft that this call turned to removing. One that started in that
        // state counts as not removed, which is why the starting state is part of the test.
        EXPECT_EQ(a.state == traffic::StateRemoving && c.state != traffic::StateRemoving, c.removed);
    }
}

TEST_F(UserCollision, OnTheGroundLiveAircraftComeFirstAndParkedOnesOnlyAfterTheUserMoved) {
    SimAircraft& first = addLive("KLM1", traffic::StateInSim);
    SimAircraft& second = addLive("KLM2", traffic::StateInSim);
    for (SimAircraft* a : {&first, &second}) {
        a->onGround = true;
        moveTo(*a, lf_east(0.02));
    }
    ParkedAircraft& farParked = addParked("PARK1", traffic::StateInSim);
    standAt(farParked, lf_east(0.1));
    ParkedAircraft& pending = addParked("PARK2", traffic::StateCreateRequested);
    standAt(pending, lf_east(0.01));
    // PARK3 stands farther away than PARK4, 0.03 against 0.02 nm, but comes earlier in the list.
    // Its removal in the third call shows that the first match is taken and not the nearest.
    ParkedAircraft& nearParked = addParked("PARK3", traffic::StateInSim);
    standAt(nearParked, lf_east(0.03));
    ParkedAircraft& alsoNear = addParked("PARK4", traffic::StateInSim);
    standAt(alsoNear, lf_east(0.02));

    // One live aircraft per call, and then nothing else.
    traffic::gf_avoidUserCollision();
    EXPECT_EQ(first.state, traffic::StateRemoving);
    EXPECT_EQ(second.state, traffic::StateInSim);
    EXPECT_EQ(nearParked.state, traffic::StateInSim);
    traffic::gf_avoidUserCollision();
    EXPECT_EQ(second.state, traffic::StateRemoving);
    EXPECT_EQ(nearParked.state, traffic::StateInSim);

    // No live aircraft left near: the first static parked one in the simulator within reach.
    traffic::gf_avoidUserCollision();
    EXPECT_EQ(farParked.state, traffic::StateInSim);
    EXPECT_EQ(pending.state, traffic::StateCreateRequested);
    EXPECT_EQ(nearParked.state, traffic::StateRemoving);
    EXPECT_EQ(alsoNear.state, traffic::StateInSim);

    // The user has not moved since: the parked aircraft are not looked at again.
    traffic::gf_avoidUserCollision();
    EXPECT_EQ(alsoNear.state, traffic::StateInSim);
    // A move of 0.001 nm, about 6 ft, is enough to have the parked aircraft looked at again. PARK4
    // is then 0.019 nm away, still within reach, so it goes in this call.
    placeUser(lf_east(0.001));
    traffic::gf_avoidUserCollision();
    EXPECT_EQ(alsoNear.state, traffic::StateRemoving);
}

// The user just above the runway, heading north: aircraft on the ground on its line go.
TEST_F(UserCollision, AnAircraftOnTheGroundBlocksWhenOnTheUsersHeadingLine) {
    struct Case {
        const char* name;
        core::Position at;
        double userAboveGround_ft;
        std::uint32_t state;
        bool blocks;
    };
    // The rows come in pairs around each limit: 40 and 60 ft beside the line, 500 and 501 ft above
    // the ground, 0.99 and 1.01 nm ahead. The abeam row is well within 1 nm but 300 ft off the
    // line, so nearness alone does not block.
    const std::vector<Case> cases{
        {"40 ft beside the line 0.5 nm ahead", lf_aheadAndRight(0.5, 40.0), 0.0, traffic::StateInSim, true},
        {"60 ft beside the line", lf_aheadAndRight(0.5, 60.0), 0.0, traffic::StateInSim, false},
        {"40 ft to the left", lf_aheadAndRight(0.5, -40.0), 0.0, traffic::StateInSim, true},
        {"behind the user counts too", lf_aheadAndRight(-0.5, 40.0), 0.0, traffic::StateInSim, true},
        {"the user 500 ft above the ground", lf_aheadAndRight(0.5, 40.0), 500.0, traffic::StateInSim, true},
        {"the user higher", lf_aheadAndRight(0.5, 40.0), 501.0, traffic::StateInSim, false},
        {"0.99 nm ahead", lf_aheadAndRight(0.99, 0.0), 0.0, traffic::StateInSim, true},
        {"beyond 1 nm", lf_aheadAndRight(1.01, 0.0), 0.0, traffic::StateInSim, false},
        {"abeam", lf_aheadAndRight(0.0, 300.0), 0.0, traffic::StateInSim, false},
        {"creation pending", lf_aheadAndRight(0.5, 0.0), 0.0, traffic::StateCreateRequested, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Altitude and height above the ground get the same number, which puts the ground at 0 ft.
        placeUser({kLat, kLon}, c.userAboveGround_ft, c.userAboveGround_ft);
        SimAircraft& a = addLive("KLM1", c.state);
        a.onGround = true;
        moveTo(a, c.at);
        // The call is more than a question: when it answers true it has also set the aircraft to
        // removing, as the next check shows. Calling it just to look would therefore take an
        // aircraft away.
        EXPECT_EQ(traffic::gf_blocksUserAircraft(a), c.blocks);
        EXPECT_EQ(a.state == traffic::StateRemoving, c.blocks);
    }
}

// The user at 5000 ft; an airborne aircraft 3 nm north blocks when its track line passes
// within 700 ft of the user, whichever way it flies along that line.
TEST_F(UserCollision, AnAirborneAircraftBlocksWhenItsTrackLinePassesNearTheUser) {
    constexpr double kDist_nm = 3.0;
    // The aircraft is 3 nm north, so a heading of pi points straight at the user. Turning by
    // asin(offset / distance) makes the line miss by that offset: 650 ft over about 18,228 ft is
    // some 2.0 degrees, and 750 ft some 2.4 degrees. The 700 ft limit lies between them.
    const double dist_ft = kDist_nm * core::kFeetPerNm;
    // The heading whose line passes the user at the given distance, seen from 3 nm north.
    auto passing = [&](double offLine_ft) { return core::kPi + std::asin(offLine_ft / dist_ft); };
    struct Case {
        const char* name;
        double ahead_nm;
        double heading_rad;
        double alt_ft;
        std::uint32_t state;
        bool blocks;
    };
    // Unlike the height limit on the ground, the vertical limit excludes its end: 999 ft apart
    // blocks, 1000 ft above or below does not. The row flying away has heading 0 and still blocks,
    // because the line is judged and not the direction along it.
    const std::vector<Case> cases{
        {"head on", kDist_nm, core::kPi, 5000.0, traffic::StateInSim, true},
        {"flying away on the line", kDist_nm, 0.0, 5000.0, traffic::StateInSim, true},
        {"line passes 650 ft off", kDist_nm, passing(650.0), 5000.0, traffic::StateInSim, true},
        {"line passes 750 ft off", kDist_nm, passing(750.0), 5000.0, traffic::StateInSim, false},
        {"crossing", kDist_nm, core::kPi / 2.0, 5000.0, traffic::StateInSim, false},
        {"999 ft above", kDist_nm, core::kPi, 5999.0, traffic::StateInSim, true},
        {"1000 ft above", kDist_nm, core::kPi, 6000.0, traffic::StateInSim, false},
        {"1000 ft below", kDist_nm, core::kPi, 4000.0, traffic::StateInSim, false},
        {"3.99 nm", 3.99, core::kPi, 5000.0, traffic::StateInSim, true},
        {"beyond 4 nm", 4.01, core::kPi, 5000.0, traffic::StateInSim, false},
        {"already leaving", kDist_nm, core::kPi, 5000.0, traffic::StateRemoving, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        placeUser({kLat, kLon}, 5000.0, 5000.0);
        SimAircraft& a = addLive("KLM1", c.state);
        moveTo(a, lf_aheadAndRight(c.ahead_nm, 0.0));
        a.heading_rad = c.heading_rad;
        a.alt_ft = c.alt_ft;
        // Kept because one row starts as removing: an aircraft that does not block must keep the
        // state it had, whatever that was.
        const std::uint32_t before = a.state;
        EXPECT_EQ(traffic::gf_blocksUserAircraft(a), c.blocks);
        EXPECT_EQ(a.state, c.blocks ? traffic::StateRemoving : before);
    }
}

TEST_F(UserCollision, TheAirborneUserRemovesOnlyTheFirstBlockingAircraft) {
    placeUser({kLat, kLon}, 5000.0, 5000.0);
    // Listed first but turned to cross the user's path further down, so the search has to pass
    // over it and go on. The two KLM aircraft share one position, height and heading; only their
    // order in the list decides which goes.
    SimAircraft& crossing = addLive("DLH1", traffic::StateInSim);
    SimAircraft& first = addLive("KLM1", traffic::StateInSim);
    SimAircraft& second = addLive("KLM2", traffic::StateInSim);
    for (SimAircraft* a : {&crossing, &first, &second}) {
        moveTo(*a, lf_aheadAndRight(2.0, 0.0));
        a->alt_ft = 5000.0;
        a->heading_rad = core::kPi;
    }
    crossing.heading_rad = core::kPi / 2.0;
    traffic::gf_avoidAirborneUserCollision();
    EXPECT_EQ(crossing.state, traffic::StateInSim);
    EXPECT_EQ(first.state, traffic::StateRemoving);
    EXPECT_EQ(second.state, traffic::StateInSim);
}

// Every 61 s: a live aircraft on the ground removes its static parked twin.
TEST_F(UserCollision, ALiveAircraftOnTheGroundRemovesTheFirstParkedTwin) {
    struct Case {
        const char* name;
        // Runs after the live aircraft has its callsign KLM1 and registration PH-BXA, so a row can
        // take the registration away again or change the state.
        std::function<void(SimAircraft&)> live;
        std::vector<std::pair<std::string, std::string>> parked;  // callsign, registration
        std::uint32_t parkedState;
        std::vector<bool> removed;
    };
    auto onGround = [](SimAircraft& a) { a.onGround = true; };
    // A parked aircraft is a twin when its callsign is the live one plus a star, or when both have
    // the same registration and it is not empty. In the third row PARK1 matches neither way, KLM1*
    // is the first twin and goes, and PARK2 stays although its registration matches.
    const std::vector<Case> cases{
        {"callsign with a star", onGround, {{"KLM1*", ""}}, traffic::StateInSim, {true}},
        {"the same registration", onGround, {{"PARK1", "PH-BXA"}}, traffic::StateInSim, {true}},
        {"only the first twin", onGround, {{"PARK1", "PH-ZZZ"}, {"KLM1*", ""}, {"PARK2", "PH-BXA"}},
         traffic::StateInSim, {false, true, false}},
        {"the callsign without star", onGround, {{"KLM1", ""}}, traffic::StateInSim, {false}},
        {"parked twin not in the simulator", onGround, {{"KLM1*", ""}}, traffic::StateCreateRequested, {false}},
        {"live aircraft airborne", [](SimAircraft&) {}, {{"KLM1*", "PH-BXA"}}, traffic::StateInSim, {false}},
        {"live aircraft not in the simulator",
         [](SimAircraft& a) {
             a.onGround = true;
             a.state = traffic::StateCreateRequested;
         },
         {{"KLM1*", ""}}, traffic::StateInSim, {false}},
        {"no registration matches no registration",
         [](SimAircraft& a) {
             a.onGround = true;
             a.registration.clear();
         },
         {{"PARK1", ""}}, traffic::StateInSim, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        SimAircraft& live = addLive("KLM1", traffic::StateInSim);
        live.registration = "PH-BXA";
        c.live(live);
        for (const auto& [callsign, registration] : c.parked)
            addParked(callsign, c.parkedState).registration = registration;
        traffic::gf_removeParkedTwinsOfLiveAircraft();
        // The flags are in the order in which the parked aircraft were added, so index i means the
        // same aircraft in both lists.
        for (std::size_t i = 0; i < c.removed.size(); ++i)
            EXPECT_EQ(traffic::g_parkedAircraft[i].state == traffic::StateRemoving, c.removed[i]) << i;
        EXPECT_NE(live.state, traffic::StateRemoving);  // the live aircraft stays
    }
}

}  // namespace
}  // namespace traffictest
