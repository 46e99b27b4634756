#pragma once
// The traffic orchestrator: from a configured start-up to traffic flowing.
#include "app/run_ticket.h"

namespace core {

// Simulator thread, flight and position, park airports, range, login, the two
// readers with bounded waits between them, first traffic, then the main loop.
// Every wait gives up on an exit or a stop, and then nothing more is started.
// `run` is the run the start-up thread began for; without it, the run under way now.
void lf_runTraffic(const RunTicket& run);
void lf_runTraffic();

// True when a flight runs and a real user position arrived; false on an exit or stop.
bool lf_waitForUserAircraft(const RunTicket& run);
bool lf_waitForUserAircraft();

// Serves a pending re-read of the park airports.
void lf_handleRereadRequest();

}  // namespace core
