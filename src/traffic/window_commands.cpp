/*
 * Carries out two window commands on the aircraft lists: clearing live traffic for a new traffic
 * time and switching nav lights. Both hold g_trafficMutex throughout and leave marks or queued
 * requests behind for the tick and the simulator link.
 */
#include "traffic/window_commands.h"

#include <mutex>
#include <string>
#include <vector>

#include "simlink/sim_queues.h"
#include "traffic/live_lifecycle.h"
#include "traffic/traffic_state.h"

namespace traffic {

void gf_takeLiveTrafficOutForTimeShift() {
    std::lock_guard lock(g_trafficMutex);
    std::vector<std::string> requested;  // dropped after the walk: no list changes under it
    for (SimAircraft& aircraft : g_liveAircraft) {
        if (aircraft.state == StateInSim) gf_markForRemoval(aircraft);
        if (aircraft.state == StateCreateRequested) requested.push_back(aircraft.callsign);
    }
    // These are copies of the callsigns, so they stay valid even if dropping a creation changes
    // the aircraft list.
    for (const std::string& callsign : requested) {
        if (gf_dropPendingLiveCreates(callsign)) continue;
        for (SimAircraft& aircraft : g_liveAircraft)  // already sent: goes when it is reported
            if (aircraft.state == StateCreateRequested && aircraft.callsign == callsign)
                aircraft.removeWhenCreated = true;
    }
}

void gf_setParkedNavLights(bool on) {
    std::lock_guard lock(g_trafficMutex);
    const std::uint32_t value = on ? 1 : 0;
    for (const ParkedAircraft& parked : g_parkedAircraft)
        if (parked.state == StateInSim) simlink::gf_queueNavLights(parked.objectId, value);
    // A live aircraft in any other phase is passed over, so its lights stay as they are.
    for (const SimAircraft& live : g_liveAircraft)
        if (live.state == StateInSim && live.phase == PhaseAtStand) simlink::gf_queueNavLights(live.objectId, value);
}

}  // namespace traffic
