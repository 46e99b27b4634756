#pragma once
// A live record of the feed meets the aircraft: an update of an aircraft the traffic manager
// has (matched by 24-bit address), or a new aircraft. With g_trafficMutex held.
#include "feed/live_traffic_record.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

void lf_matchTrafficRecord(const feed::LiveTrafficRecord& record);
// True when the record belongs to the aircraft, whether or not it was applied.
bool lf_isUsableUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft);
void lf_resolveTypeAndAdd(feed::LiveTrafficRecord record);
void lf_addLiveAircraft(feed::LiveTrafficRecord& record);
// Near the park airport's elevation and below 10000 ft a record is left to the parking code.
bool lf_passesAltitudeFilter(const feed::LiveTrafficRecord& record);

}  // namespace traffic
