#include "simlink/link_host.h"

#include <atomic>

#include "core/log.h"
#include "core/parameter_catalogue.h"

namespace simlink {
namespace {

LinkHost defaultHost() {
    LinkHost host;
    host.setStatusLine = [](std::string_view text) {
        if (!text.empty()) core::g_logger.log(text);
    };
    host.showError = [](std::string_view text) { core::g_logger.logErrorf("Error {}", text); };
    host.repaintSources = [] {};
    host.repaintStatus = [] {};
    host.requestExit = [](std::uint32_t reason, int seconds) {
        core::g_logger.logf("exit requested: {} in {} s", reason, seconds);
    };
    host.exitRequested = [] { return false; };
    host.stopRequested = [] { return false; };
    host.countThread = [](int) {};
    host.raiseSimSecond = [] {};
    host.setFlightRunning = [](bool) {};
    host.msfs2020Selected = [] { return core::MSFS_2020.value(); };
    host.nearestStandName = [](double, double) { return std::string(); };
    host.tickUserGroundSpeed_kt = [] { return 0.0; };
    host.storeUserStand = [](const std::string&) {};
    return host;
}

}  // namespace

LinkHost& gf_linkHost() {
    static LinkHost host = defaultHost();
    return host;
}

void gf_resetLinkHost() { gf_linkHost() = defaultHost(); }

}  // namespace simlink
