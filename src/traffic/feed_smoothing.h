#pragma once
// The scatter of the feed's positions taken out before they steer an aircraft. A record's
// position lies within some 10 m of the aircraft's; its speed and track do not scatter so. At
// the service's cadence of a record every 2 s a taxi moves 15 m between records, so the raw
// positions zigzag: a taxi turn's nose stood 30° off the motion, a take-off roll's speed jumped
// by 20 kt from leg to leg, a climb-out's bank reversed with the records. Each new position is
// blended with where the previous one, moved on at the reported speed along the reported
// track, puts it.
#include <deque>

#include "traffic/sim_aircraft.h"

namespace traffic {

// Moves the sample's position toward the one its predecessor predicts, and keeps it for the
// next (MotionState::feedSmoothing). Only for an aircraft that follows its records (not at or near a stand, where the
// feed's position is not its goal), and only at a pace the feed's speeds tell: a difference
// far beyond the scatter (a glitch, a jump) is left as it is for the rules that handle those.
void gf_smoothFeedPosition(SimAircraft& aircraft, TrackSample& sample);

// Records of several receivers mixed do not agree: a real departure climbing steadily (its
// vertical rates agreeing) reported 4,800, 4,850, 4,675, 5,075 ft, and track angles of 265,
// 255, 249, 273, 232°. The climb aimed at each record in turn (its target swinging between
// -3,500 and +5,000 ft/min within 4 s), and the nose turned 24° toward the one odd track and
// back. The newest queued airborne sample, judged once the record after it comes: an altitude
// its neighbours contradict (they agree with each other and with their vertical rates) takes
// the altitude between them; a track angle both its neighbours and the way between their
// positions contradict takes the track between theirs. True when it was mended.
bool gf_mendContradictedSample(std::deque<TrackSample>& samples, const TrackSample& next);

}  // namespace traffic
