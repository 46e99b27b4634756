#pragma once
// A request from outside to end the process (SIGTERM, SIGINT, SIGHUP), turned into
// an ordinary call so the program can close the way its user would.
#include <functional>

namespace platform {

// Call once, before any other thread starts: the signals are blocked in every thread
// and taken by one waiting thread, which calls `onRequest` (it must not block). When
// `onRequest` returns false, or a second signal arrives, the process ends at once
// with 128 + the signal number.
void gf_routeTerminationSignals(std::function<bool()> onRequest);

}  // namespace platform
