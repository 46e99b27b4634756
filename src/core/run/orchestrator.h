#pragma once
// The traffic orchestrator: from a configured start-up to traffic flowing.
namespace core {

// Simulator thread, flight and position, park airports, range, login, the two
// readers with bounded waits between them, first traffic, then the main loop.
// Every wait gives up on an exit or a stop, and then nothing more is started.
void lf_runTraffic();

// True when a flight runs and a real user position arrived; false on an exit or stop.
bool lf_waitForUserAircraft();

// Serves a pending re-read of the park airports.
void lf_handleRereadRequest();

}  // namespace core
