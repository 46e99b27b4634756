/*
 * Turns what a simulated simulator recorded, or a text log of it, into one history per object, and
 * checks the calls made about those objects. The live path and the log path both end in
 * ObjectHistory values, so the same checker can judge either. The life cycle check first gathers
 * the ids that ever existed, then goes through the recorded calls against them and a growing set
 * of removed ids.
 */
#include "support/sim_histories.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

namespace testsupport {

namespace {

ObjectHistory historyOf(const platform::SimObjectState& object) {
    ObjectHistory history;
    history.objectId = object.objectId;
    history.atcId = object.atcId;
    history.staticCg_ft = object.staticCg_ft;
    history.createdOnGround = object.initPosition.OnGround != 0;
    // Each sample carries its speeds, so the checker's rules on sent speeds apply; with false it
    // skips them.
    history.speedsRecorded = true;
    history.points.reserve(object.track.size());
    // The values are matched by position, so their order must follow TrajectoryPoint's.
    for (const platform::TrackSample& s : object.track)
        history.points.push_back({s.simTime_us, s.lat_deg, s.lon_deg, s.alt_ft, s.pitch_rad, s.bank_rad, s.heading_rad,
                                  s.verticalSpeed_fps, s.airspeed_kt, s.clientTick});
    return history;
}

// The calls whose first id is an object id, and those that carry it as their value.
bool objectIsId(std::string_view function) {
    return function == "TransmitClientEvent" || function == "AIRemoveObject" || function == "AIReleaseControl" ||
           function == "AISetAircraftFlightPlan";
}

}  // namespace

std::vector<ObjectHistory> gf_objectHistories(const platform::SimulatedSimulator& simulator) {
    std::vector<ObjectHistory> histories;
    simulator.visitObjects([&](const platform::SimObjectState& object, bool) {
        if (object.createdByClient) histories.push_back(historyOf(object));
    });
    std::sort(histories.begin(), histories.end(),
              [](const ObjectHistory& a, const ObjectHistory& b) { return a.objectId < b.objectId; });
    return histories;
}

// A line starting with "object" and a tab opens a history, and the lines after it are its points
// until the next such line. Empty lines and points before the first object are skipped.
std::vector<ObjectHistory> gf_readTrackLog(std::istream& log) {
    std::vector<ObjectHistory> histories;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        if (line.starts_with("object\t")) {
            ObjectHistory& history = histories.emplace_back();
            std::string tag;
            int onGround = 0;
            std::getline(fields, tag, '\t');
            fields >> history.objectId;
            // Reading the number stops at the tab after it; left there, the next getline would
            // return an empty atcId.
            fields.ignore(1);
            std::getline(fields, history.atcId, '\t');
            fields >> history.staticCg_ft >> onGround;
            history.createdOnGround = onGround != 0;
        } else if (!histories.empty() && !line.empty()) {
            TrajectoryPoint p;
            fields >> p.time_us >> p.lat_deg >> p.lon_deg >> p.alt_ft >> p.pitch_rad >> p.bank_rad >> p.heading_rad;
            // Fewer than seven readable numbers: the line gives no point.
            if (!fields) continue;
            // The sent speeds and the tick follow in newer logs.
            double vs_fps = 0.0;
            double airspeed_kt = 0.0;
            long long tick = -1;
            ObjectHistory& history = histories.back();
            // All three must be read, or the point keeps its default speeds and tick.
            if (fields >> vs_fps >> airspeed_kt >> tick) {
                p.verticalSpeed_fps = vs_fps;
                p.airspeed_kt = airspeed_kt;
                p.tick = tick;
                // One point without speeds settles it for the whole history: only the first point
                // can set true, so with, without, with ends as false.
                history.speedsRecorded = history.points.empty() || history.speedsRecorded;
            } else {
                history.speedsRecorded = false;
            }
            history.points.push_back(p);
        }
    }
    return histories;
}

std::vector<Violation> gf_lifeCycleViolations(const platform::SimulatedSimulator& simulator, bool expectAllRemoved) {
    std::set<DWORD> known{0, 1};  // the user aircraft
    std::map<DWORD, std::string> atcIds;
    std::vector<DWORD> stillThere;
    simulator.visitObjects([&](const platform::SimObjectState& object, bool removed) {
        known.insert(object.objectId);
        atcIds[object.objectId] = object.atcId;
        if (!removed && object.createdByClient) stillThere.push_back(object.objectId);
    });
    // Ids the simulator lists as removed also count as having existed.
    for (const DWORD id : simulator.removedObjects()) known.insert(id);
    std::vector<Violation> out;
    auto add = [&](DWORD id, std::string rule, std::string detail) {
        // An id that was never visited gets an empty atcId here.
        out.push_back({id, atcIds[id], 0, std::move(rule), std::move(detail)});
    };
    // Filled only from the program's own AIRemoveObject calls.
    std::set<DWORD> removedByProgram;
    simulator.visitCalls([&](const platform::CallRecord& call) {
        DWORD objectId = 0;
        if (call.function == "SetDataOnSimObject")
            objectId = call.value;
        else if (objectIsId(call.function))
            objectId = call.id;
        else
            return;
        if (!known.contains(objectId)) {
            add(objectId, "life cycle", fmt::format("{} for an object that never existed", call.function));
        } else if (removedByProgram.contains(objectId)) {
            add(objectId, "life cycle", fmt::format("{} after the object was removed", call.function));
        }
        // Added after the checks, so a first removal of object 5 passes and a second is reported
        // as coming after it.
        if (call.function == "AIRemoveObject") removedByProgram.insert(objectId);
    });
    if (expectAllRemoved)
        for (const DWORD id : stillThere) add(id, "life cycle", "still in the simulator at the end");
    return out;
}

}  // namespace testsupport
