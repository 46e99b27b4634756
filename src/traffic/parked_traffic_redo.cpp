#include "traffic/parked_traffic_redo.h"

#include <algorithm>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/main_window.h"
#include "feed/rt_client.h"
#include "traffic/parked_aircraft.h"
#include "traffic/parking_adjust.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

bool g_parkedTrafficMissed = false;
double g_feedTimeAtMiss_s = 0.0;  // the time of the feed's last record when the fetch failed

// The service has handed newer records since the fetch failed (their ids collected on the
// way), and tells of no outage now.
bool lf_serviceAnswersAgain() {
    const feed::RtTrafficClient& client = feed::g_rtTrafficClient;
    return client.feedTime_s.load() > g_feedTimeAtMiss_s && !client.outageShown.load();
}

// No calculation or creation is under way: the adjustment sees every parked aircraft in the
// simulator (one still being created would not hold its stand against the redo).
bool lf_parkingAtRest() {
    if (lf_parkedFetchPending() || !g_staticPositions.empty() || core::g_mainWindow.parkingBusy.load()) return false;
    return std::none_of(g_parkedAircraft.begin(), g_parkedAircraft.end(), [](const ParkedAircraft& p) {
        return p.state == StateNew || p.state == StateCreateRequested;
    });
}

}  // namespace

void lf_noteParkedTrafficMissed() {
    feed::RtTrafficClient& client = feed::g_rtTrafficClient;
    g_feedTimeAtMiss_s = client.feedTime_s.load();
    client.collectFlag.store(true);
    if (g_parkedTrafficMissed) return;
    g_parkedTrafficMissed = true;
    core::g_mainWindow.setStatusLine(
        "Static parking without the traffic service's parked aircraft: the service cannot be reached, they follow "
        "once it answers again",
        true);
}

bool lf_redoParkingWithParkedTraffic() {
    if (!g_parkedTrafficMissed || !lf_serviceAnswersAgain() || !lf_parkingAtRest()) return false;
    if (airports::g_parkAirportCode.empty() || airports::g_stands.empty()) return false;
    g_parkedTrafficMissed = false;
    lf_adjustParking(false, true);
    if (lf_parkedFetchPending())  // the adjustment's own line follows when the fetch answers
        core::g_mainWindow.setStatusLine(
            "The traffic service answers again: its parked aircraft join the static parking", true);
    return true;
}

void lf_forgetMissedParkedTraffic() { g_parkedTrafficMissed = false; }

}  // namespace traffic
