#pragma once
// The time shift of the traffic: the service is asked for the traffic of some minutes ago
// (at most four weeks), set from the three time-shift fields or from the simulator's clock.

namespace ui {

inline constexpr int kMaxTimeShift_min = 40320;  // 4 weeks

// Sets the shift (capped at four weeks), shows it in the fields and hands it to both service
// clients. Unless quiet, announces it and rebuilds the traffic picture from data of the new
// time: every live and static parked aircraft leaves the simulator and the parking is adjusted.
void gf_applyTimeShift(int minutes, bool quiet);

// Stores, saves and shows the shift as days, hours and minutes.
void lf_showTimeShift(int minutes);

// After SIM_TIME changed (or at start-up): off ends the shift; on lets the tick follow the
// simulator's clock from its next second. The time-shift fields are usable only while it is off.
void lf_applySimTimeOption();

// A parking setting changed: tells the user when the parking step will answer and asks it to
// adjust the parking (only while a park airport is in use).
void lf_announceDelay();

}  // namespace ui
