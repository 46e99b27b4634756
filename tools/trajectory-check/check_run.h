#pragma once
// One run of trajectory-check: the track log's aircraft through the trajectory checker, held to
// the served tracks when there are some, its lines written out.
#include <istream>
#include <ostream>

#include "closest_pass.h"
#include "replay.h"

namespace trajectorycheck {

// What the closest pass between a moving and a parked aircraft is measured with.
struct PassInputs {
    std::map<std::uint32_t, ReportedObject> objects;  // the simulator's object report
    Wingspans spans;
};

// Writes one line per stretch of a broken rule and per catch-up jump, with served tracks a line
// of how many aircraft they hold, with pass inputs the closest pass (a pass below its limit is
// a broken rule too, as is a pass of two live aircraft on the ground nearer than theirs), then
// the summary line.
// Returns the exit code: 1 when a rule broke, else 0.
// With the program's log, a line counts the aircraft removed and created again within 30 s and a
// line each tells its reason (recreations.h).
int gf_checkTrackLog(std::istream& trackLog, double ground_ft, const standin::ReplayDay* served, std::ostream& out,
                     const PassInputs* passes = nullptr, std::istream* programLog = nullptr);

}  // namespace trajectorycheck
