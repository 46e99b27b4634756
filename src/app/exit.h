#pragma once
// Ending and restarting a run: the exit thread FinalExit and what it calls.
// gf_requestExit (core/exit_request.h) starts it.
#include <string_view>

#include "core/exit_request.h"

namespace core {

// Makes gf_requestExit start FinalExit on a detached thread (done by gf_startRunThread).
void gf_installExitSequence();

// The exit thread's body: logout, traffic out of the simulator, simulator thread
// stopped, wait for the other threads, then a restart after the countdown
// (WM_APP+1) or the end of the program (WM_APP+2).
void FinalExit(int seconds);

// "Restarting after {} second{}" once a second; leaves early when the program is closed.
void lf_restartCountdown(int seconds);

// TIME_SHIFT_DAYS, TIME_SHIFT_HOURS and TIME_SHIFT_MINS back to 0 (within their ranges), saved.
void lf_resetTimeShift();

// Everything a run leaves behind, back to its start values before a restart.
void lf_resetRunState(ExitCode code);

// The value 0 brought into [min, max]: min when min >= 1, max when max < 0.
int gf_zeroWithinRange(int min, int max);

}  // namespace core
