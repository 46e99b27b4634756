#pragma once
// The traffic-service session as the rest of the program uses it: the key, the login
// and logout, the two reader threads, the query box, the reader lamps and the resets.
#include <string>
#include <string_view>

namespace feed {

// Fills g_rtKey from RealTraffic.lic (start-up). Throws nwk::UserErrorException 900 for two
// different keys and 901 for a key file without a usable key.
void gf_locateRtKey();

// Logs in with g_rtKey (the orchestrator). On success the weather client holds the session
// GUID, copied to the traffic client. Throws nwk::UserErrorException 405 when another session
// runs and nwk::SysErrorException 500 when the service has no database; any other failure
// leaves the session empty, so that the readers end at once.
void gf_loginToRt();
// True when the weather client holds a session GUID.
bool gf_hasSession();
// True once the window shows a QNH from the weather reader.
bool gf_weatherAnswered();

// Start the "Weather Reader" and the "Traffic Reader". The traffic reader's range centre is
// set to the user aircraft's position before it starts, so its first answer is not lost.
void gf_startWeatherReader();
void gf_startTrafficReader();
// Raises the stop requests of both clients; the readers end within about a second.
void gf_stopReaders();
// Waits until both reader threads have ended (tests, process end).
void gf_joinReaders();

// Logs out (the exit). Never throws.
void gf_deauthenticate();

// Recomputes the live query box from the user aircraft's position and g_rtRangeNm.
void gf_updateQueryBox();
// The traffic client's range centre (the per-record distance filter) := the user aircraft's
// position: set before the traffic reader starts and every 5 simulator seconds, so the
// records kept follow a user who moves.
void gf_centreRangeOnUser();
// Reader lamps from the last answers; repaints only on a change.
void gf_updateReaderLamps();
// Both clients back to their start values (the exit, before a restart).
void gf_resetTrafficFeed();

// "{} connected" as a continuation line of the log.
void lf_logConnected(std::string_view threadName);

}  // namespace feed
