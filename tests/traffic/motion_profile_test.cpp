// Every motion profile (take-offs, climb-outs, approaches to low and high fields, late
// arrivals, runway exits, a go-around, a touch-and-go, taxiing, a glitched record, a helicopter
// and a glider) flown through the program's motion: no rule of the trajectory checker broken,
// with the feed's scatter of the tests' draw and of two other draws (a motion that follows one
// draw and not another follows the noise: with one draw a taxi that had passed a record just
// after its turn stopped, turned 240° where it stood to go back to it, and trailed its records
// by 250 m). The numbers of how closely each follows its feed are the motion report's
// (tools/motion-report).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "profile_scenario.h"

namespace traffictest {
namespace {

class MotionProfiles : public ProfileScenario, public ::testing::WithParamInterface<ProfileHandle> {};

TEST_P(MotionProfiles, FollowTheFeedWithoutBreakingARule) {
    const ProfileRun run = runProfile(GetParam().profile());
    ASSERT_FALSE(run.histories.empty());
    ASSERT_FALSE(run.dueTrack.empty());
    EXPECT_EQ(summary(run.report.broken), "");
}

// The service's answers do not come on the second: a slow answer or a busy machine hands the
// batches late for a while, and the records' due ticks come as unevenly. Handed so, an arrival
// rolled 10 s at 130 kt after its touchdown, then at 89 kt at once; a rolling take-off slowed
// in its turn onto the runway stopped there to line up and rolled 200 m behind its records; a
// departure waiting at the runway crept about at 1 kt after its scattered standing records; a
// taxi set off crabbing toward its first record, 16 m to the side within the scatter.
TEST_P(MotionProfiles, FollowTheFeedHandedUnevenly) {
    handLate_ticks = gf_unevenHandLate_ticks;
    const ProfileRun run = runProfile(GetParam().profile());
    ASSERT_FALSE(run.histories.empty());
    EXPECT_EQ(summary(run.report.broken), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, MotionProfiles, ::testing::ValuesIn(gf_motionProfileHandles({0, 1, 2})),
                         [](const auto& info) { return info.param.name + "_Draw" + std::to_string(info.param.noiseDraw); });

}  // namespace
}  // namespace traffictest
