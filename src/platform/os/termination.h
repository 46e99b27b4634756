#pragma once
// A request from outside to end the process (SIGTERM, SIGINT, SIGHUP on Linux; the
// console's Ctrl+C, Ctrl+Break, close, log-off and shut-down events on Windows),
// turned into an ordinary call so the program can close the way its user would.
#include <functional>

namespace platform {

// Call once, before any other thread starts: the signals are blocked in every thread
// and taken by one waiting thread, which calls `onRequest` (it must not block). When
// `onRequest` returns false, or a second signal arrives, the process ends at once
// with 128 + the signal number (on Windows: 128 + 2 for Ctrl+C, 128 + 15 otherwise).
void gf_routeTerminationSignals(std::function<bool()> onRequest);

}  // namespace platform
