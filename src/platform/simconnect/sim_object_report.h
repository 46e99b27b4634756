#pragma once
// What became of the aircraft a client created in the simulated simulator: where each one
// appeared, where it was last, how far it went and whether it is still there. A run of the
// program writes it at its end when its scenario asks (object_report), so that aircraft that
// never appeared or never moved show up at a glance.
#include <string>

namespace platform {

class SimulatedSimulator;

// One header line, then one line per created aircraft, in object id order.
std::string gf_simObjectReport(const SimulatedSimulator& simulator);

// Every position each created aircraft received, for a trajectory check after the run
// (track_log): per aircraft a line "object<TAB>id<TAB>tail number<TAB>static CG ft<TAB>created
// on the ground (0/1)", then one line per position "time µs, latitude, longitude (degrees),
// altitude (ft), pitch, bank, heading (radians), vertical speed (ft/s), airspeed (kt), the
// client's tick it was computed for (-1: not told)", tab-separated, oldest first.
std::string gf_simTrackLog(const SimulatedSimulator& simulator);

}  // namespace platform
