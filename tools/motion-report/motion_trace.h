#pragma once
// A profile's flight side by side with its feed, a line every half second: what the program
// flew (speed, heading, height, on the ground) and where the feed was at the same due time.
// For finding out why a profile breaks a rule, not for judging it.
#include <string>

#include "profile_scenario.h"

namespace motionreport {

std::string gf_traceText(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                         const testsupport::TrajectoryChecker& checker);

}  // namespace motionreport
