#pragma once
// A static parking that ran while the traffic service could not be reached lacks the service's
// parked aircraft ("0 parking positions from PT"): it is redone once the service answers
// again, as an adjustment in which the service's parked aircraft take their stands. With
// g_trafficMutex held.
namespace traffic {

// The parked traffic could not be fetched: the status line and the log say so, and the live
// traffic's ids are collected anew for the redo.
void lf_noteParkedTrafficMissed();
// At the parking tick: once the service has answered again and the parking is at rest, the
// redo begins. True when it began.
bool lf_redoParkingWithParkedTraffic();
// Nothing to redo (the park airport ended, a new run).
void lf_forgetMissedParkedTraffic();

}  // namespace traffic
