#pragma once
// What the simulator link needs of the rest of the program: the window's status and error
// lines, the exit request, the run flags, the selected simulator, the stands. The defaults
// reach the program's own services; tests replace single members.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/exit_request.h"

namespace simlink {

struct LinkHost {
    // Main window.
    std::function<void(std::string_view text)> setStatusLine;  // also logged
    std::function<void(std::string_view text)> showError;
    std::function<void()> repaintSources;  // the sources band: simulator, aircraft, stand texts
    std::function<void()> repaintStatus;   // the status band
    // Exit and run flags.
    std::function<void(std::uint32_t reason, int seconds)> requestExit;
    std::function<bool()> exitRequested;  // an exit is being carried out
    std::function<bool()> stopRequested;  // the user closed the program
    std::function<void(int delta)> countThread;  // +1 at a thread's entry, -1 at its end
    std::function<void()> raiseSimSecond;        // once per simulator second
    std::function<void(bool running)> setFlightRunning;
    // Parameters.
    std::function<bool()> msfs2020Selected;
    // Stands and the park-airport list.
    std::function<std::string(double lat_deg, double lon_deg)> nearestStandName;
    // The ground speed of the traffic tick's copy of the user state, knots.
    std::function<double()> tickUserGroundSpeed_kt;
    // Stores the user's stand in the park-airport list when the user is parked at its first airport.
    std::function<void(const std::string& stand)> storeUserStand;
};

// The process's one host; reset by gf_resetLinkHost.
LinkHost& gf_linkHost();
// Back to the program's own services.
void gf_resetLinkHost();

// Exit reasons the link requests.
inline constexpr std::uint32_t kExitSimWasClosed = core::kExitSimWasClosed;
inline constexpr std::uint32_t kExitRestart = core::kExitRestart;

}  // namespace simlink
