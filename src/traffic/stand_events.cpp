/*
 * Turns a live aircraft's taking, standing at or leaving a stand into marks on that stand. The
 * learning itself is left to lf_addRealOption, and its result decides whether the stand-choice
 * throttle moves.
 */
#include "traffic/stand_events.h"

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/log.h"
#include "core/week_slot.h"
#include "traffic/parking_state.h"
#include "traffic/removal_rules.h"
#include "traffic/stand_options.h"

namespace traffic {

void lf_updateCargoAttribute(SimAircraft& aircraft) {
    airports::Stand* stand = lf_standByNumber(aircraft.standId);
    if (stand == nullptr || aircraft.cargo == 0 || stand->cargo) return;
    stand->cargo = true;
    stand->cargoChanged = true;
    aircraft.cargoStand = true;
    core::g_logger.logf("{} stand: {}, cargo attribute set to true, {} parked here", airports::g_parkAirportCode,
                        stand->id, aircraft.callsign);
}

bool lf_recordRealOption(SimAircraft& aircraft) {
    const core::WeekSlot now = core::gf_currentWeekSlot();
    if (!lf_addRealOption(aircraft.standId, aircraft, false, now, false)) return false;
    // The list holds one entry per hexId: a known aircraft gets its slot moved on, and a new entry
    // is appended only when none matched.
    for (auto& entry : g_standChoiceThrottle) {
        if (entry.first != aircraft.hexId) continue;
        entry.second = now.slot;
        return true;
    }
    g_standChoiceThrottle.emplace_back(aircraft.hexId, now.slot);
    return true;
}

void lf_recordDeparture(SimAircraft& aircraft) {
    if (aircraft.standId == 0) return;
    // Continued lets the half hours missed since the last recorded visit be filled as well.
    lf_addRealOption(aircraft.standId, aircraft, true, core::gf_currentWeekSlot(), true);
}

}  // namespace traffic
