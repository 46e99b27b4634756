#pragma once
// A motion profile run end to end in the MotionScenario harness: its ground in the simulated
// simulator and in the checker, its airports (and the park airport, where it has one), its
// records handed every 2 s with the feed's delay; then the positions the simulator received
// with the records' due times, ready for the checker and the motion report.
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

class ProfileScenario : public MotionScenario {
protected:
    ProfileRun runProfile(const MotionProfile& profile) {
        placeOnItsGround(profile);
        handEvery_s = kProfileRecordEvery_s;
        checkFeedDueTimes = true;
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
        checker = testsupport::TrajectoryChecker(
            [&profile](double lat_deg, double lon_deg) { return profile.groundElevation_ft(lat_deg, lon_deg); });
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
