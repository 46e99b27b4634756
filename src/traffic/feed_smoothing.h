#pragma once
// The scatter of the feed's positions taken out before they steer an aircraft. A record's
// position lies within some 10 m of the aircraft's; its speed and track do not scatter so. At
// the service's cadence of a record every 2 s a taxi moves 15 m between records, so the raw
// positions zigzag: a taxi turn's nose stood 30° off the motion, a take-off roll's speed jumped
// by 20 kt from leg to leg, a climb-out's bank reversed with the records. Each new position is
// blended with where the previous one, moved on at the reported speed along the reported
// track, puts it.
#include "traffic/sim_aircraft.h"

namespace traffic {

// Moves the sample's position toward the one its predecessor predicts, and keeps it for the
// next (MotionState::feedSmoothing). Only for an aircraft that follows its records (not at or near a stand, where the
// feed's position is not its goal), and only at a pace the feed's speeds tell: a difference
// far beyond the scatter (a glitch, a jump) is left as it is for the rules that handle those.
void gf_smoothFeedPosition(SimAircraft& aircraft, TrackSample& sample);

}  // namespace traffic
