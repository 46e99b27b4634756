#pragma once
// How closely a profile's aircraft followed its feed: the broken-rule stretches, the distance
// to the feed's path at the same due time, the touchdown and lift-off times against the feed's,
// and the largest heading errors against the course the aircraft truly flew.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "profile_scenario.h"

namespace motionreport {

struct ProfileMetrics {
    std::string name;
    std::size_t stretches = 0;
    std::map<std::string, std::size_t> stretchesByRule;
    std::string firstStretches;        // the first few, one a line
    std::vector<double> distances_m;   // every 0.1 s within the records' due times
    std::vector<std::optional<double>> touchdownLate_s;  // per feed touchdown; none: never touched down
    std::vector<std::optional<double>> liftOffLate_s;
    double airHeadingError_deg = 0.0;
    double groundHeadingError_deg = 0.0;  // on the ground above 10 kt
};

ProfileMetrics gf_measure(const traffictest::MotionProfile& profile, const traffictest::ProfileRun& run,
                          const testsupport::TrajectoryChecker& checker);

// The table: one line per profile, then the total against the goals and the stretches by rule.
std::string gf_reportText(const std::vector<ProfileMetrics>& profiles);

// The value below which the share of the sorted values lies (nearest rank); 0 for none.
double gf_percentile(std::vector<double> values, double share);

}  // namespace motionreport
