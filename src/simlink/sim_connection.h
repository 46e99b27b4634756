#pragma once
// The one simulator connection: the thread SimClient that opens it (retrying every second),
// registers everything, and dispatches every message; the request-error counter.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "platform/simconnect/simconnect.h"

namespace simlink {

// The open connection. Written by SimClient under g_simQueueMutex; every call from another
// thread is made under that mutex too.
extern HANDLE g_simConnect;
extern std::atomic<bool> g_simConnected;    // from a good OPEN message until the close
extern std::atomic<bool> g_simRunning;      // the simulator reports a running flight
extern std::atomic<bool> g_simRunningShown;  // the window's copy
extern std::atomic<bool> g_simRequestsStopped;
extern std::atomic<std::int32_t> g_simRequestErrors;
extern std::int32_t g_frameCounter;  // connection thread only
extern std::atomic<float> g_frameRate;

// "MSFS 2020 (a.b.c.d)" or "MSFS 2024"; empty before the OPEN message.
std::string gf_simulatorText();

// The waits of the connection thread, replaceable so that tests drive the loop themselves.
struct SimClientWaits {
    // After a failed open: 1 s, or less when the stop is requested.
    std::function<void(std::stop_token)> beforeRetry;
    // Between two dispatch calls: 1 ms.
    std::function<void(std::stop_token)> betweenDispatches;
};
SimClientWaits gf_realTimeWaits();

// The connection thread's body.
void SimClient(std::stop_token stop);
void SimClient(std::stop_token stop, const SimClientWaits& waits);

// Dispatch callback: routes every message of the connection.
void lf_dispatch(SIMCONNECT_RECV* message, DWORD size, void* context);
void lf_onSimOpen(const SIMCONNECT_RECV_OPEN& open);
void lf_onSimException(const SIMCONNECT_RECV_EXCEPTION& exception);
// Clears the registrations, closes the connection and, unless an exit runs, requests exit 1.
void lf_closeSimConnect();

// Counts a failed request; from the third on stops all sending and requests a restart in 10 s.
void gf_reportSimRequestError();

// The simulator name of an OPEN message reduced to letters, digits and white space.
std::string gf_filteredSimulatorName(const char* applicationName);

// Resets this file's state for a new traffic run within the process.
void gf_resetSimConnection();

}  // namespace simlink
