#pragma once
// One profile's motion against its feed, second by second: where the aircraft was ahead of or
// behind the feed's position at the same due time and how far to the side, its speed and the
// feed's, its heading and the feed's track, its height and which of them is on the ground. For
// finding why a profile breaks a rule, not for judging it.
#include <string>

#include "profile_scenario.h"

namespace motionreport {

// Lines every `every_s` seconds of simulator time over the aircraft's history.
std::string gf_traceText(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                         const testsupport::TrajectoryChecker& checker, double every_s);

}  // namespace motionreport
