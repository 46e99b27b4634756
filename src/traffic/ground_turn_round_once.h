#pragma once
// The ground vehicle's turn round where a taxi's records come back reversed after a gap (an
// outage): one turn round and back onto their way, not the loop about a reversal on the spot
// (ground_turn_round.h). With g_trafficMutex held (the tick).
#include <cstddef>
#include <optional>

#include "traffic/ground_turn_round.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// The records' way back: a point on it and its direction.
struct WayBack {
    double lat_deg;
    double lon_deg;
    double way_rad;
};

// Where the queued records reverse across a gap at record `at` (the next record that moves on
// from it is one of the records after a silence, and heads back the way the taxi came): the way
// from that record to it. None where they do not.
std::optional<WayBack> lf_wayBackAcrossAGap(const SimAircraft& aircraft, std::size_t at);
// Where the records the motion runs to next came back after a gap far behind the vehicle and go
// away from it (the way it came): their way. None where they do not.
std::optional<WayBack> lf_recordsComeBackReversedBehind(const SimAircraft& aircraft);
// Where those records came back reversed after a gap near where the vehicle held (nearer than
// the above tells them from records reversing on the spot; the gap tells them here): their way,
// and the side the vehicle turns round to (to the right positive). None where they did not.
struct NearWayBack {
    WayBack back;
    double side;
};
std::optional<NearWayBack> lf_recordsComeBackReversedNearItsHold(const SimAircraft& aircraft, double motionTurn_rad);
// How far before the records' reversal the turn round once begins.
double lf_turnRoundOnceBeginsBefore_m();
// Begins the turn round once toward `side` (to the right positive), to close on `back` after it.
void lf_beginTurningRoundOnce(SimAircraft& aircraft, const WayBack& back, double side);
// After the turn round once, where the vehicle aims while it closes on the records' way back from
// the side it ended on (toTarget: its target, the motion); none once it is on that way.
std::optional<double> lf_aimClosingOnTheWayBack_rad(GroundVehicle& v, const vehicle::Offset& toTarget);

}  // namespace traffic
