/*
 * Turns the aircraft a client created into two texts, a readable summary and a tab-separated track
 * log. createdObjects gathers present and removed aircraft into one list sorted by id, and both
 * public functions walk it, so they cover the same aircraft in the same order. The simulator is
 * only read, and writing the texts to files is left to the caller.
 */
#include "platform/simconnect/sim_object_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/simconnect/simulated_simulator.h"

namespace platform {
namespace {

// Holds a copy of the state, including its whole track, so formatting does not depend on the
// simulator's own storage.
struct ReportedObject {
    SimObjectState state;
    bool removed = false;
};

// Great-circle distance by the haversine formula, with inputs in degrees. One degree of latitude
// comes to about 60.04 nm.
double distanceNm(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
    constexpr double kRadPerDeg = std::numbers::pi / 180.0;
    constexpr double kEarthRadiusNm = 3440.065;
    const double dLat = (lat2_deg - lat1_deg) * kRadPerDeg;
    const double dLon = (lon2_deg - lon1_deg) * kRadPerDeg;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1_deg * kRadPerDeg) * std::cos(lat2_deg * kRadPerDeg) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1 for nearly opposite points, where asin would
    // return NaN.
    return 2 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(a)));
}

std::vector<ReportedObject> createdObjects(const SimulatedSimulator& simulator) {
    std::vector<ReportedObject> objects;
    for (const SimObjectState& state : simulator.aiObjects())
        if (state.createdByClient) objects.push_back({state, false});
    for (const DWORD id : simulator.removedObjects())
        if (const auto state = simulator.removedObject(id); state && state->createdByClient)
            objects.push_back({*state, true});
    // Needed because the removed aircraft were appended after the present ones, whatever their
    // ids.
    std::sort(objects.begin(), objects.end(),
              [](const ReportedObject& a, const ReportedObject& b) { return a.state.objectId < b.state.objectId; });
    return objects;
}

std::string objectLine(const ReportedObject& object) {
    const SimObjectState& s = object.state;
    const SIMCONNECT_DATA_INITPOSITION& start = s.initPosition;
    // Straight distance from start to last position, not the path flown: an aircraft that returns
    // to its start shows about 0.
    const double moved_nm = distanceNm(start.Latitude, start.Longitude, s.lat_deg, s.lon_deg);
    // When it was removed: a static parked aircraft that made place for an arrival left before the run's end.
    char removal[48] = "still there";
    if (object.removed)
        std::snprintf(removal, sizeof removal, "removed at %.1f s", static_cast<double>(s.removedAt_us) / 1e6);
    // snprintf cuts the line at 511 characters; the title stands last, so an overlong title loses
    // its own end first.
    char line[512];
    std::snprintf(line, sizeof line,
                  "%4lu %-8s created at %.4f,%.4f %6.0f ft, last at %.4f,%.4f %6.0f ft, moved %5.1f nm, %s: %s",
                  static_cast<unsigned long>(s.objectId), s.atcId.c_str(), start.Latitude, start.Longitude,
                  start.Altitude, s.lat_deg, s.lon_deg, s.alt_ft, moved_nm, removal, s.title.c_str());
    return line;
}

}  // namespace

std::string gf_simObjectReport(const SimulatedSimulator& simulator) {
    const std::vector<ReportedObject> objects = createdObjects(simulator);
    const auto removed = std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o.removed; });
    std::string report = std::to_string(objects.size()) + " aircraft created, " + std::to_string(removed) +
                         " removed\n";
    for (const ReportedObject& object : objects) report += objectLine(object) + "\n";
    return report;
}

std::string gf_simTrackLog(const SimulatedSimulator& simulator) {
    std::string log;
    char line[512];
    // The returned list lives until the loop ends, so the references into it stay valid.
    for (const ReportedObject& object : createdObjects(simulator)) {
        const SimObjectState& s = object.state;
        std::snprintf(line, sizeof line, "object\t%lu\t%s\t%.3f\t%d\n", static_cast<unsigned long>(s.objectId),
                      s.atcId.c_str(), s.staticCg_ft, s.initPosition.OnGround != 0 ? 1 : 0);
        log += line;
        for (const TrackSample& t : s.track) {
            // Nine decimals of a degree resolve about 0.1 mm of latitude, fine enough to compare
            // neighbouring samples.
            std::snprintf(line, sizeof line, "%lld\t%.9f\t%.9f\t%.3f\t%.6f\t%.6f\t%.6f\t%.4f\t%.3f\t%lld\n",
                          static_cast<long long>(t.simTime_us), t.lat_deg, t.lon_deg, t.alt_ft, t.pitch_rad,
                          t.bank_rad, t.heading_rad, t.verticalSpeed_fps, t.airspeed_kt,
                          static_cast<long long>(t.clientTick));
            log += line;
        }
    }
    return log;
}

}  // namespace platform
