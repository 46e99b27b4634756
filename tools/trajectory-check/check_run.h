#pragma once
// One run of trajectory-check: the track log's aircraft through the trajectory checker, held to
// the served tracks when there are some, its lines written out.
#include <istream>
#include <ostream>

#include "replay.h"

namespace trajectorycheck {

// Writes one line per stretch of a broken rule and per catch-up jump, with served tracks a line
// of how many aircraft they hold, then the summary line. Returns the exit code: 1 when a rule
// broke, else 0.
int gf_checkTrackLog(std::istream& trackLog, double ground_ft, const standin::ReplayDay* served, std::ostream& out);

}  // namespace trajectorycheck
