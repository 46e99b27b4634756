#pragma once
// Requests that window commands and the traffic code hand to the main loop,
// which serves them once per simulator second.
#include <atomic>
#include <cstdint>

namespace core {

extern std::atomic<bool> g_callsignQueryRequested;
extern std::atomic<bool> g_removeAllParkedRequested;
extern std::atomic<bool> g_blockCallsignRequested;
extern std::atomic<bool> g_noMatchClearRequested;
extern std::atomic<bool> g_parkingAdjustRequested;
extern std::atomic<bool> g_parkingAdjustRunning;
extern std::atomic<std::uint8_t> g_parkingAdjustArg;
// The "Re-read" button: re-read the park airports.
extern std::atomic<bool> g_rereadRequested;

}  // namespace core
