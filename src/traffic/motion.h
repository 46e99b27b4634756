#pragma once
// How a live aircraft in the simulator follows its track samples. Two levels: a sample step
// when the oldest sample is due (where the aircraft must be at the next one: a straight leg or
// a ground curve, the ground manoeuvres of a stand, the take-off roll, the air step), and a
// per-tick integration that moves, turns, pitches and banks toward it (flare and climb-out
// included). A track that falls silent is prolonged for a while, then the aircraft is removed.
// All with g_trafficMutex held (the tick; the record application also from the hand-over).
#include <cstdint>

#include "feed/live_traffic_record.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// The record's identity and route against the aircraft; false refuses the record.
bool lf_checkIdentityChange(const feed::LiveTrafficRecord& record, SimAircraft& aircraft);
// Appends the record's position part as a new track sample, by the rules of the aircraft's
// phase (sample check, departure test at a stand, end of the wait after a push back, heading
// jumps on approach and in the landing roll).
void lf_applyTrafficUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft);
// The oldest sample is due (tick T): the step toward the next one, or the end of the track.
void lf_updateAircraft(SimAircraft& aircraft, std::int32_t tick);
// One tick of motion along the current leg or curve.
void lf_followCurve(SimAircraft& aircraft);
// Standing (its oldest sample stationary, so no curve is followed), an aircraft that lines up
// on the runway while it waits turns its nose by one turn step.
void lf_turnWhileStanding(SimAircraft& aircraft);
// The simulator reports the aircraft on the ground: on approach or in a flare, the landing roll.
void lf_landed(SimAircraft& aircraft);
// The speed sent with its positions after a sample step: 0 standing, the ground speed on the
// ground (negative pushed back), in the air the airspeed of the sample it flies to (its
// ground speed when the record gives no airspeed, or while it is still a ground sample).
double lf_speedToSend(const SimAircraft& aircraft);

}  // namespace traffic
