#pragma once
// The coupled-callsign search: a flight often comes back to its stand under a second
// callsign (the return leg). The stands' learned options hold such couples; a live aircraft
// found in one carries both texts, so that the identity rule also knows it by the other.
#include "core/week_slot.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

// Fills the aircraft's two couple texts from the first active option of g_stands that has
// the slot's weekday, a used half hour within 5 hours (7 for a heavy aircraft) of the slot,
// the aircraft's airline, a couple callsign, and the aircraft's callsign (one trailing "_"
// removed) as one of its two callsigns. Leaves them as they were when none has.
void lf_searchForCoupledCsAroundThisTime(core::WeekSlot weekSlot, SimAircraft& aircraft);

}  // namespace traffic
