#pragma once
// The simulator connection thread and the requests the run makes of it.
// Stand-in until the simulator link lands: it connects to no simulator, so no
// flight is ever reported running and no user position arrives.
#include <stop_token>
#include <string_view>

#include "core/geo.h"

namespace simlink {

struct UserAircraft {
    core::Position position;
    double alt_ft = 0.0;
    bool onGround = false;
    bool dataReceived = false;
};

// The connection thread; counts itself in g_runningThreads; ends on its stop,
// g_exitRequested or g_stopRequested.
void SimClient(std::stop_token stop);

// Asks for the user aircraft's data once per simulator second (request 108); false when it failed.
bool gf_requestUserDataEverySecond();
// Requests the position once and returns the last state received.
UserAircraft gf_requestUserPosition();
UserAircraft gf_userAircraft();
void gf_requestUserTitleAndModel();
// Counts failed requests; the third requests exit code 2 with 10 seconds.
void gf_reportSimRequestError(std::string_view text);
// The simulator's epoch time (seconds) received with the user data.
double gf_simulatorEpochTime();
// Empties both position-update buffers under the simulator queue lock.
void gf_discardPositionUpdates();
// Everything a run left: queues, request errors, connection and user state.
void gf_resetSimLink();
void gf_createFlightPlanFolder();
void gf_removeFlightPlanFolder();

}  // namespace simlink
