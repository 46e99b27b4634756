/*
 * Fills a table of callbacks through which the simulator link reaches the window, the exit
 * request, the run flags, the parameters and the stands. gf_linkHost hands out one process-wide
 * table by reference, so a replaced member is seen by the next call made through it.
 * gf_resetLinkHost assigns fresh defaults over that same table.
 */
#include "simlink/link_host.h"

#include "airports/park_airports.h"
#include "airports/stand_checks.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/run_flags.h"
#include "core/sim_second.h"
#include "simlink/user_aircraft.h"

namespace simlink {
namespace {

LinkHost defaultHost() {
    LinkHost host;
    host.setStatusLine = [](std::string_view text) { core::g_mainWindow.setStatusLine(text, true); };
    host.showError = [](std::string_view text) { core::g_mainWindow.showError(text); };
    host.repaintSources = [] { core::g_mainWindow.invalidateBand(core::kSourcesBand); };
    host.repaintStatus = [] { core::g_mainWindow.invalidateBand(core::kStatusBand); };
    host.requestExit = [](std::uint32_t reason, int seconds) { core::gf_requestExit(reason, seconds); };
    host.exitRequested = [] { return core::g_exitRequested.load(); };
    host.stopRequested = [] { return core::g_stopRequested.load(); };
    host.countThread = [](int delta) { core::g_runningThreads.fetch_add(delta); };
    host.raiseSimSecond = [] { core::gf_raiseSimSecond(); };
    host.setFlightRunning = [](bool running) { core::g_flightRunning.exchange(running); };
    host.msfs2020Selected = [] { return core::MSFS_2020.value(); };
    // The ground flag is read at the moment of the call, so a caller passes just the coordinates.
    host.nearestStandName = [](double lat_deg, double lon_deg) {
        return airports::gf_nearestStandName({lat_deg, lon_deg}, g_userOnGround.load());
    };
    host.tickUserGroundSpeed_kt = [] { return gf_userAircraftState().groundVelocity_kt; };
    host.storeUserStand = [](const std::string& stand) { airports::gf_storeUserStand(stand); };
    return host;
}

}  // namespace

LinkHost& gf_linkHost() {
    static LinkHost host = defaultHost();
    return host;
}

// Assigning in place keeps references from earlier gf_linkHost calls valid; they see the defaults
// afterwards.
void gf_resetLinkHost() { gf_linkHost() = defaultHost(); }

}  // namespace simlink
