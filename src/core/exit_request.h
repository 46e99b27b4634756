#pragma once
// The request to end or restart a run. Any thread may ask; the first request wins.
// The exit sequence itself (FinalExit, core/run/exit.h) is installed by the run
// library; without it a request only sets the flags and the code.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace core {

using ExitCode = std::uint32_t;

inline constexpr ExitCode kExitNotYetSet = 0;
inline constexpr ExitCode kExitSimWasClosed = 1;
inline constexpr ExitCode kExitRestart = 2;
inline constexpr ExitCode kExitRestartIpp = 3;
inline constexpr ExitCode kExitUserClosedSim = 4;
inline constexpr ExitCode kExitSystemError = 5;

// The code being carried out; written only by the request that wins.
extern std::atomic<ExitCode> g_exitCode;

// "NOT_YET_SET", "SIM WAS CLOSED", "RESTART", "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR".
// Throws std::out_of_range for a code outside the table.
std::string_view gf_exitText(ExitCode code);

// Codes 2 and 3 restart the run within the process; the others end the program.
inline bool gf_isRestartCode(ExitCode code) { return code == kExitRestart || code == kExitRestartIpp; }

// Requests the end of the run with `code`; `seconds` is the restart countdown
// (below 1: none). Returns at once. The flag test and the start of the exit
// sequence are one step, so exactly one exit runs; a request made while an exit
// runs is dropped. A code outside the table is carried out as 5 ("SYSTEM ERROR").
void gf_requestExit(ExitCode code, int seconds);

// The window's close button: exit code 4 at once. A close that arrives while another
// exit runs is kept as a pending stop (logged "User closed Vurn during the exit under way ..."),
// so that a restart under way ends the program instead, and a closing countdown ends at once.
void gf_requestClose();

// Installs what runs the exit (FinalExit on its own thread), given the countdown seconds.
void gf_setExitSequence(std::function<void(int seconds)> startExitSequence);

}  // namespace core
