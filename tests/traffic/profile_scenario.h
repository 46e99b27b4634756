#pragma once
// A motion profile run end to end in the MotionScenario harness: its ground in the simulated
// simulator and in the checker, its airports (and the park airport, where it has one), its
// records handed every 2 s with the feed's delay; then the positions the simulator received
// with the records' due times, ready for the checker and the motion report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "motion_profiles.h"
#include "motion_scenario.h"
#include "core/parameter_catalogue.h"
#include "platform/simconnect/simulated_simulator.h"

namespace traffictest {

struct ProfileRun {
    std::vector<testsupport::ObjectHistory> histories;
    std::vector<testsupport::ReportedPoint> dueTrack;  // the records with their due times
    testsupport::CheckReport report;                    // the checker's, life cycle included
};

// The course the aircraft truly flew at the time: between the true courses of the records due
// around it. The records' own track angles may scatter around it (receivers that do not
// agree), and a heading measured against them would count their scatter as the motion's error.
// None before the first record is due or when the records and their due times do not pair up.
inline std::optional<double> gf_trueCourseAt(const MotionProfile& profile,
                                             const std::vector<testsupport::ReportedPoint>& dueTrack,
                                             std::int64_t time_us) {
    if (dueTrack.size() != profile.trueCourses_deg.size() || dueTrack.empty()) return std::nullopt;
    const auto next = std::upper_bound(dueTrack.begin(), dueTrack.end(), time_us,
                                       [](std::int64_t t, const testsupport::ReportedPoint& r) { return t < r.due_us; });
    if (next == dueTrack.begin()) return std::nullopt;
    const auto i = static_cast<std::size_t>(next - dueTrack.begin());
    if (i == dueTrack.size()) return profile.trueCourses_deg.back();
    const double span_us = static_cast<double>(dueTrack[i].due_us - dueTrack[i - 1].due_us);
    const double f = span_us > 0.0 ? static_cast<double>(time_us - dueTrack[i - 1].due_us) / span_us : 1.0;
    const double from = profile.trueCourses_deg[i - 1];
    return from + f * std::remainder(profile.trueCourses_deg[i] - from, 360.0);
}

class ProfileScenario : public MotionScenario {
protected:
    ProfileRun runProfile(const MotionProfile& profile) {
        placeOnItsGround(profile);
        handEvery_s = kProfileRecordEvery_s;
        checkFeedDueTimes = true;
        bufferedStart = profile.bufferedStart;
        runTracks({profile.records}, profile.runSeconds);
        takeAllOut();
        ProfileRun run;
        run.histories = testsupport::gf_objectHistories(*link.sim);
        run.dueTrack = checker.dueTrack(profile.callsign);
        run.report = checker.report(run.histories);
        const auto lifeCycle = testsupport::gf_lifeCycleViolations(*link.sim, true);
        run.report.broken.insert(run.report.broken.end(), lifeCycle.begin(), lifeCycle.end());
        return run;
    }

private:
    void placeOnItsGround(const MotionProfile& profile) {
        std::vector<platform::TerrainArea> areas;
        for (const ProfileGroundArea& a : profile.ground)
            areas.push_back({a.lat_deg, a.lon_deg, a.radius_nm, a.elevation_ft});
        link.sim->setTerrain(platform::gf_tabledTerrain(areas, profile.defaultGround_ft));
        // The rates of an airliner are no helicopter's or glider's.
        testsupport::TrajectoryLimits limits;
        limits.envelopeRules = profile.model != "EC35" && profile.model != "ASK21";
        checker = testsupport::TrajectoryChecker(
            [&profile](double lat_deg, double lon_deg) { return profile.groundElevation_ft(lat_deg, lon_deg); }, limits);
        airports::g_airports.clear();
        for (const ProfileAirport& a : profile.airports)
            airports::g_airports.push_back({a.code, "", a.lat_deg, a.lon_deg, static_cast<float>(a.elevation_ft)});
        airports::g_parkAirportCode = profile.parkAirport;
        airports::g_parkAirportAltitude_ft = profile.parkElevation_ft;
        airports::g_parkAirportAltitude = static_cast<std::int32_t>(profile.parkElevation_ft);
        // The helicopter and the glider have models of their own, and their options are on
        // (switched off at the start, when no such livery was installed).
        catalogue::g_validModels.insert("ASK21");
        core::LIGHT_AIRCRAFT.setValue(true);
        core::HELICOPTERS.setValue(true);
        installLiveries({{"KLM", "B738", "Airliner 737-800 KLM"},
                         {"BAW", "A320", "Airliner A320 BAW"},
                         {"", "EC35", "Helicopter EC135"},
                         {"", "ASK21", "Glider ASK21"}});
    }
};

}  // namespace traffictest
