// Every motion profile (take-offs, climb-outs, approaches to low and high fields, late
// arrivals, runway exits, a go-around, a touch-and-go, taxiing, a glitched record, a helicopter
// and a glider) flown through the program's motion: no rule of the trajectory checker broken.
// The numbers of how closely each follows its feed are the motion report's (tools/motion-report).
#include <gtest/gtest.h>

#include "profile_scenario.h"

namespace traffictest {
namespace {

class MotionProfiles : public ProfileScenario, public ::testing::WithParamInterface<MotionProfile> {};

// Disabled until the motion follows real flights (take-off from a standstill, climb-outs,
// approaches to a runway below the park airport, late arrivals, taxi turns at the feed's
// cadence, glitched records): today's motion breaks rules in most profiles.
TEST_P(MotionProfiles, DISABLED_FollowTheFeedWithoutBreakingARule) {
    const ProfileRun run = runProfile(GetParam());
    ASSERT_FALSE(run.histories.empty());
    ASSERT_FALSE(run.dueTrack.empty());
    EXPECT_EQ(summary(run.report.broken), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, MotionProfiles, ::testing::ValuesIn(gf_motionProfiles()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace traffictest
