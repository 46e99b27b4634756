#pragma once
// The traffic-service session as the rest of the program uses it: the key, the login
// and logout, the two reader threads, the query box, the reader lamps and the resets.
#include <filesystem>
#include <string>
#include <string_view>

namespace feed {

// Fills g_rtKey from RealTraffic.lic (start-up). Throws nwk::UserErrorException 900 for two
// different keys and 901 for a key file without a usable key.
void gf_locateRtKey();
// The key file the key is read from (the user's copy when it exists, else the one in the
// working folder); empty when the folders cannot be told.
std::filesystem::path gf_rtKeyFilePath();

// User error codes of a login the service turned down.
inline constexpr int kLoginRefusedCode = 902;    // a status other than 200, 405 and 500
inline constexpr int kLoginErrorPageCode = 903;  // an answer that is not JSON
inline constexpr int kLoginTimedOutCode = 904;   // no answer within the request's time limit
inline constexpr int kLoginUnreachedCode = 905;  // no connection to the service

// Logs in with g_rtKey (the orchestrator). On success the weather client holds the session
// GUID, copied to the traffic client. Throws nwk::UserErrorException 405 when another session
// runs, nwk::SysErrorException 500 when the service has no database, and
// nwk::UserErrorException kLoginRefusedCode (with the service's reason) or
// kLoginErrorPageCode (with the HTTP status) when it turned the login down otherwise (a refused
// key also shows where the key is read from), kLoginTimedOutCode or kLoginUnreachedCode when
// no answer came. A login stopped by the end of the run throws nothing and leaves the session
// empty. "Logging in to the traffic service ..." is on the status line while it runs.
void gf_loginToRt();
// True when the weather client holds a session GUID.
bool gf_hasSession();
// True once the window shows a QNH from the weather reader.
bool gf_weatherAnswered();
// True once a traffic request of this run was answered with status 200 (with traffic or none).
bool gf_trafficAnswered();

// Start the "Weather Reader" and the "Traffic Reader". The traffic reader's range centre is
// set to the user aircraft's position before it starts, so its first answer is not lost.
void gf_startWeatherReader();
void gf_startTrafficReader();
// Raises the stop requests of both clients; the readers end within about a second.
void gf_stopReaders();
// True while a reader thread is still in its loop (the logout waits for them to leave).
bool gf_readersRunning();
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
