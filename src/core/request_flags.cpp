/*
 * Defines the request flags in their idle state, so a fresh process starts with no request pending
 * and no parking adjustment running.
 */
#include "core/request_flags.h"

namespace core {

std::atomic<bool> g_callsignQueryRequested{false};
std::atomic<bool> g_removeAllParkedRequested{false};
std::atomic<bool> g_blockCallsignRequested{false};
std::atomic<bool> g_noMatchClearRequested{false};
std::atomic<bool> g_parkingAdjustRequested{false};
std::atomic<bool> g_parkingAdjustRunning{false};
std::atomic<std::uint8_t> g_parkingAdjustArg{0};
std::atomic<bool> g_rereadRequested{false};

}  // namespace core
