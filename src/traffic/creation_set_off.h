#pragma once
// How a live aircraft sets off from its creation pose. The simulator shows it from the frame it
// is created; the program learns of it a few frames later (its report comes with the next poll
// of the aircraft in range). From then on it is moved as if it had moved from its creation, at
// its records' pace: the first update is where it has got to since. With g_trafficMutex held
// (the tick).
#include <cstdint>
#include <optional>

#include "traffic/sim_aircraft.h"

namespace traffic {

// The most ticks of motion made up after a report: a report later than that leaves the
// aircraft behind its records by the rest, which its motion then takes up.
inline constexpr std::int32_t kMaxSetOffCatchUp = 300;

// A moving aircraft is created where its records put it when its creation goes out to the
// simulator (the tick given), on the ground or in the air: its first sample moves on along its
// first leg to there, due then, with the speed, altitude and time the records give there.
// Created at its first record, due up to half a second before, it set off that much behind its
// records (up to 40 m on an approach).
void lf_placeOnItsRecordsAt(SimAircraft& aircraft, std::int32_t creationTick);

// Reported by the simulator, the aircraft waits for the simulator's answer about its centre of
// gravity (the next frame's) before its first update, up to MotionState::setOffWaitTicks: on the
// ground, its first update lies on the ground at its centre of gravity. True while it waits.
bool lf_waitsForItsRestingAttitude(SimAircraft& aircraft);

// The first tick the aircraft moves on from its creation, when it is in the simulator and has
// not set off yet; none otherwise. Clears the mark.
std::optional<std::int32_t> lf_takeSetOffTick(SimAircraft& aircraft, std::int32_t tick);

// On the ground, it stands on the ground under it at its centre of gravity as it sets off.
void lf_standOnItsGround(SimAircraft& aircraft);

// Its queued records are timed from the tick it sets off: in the air its first record is due
// then at the latest; on the ground a taxi or roll whose first record fell due before sets off
// at its records' pace, each later leg keeping the feed's time.
void lf_timeRecordsFromSetOff(SimAircraft& aircraft, std::int32_t setOffTick);

}  // namespace traffic
