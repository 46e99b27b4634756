#pragma once
// The steps behind the session functions, one client at a time: what the readers run and
// what tests drive against a stand-in service.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/geo.h"
#include "feed/rt_client.h"

namespace feed {

// Reader status when the loop ended on its stop request.
inline constexpr int kStatusStopped = 9999;

// Why a login opened no session, when the service said so.
struct LoginRefusal {
    int status = 0;         // the service's numeric status of a refused login; 0: none
    std::string message;    // the service's "message" with it
    long errorPageHttp = 0; // the HTTP status of an answer that was not JSON; 0: none
    bool unreached = false; // no answer came (no connection, a time limit, a cancel)
    bool timedOut = false;  // ... because a time limit ran out
    std::string transportError;  // libcurl's text then
};

// POST /v4/auth with g_rtKey; true when a session was opened. `refusal` tells why not when
// the service answered (untouched on a transport failure). The end of the run cancels it.
// Returns as soon as the answer is read.
bool lf_requestLogin(RtWeatherClient& client, LoginRefusal& refusal);
// lf_requestLogin, then the pause of the weather interval the service asked for.
bool lf_authenticate(RtWeatherClient& client, LoginRefusal& refusal);
// The same; `status` receives the service's status of a refused login.
bool lf_authenticate(RtWeatherClient& client, int& status);

// The first live request of a session: five snapshots handed over with the delays
// 0, 6, 12, 18 and 24 s, oldest first.
bool lf_requestBufferedTraffic(RtTrafficClient& client, int& status);
// One regular live request and its hand-over (delay 30). False ends the loop (status set).
bool lf_trafficPass(RtTrafficClient& client, int& status);
// First request, then regular requests until stopped or refused; always false.
bool lf_trafficLoop(RtTrafficClient& client, int& status);

bool lf_requestNearestMetar(RtWeatherClient& client, const core::Position& user, int& status);
// Nearest METAR and weather, pass after pass, until stopped or refused; always false.
bool lf_weatherLoop(RtWeatherClient& client, int& status);

// The reader thread bodies (counted in g_runningThreads, lamps, reports).
void lf_weatherReader();
void lf_trafficReader();

// The query box around `user` over `range_nm`; false when nothing changed.
bool lf_updateQueryBox(RtTrafficClient& client, const core::Position& user, double range_nm);

// The key of one key file: "" when the file cannot be opened. Throws
// nwk::UserErrorException 901 when it holds no usable key.
std::string lf_readRtKeyFile(const std::filesystem::path& path);
// The key of the user's copy (a) or of the working folder's file (b), as gf_locateRtKey does.
std::string lf_locateRtKey(const std::filesystem::path& userCopy, const std::filesystem::path& localFile);

}  // namespace feed
