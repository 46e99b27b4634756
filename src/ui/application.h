#pragma once

namespace ui {

// The program: single instance, log, window, message loop. Returns the exit code.
int gf_runProgram();

}  // namespace ui
