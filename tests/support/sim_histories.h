#pragma once
// What the simulated simulator saw of the program's AI objects, for the trajectory checker:
// the positions every object received and the order of the calls about objects. Raise the
// simulator's track limit (setTrackLimit) before a long run, or the oldest positions are gone.
#include <istream>
#include <vector>

#include "platform/simconnect/simulated_simulator.h"
#include "support/trajectory_checker.h"

namespace testsupport {

// Every object the program created, present or removed, by object id.
std::vector<ObjectHistory> gf_objectHistories(const platform::SimulatedSimulator& simulator);

// The histories read back from a simulator's track log (gf_simTrackLog), e.g. of a demo run.
std::vector<ObjectHistory> gf_readTrackLog(std::istream& log);

// The life cycle of the objects, from the calls: no position, event or release for an
// object that does not exist or that the program removed, no second removal, and, when
// asked, no object of the program left in the simulator.
std::vector<Violation> gf_lifeCycleViolations(const platform::SimulatedSimulator& simulator, bool expectAllRemoved);

}  // namespace testsupport
