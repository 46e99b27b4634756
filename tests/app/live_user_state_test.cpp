// The user aircraft as the program's run sees it through the simulator link: its data count
// as arrived only with the ground/air answer, so the start-up's range rule knows whether the
// user stands on the ground before the first traffic query.
#include <gtest/gtest.h>

#include <mutex>

#include "app/run_context.h"
#include "simlink/user_aircraft.h"

namespace {

class LiveUserState : public ::testing::Test {
protected:
    ~LiveUserState() override { simlink::gf_resetUserAircraft(); }
    static void placeUser(double lat, double lon) {
        std::lock_guard lock(simlink::g_userStateMutex);
        simlink::g_userAircraftState.lat_deg = lat;
        simlink::g_userAircraftState.lon_deg = lon;
    }
};

TEST_F(LiveUserState, ArrivesWithARealPositionAndTheGroundAnswer) {
    simlink::gf_resetUserAircraft();
    core::RunServices& live = core::gf_liveRunServices();
    EXPECT_FALSE(live.userAircraft().dataReceived) << "no answer yet";

    placeUser(52.3093, 4.7628);
    EXPECT_FALSE(live.userAircraft().dataReceived) << "the position alone does not tell ground or air";

    simlink::g_userOnGround = true;
    simlink::g_userOnGroundKnown = true;
    const core::UserAircraftState user = live.userAircraft();
    EXPECT_TRUE(user.dataReceived);
    EXPECT_TRUE(user.onGround);
    EXPECT_DOUBLE_EQ(user.position.lat_deg, 52.3093);
}

}  // namespace
