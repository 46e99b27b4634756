#pragma once
// The feed in the air read over a window of records, not record by record. Records of several
// receivers mixed come in runs: a real turning climb-out whose positions turned smoothly from
// 216° to 227° carried track angles of 202, 204, 208 and 229°, two to four records in a row from
// another receiver, with altitudes 100-200 ft off the same way; its bank went +25° -> -11° ->
// +25° within 4.5 s and its pitch to 12° under a steady climb. A steady turn of 2.15°/s reported
// in whole degrees of track (and whole seconds of time) turned by 4 or 5° between records 1 to
// 3 s apart, and a bank planned from each leg swung between 15° and 25°.
#include <deque>

#include "traffic/sim_aircraft.h"

namespace traffic {

// Reads each queued airborne sample once the records some seconds after it have come (the feed
// runs half a minute ahead of the aircraft, so this is long before it is flown to), against the
// records around it: its course and turn rate from the way its neighbours' positions go (a
// median line through the bearings of their chords), its altitude from the line their
// altitudes and vertical rates give. A track angle or an altitude that line contradicts is
// another receiver's and takes the line's; the turn rate is what the bank is planned for.
void gf_readFeedWindow(std::deque<TrackSample>& samples);

// The next sample, about to be flown to, read with the records there are if it was not yet: the
// last records of a flight have none after them.
void gf_readNextSample(std::deque<TrackSample>& samples);

}  // namespace traffic
