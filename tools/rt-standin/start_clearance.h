#pragma once
// The flights counted from the stand-in's start (an arrival to its stand at the start of every
// demo) meet the periodic flights at whatever point of their periods the clock stands then: a
// demo begun at one hour of the day landed a periodic E190 at 98 kt through the stand arrival
// KLM1366 rolling out at 42 kt ahead of it on the same runway. The stand-in moves the periodic
// flights' clock on, by the least whole step that keeps them clear of the flights of the start.
#include "scenario.h"

namespace standin {

// Room kept on the ground between a flight of the start and a periodic one: more than half the
// two wingspans of the largest pair the scenarios fly.
inline constexpr double kRoomOnTheGround_m = 100.0;

// Seconds to add to the clock of the periodic flights for a stand-in started at start_s (the
// epoch's seconds), so that no flight counted from the start comes within kRoomOnTheGround_m of
// a periodic one on the ground over its plan; 0 without flights of the start.
double gf_periodicClockShift_s(const Scenario& scenario, double start_s);

}  // namespace standin
