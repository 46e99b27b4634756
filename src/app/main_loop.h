#pragma once
// The main loop: one tick every 10 ms while traffic runs, and the timed work
// counted in simulator seconds (g_simSecondFlag, raised by the simulator link).
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>

#include "app/run_ticket.h"

namespace core {

// Simulator seconds since the loop started; back to 0 every 86400.
extern std::atomic<std::int32_t> g_secondCounter;
// "Flight not running" has been logged for the current stop.
extern std::atomic<bool> g_flightStoppedNoted;
// Pass counter of the flight-not-running branch, 100 down to 0.
extern std::atomic<std::int32_t> g_idleRounds;

// The thread body; runs until an exit or a stop is requested, its run is over or its
// stop token is raised.
void mainLoop(std::stop_token stop, const RunTicket& run);
void mainLoop(std::stop_token stop);

// One pass: the traffic tick and, once per simulator second, the timed work.
void lf_tickOnce();

// The main loop's state back to its start values (before a restart).
void gf_resetMainLoopState();

// The simulator time the tick last followed (SIM_TIME): 0 makes the next simulator second
// take the simulator's clock as the traffic time.
void gf_setSimTimeReference(double simTime_s);

// The minutes shown until the next 20-minute job.
inline int gf_minutesToNextLoad(std::int32_t secondCounter) { return 20 - ((secondCounter / 60) % 20); }

// Writes one line to the log.
void lf_logLine(const std::string& text);

}  // namespace core
