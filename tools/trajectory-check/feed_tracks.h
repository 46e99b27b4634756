#pragma once
// The tracks the traffic service's stand-in served (its --served file, in the replay's CSV
// format), as the reported tracks of the aircraft the program created. The program names each
// live aircraft it creates by its callsign (the tail number of its object, the history's
// atcId); one without a callsign takes its registration, which the file does not carry, so
// such records stay unused, as do those of aircraft the program never created and of a
// callsign two aircraft were served under (which of them the object is cannot be told).
//
// The records carry no due time: when the program is to have the aircraft at a record depends
// on its own clock and the record's delay, known only inside it. So only the rules that need no
// due time hold the aircraft to its feed: the track rule (cross-track distance to the served
// path), the speed limits taken from the fastest record on the ground and in the air, and the
// approach descent (the records' vertical rate where the aircraft is, not when).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "replay.h"
#include "support/trajectory_checker.h"

namespace trajectorycheck {

struct FeedTracks {
    std::map<std::string, std::vector<testsupport::ReportedPoint>> byAtcId;  // oldest first
    std::size_t servedAircraft = 0;   // hex ids in the file
    std::size_t notCreated = 0;       // of them, served for aircraft the program never created
    std::size_t withoutCallsign = 0;  // served without a callsign
    std::size_t sharedCallsign = 0;   // served under a callsign another hex id was served under too
};

FeedTracks gf_feedTracks(const standin::ReplayDay& served, const std::vector<testsupport::ObjectHistory>& histories);

// "feed: 12 aircraft served, 9 held to their served track, 3 never created ..."
std::string gf_feedTracksText(const FeedTracks& tracks);

}  // namespace trajectorycheck
