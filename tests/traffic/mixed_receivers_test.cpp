// Flights whose records come from several receivers that do not agree (the motion profiles
// "MixedReceivers*": single records 150-250 ft off in altitude and 20-25° off in track angle,
// positions whose time stamps scatter), as a pilot sees them: a real departure's pitch bobbed
// on its climb-out (the climb aimed at each record's altitude in turn, its target swinging
// between -3,500 and +5,000 ft/min within 4 s), its nose swung 26° toward one odd track angle,
// and wings rocked in noisy turns. The aircraft climbs, descends and turns as steadily as the
// real one: no pitch or bank reversing by 5° or more twice within 10 s, a vertical speed that
// changes by a few hundred ft/min per second, a heading within 10° of the true course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/geo.h"
#include "profile_scenario.h"
#include "support/trajectory_geometry.h"

namespace traffictest {
namespace {

constexpr double kSwing_rad = 5.0 * core::kRadiansPerDegree;
constexpr std::int64_t kReversalWindow_us = 10'000'000;

// The most reversals of an attitude angle, after swings of 5° or more, within any 10 s in the
// air. A steady aircraft settles on its target: none, or one where a turn or a climb changes.
class ReversalCount {
public:
    void startInTheAir(double value) { reversals_.start(value); }
    void add(std::int64_t time_us, double value) {
        if (reversals_.add(time_us, value)) most_ = std::max(most_, reversals_.within());
    }
    std::size_t most() const { return most_; }

private:
    testsupport::trajectory::SwingReversals reversals_{kSwing_rad, kReversalWindow_us};
    std::size_t most_ = 0;
};

struct AirMotion {
    std::size_t pitchReversals = 0;
    std::size_t bankReversals = 0;
    double largestClimbChange_fpmps = 0.0;  // vertical speed over a second against the second before
    double largestHeadingOff_deg = 0.0;     // against the true course
};

std::vector<ProfileHandle> mixedReceiverProfiles() {
    std::vector<ProfileHandle> out;
    for (ProfileHandle& handle : gf_motionProfileHandles({0, 1, 2}))
        if (handle.name.rfind("MixedReceivers", 0) == 0) out.push_back(std::move(handle));
    return out;
}

class MixedReceivers : public ProfileScenario, public ::testing::WithParamInterface<ProfileHandle> {
protected:
    AirMotion flyAndMeasure() {
        const MotionProfile& profile = GetParam().profile();
        const ProfileRun run = runProfile(profile);
        AirMotion m;
        ReversalCount pitch;
        ReversalCount bank;
        for (const testsupport::ObjectHistory& history : run.histories) {
            if (history.atcId != profile.callsign) continue;
            const auto& points = history.points;
            bool wasInTheAir = false;
            std::size_t secondAgo = 0;
            std::size_t twoSecondsAgo = 0;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const testsupport::TrajectoryPoint& p = points[i];
                if (checker.onGround(history, p)) {
                    wasInTheAir = false;
                    continue;
                }
                if (!wasInTheAir) {
                    pitch.startInTheAir(p.pitch_rad);
                    bank.startInTheAir(p.bank_rad);
                    secondAgo = twoSecondsAgo = i;
                    wasInTheAir = true;
                }
                pitch.add(p.time_us, p.pitch_rad);
                bank.add(p.time_us, p.bank_rad);
                if (p.time_us - points[secondAgo].time_us >= 1'000'000) {
                    if (secondAgo != twoSecondsAgo) {
                        const auto rate_fpm = [&](std::size_t a, std::size_t b) {
                            return (points[b].alt_ft - points[a].alt_ft) /
                                   (static_cast<double>(points[b].time_us - points[a].time_us) * 1e-6) * 60.0;
                        };
                        m.largestClimbChange_fpmps = std::max(
                            m.largestClimbChange_fpmps, std::fabs(rate_fpm(secondAgo, i) - rate_fpm(twoSecondsAgo, secondAgo)));
                    }
                    twoSecondsAgo = secondAgo;
                    secondAgo = i;
                }
                const auto feed = testsupport::gf_feedPositionAt(run.dueTrack, p.time_us);
                const auto course = gf_trueCourseAt(profile, run.dueTrack, p.time_us);
                if (feed && feed->airborne && course)
                    m.largestHeadingOff_deg =
                        std::max(m.largestHeadingOff_deg,
                                 std::fabs(std::remainder(p.heading_rad * core::kDegreesPerRadian - *course, 360.0)));
            }
        }
        m.pitchReversals = pitch.most();
        m.bankReversals = bank.most();
        return m;
    }
};

TEST_P(MixedReceivers, ClimbAndDescendWithoutBobbingTheNose) {
    const AirMotion m = flyAndMeasure();
    EXPECT_LE(m.pitchReversals, 1u);
    // A few hundred ft/min per second (the last second's rate against the one before).
    EXPECT_LE(m.largestClimbChange_fpmps, 1000.0);
}

TEST_P(MixedReceivers, TurnWithoutRockingTheWings) {
    const AirMotion m = flyAndMeasure();
    EXPECT_LE(m.bankReversals, 1u);
}

TEST_P(MixedReceivers, HeadingFollowsTheTrueCourseNotTheOddTrackAngle) {
    const AirMotion m = flyAndMeasure();
    EXPECT_LE(m.largestHeadingOff_deg, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, MixedReceivers, ::testing::ValuesIn(mixedReceiverProfiles()),
                         [](const auto& info) { return info.param.name + "_Draw" + std::to_string(info.param.noiseDraw); });

}  // namespace
}  // namespace traffictest
