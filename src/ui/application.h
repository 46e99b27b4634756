#pragma once
// The program's entry: one copy per user, the log, the main window, the message loop.

namespace ui {

// The process: returns -1 at once (before any log or window) when another copy
// runs; otherwise opens the log and runs the application. The exit code.
int gf_runProgram();

// Registers the class, creates the main window, makes the data folder, starts the
// run (WM_APP+1) and runs the message loop. The quit code, or 0 when the window
// cannot be made.
int gf_runApplication();

// Hands the run and the start-up states the window's commands (the live counter, the time shift).
void gf_installWindowCommands();

// gf_runApplication in two steps (tests put messages in between):
// everything before the loop (false, with the exit code, when the loop must not run) ...
bool lf_startApplication(int& exitCode);
// ... and the loop, then the run's threads stopped and joined. The quit code.
int lf_runUntilQuit();

}  // namespace ui
