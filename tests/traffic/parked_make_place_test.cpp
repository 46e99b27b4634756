// A static parked aircraft is placed by the program, a live one is where the feed says: where a
// live arrival's records lead it past a static parked aircraft within their two wingspans, the
// parked one makes place before the arrival comes near; past one at a taxilane's distance it
// stays. And where the vehicle cannot stop within its queued records, the parked aircraft in the
// way it still runs makes place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion_scenario.h"
#include "removal_fixture.h"
#include "traffic/parked_make_place.h"
#include "traffic/parked_aircraft.h"

namespace traffictest {
namespace {

class MakePlaceAlongRecords : public MotionScenario {
protected:
    // A static parked 737 on a stand so far north of the field's point and so far east of it.
    void parkBeside(double north_m, double east_m) {
        const core::Position north =
            core::gf_destinationPoint({kFieldLat, kFieldLon}, 0.0, north_m / core::kMetresPerNm * core::kFeetPerNm);
        const core::Position at =
            core::gf_destinationPoint(north, core::kPi / 2.0, east_m / core::kMetresPerNm * core::kFeetPerNm);
        std::vector<airports::Stand> stands;
        stands.emplace_back("E11", std::vector<airports::StandOption>{}, at.lat_deg, at.lon_deg, 0.0, 30.0, false,
                            false, false);
        openParkAirport(std::move(stands));
        traffic::ParkedAircraft& parked = traffic::g_parkedAircraft.emplace_back();
        parked.callsign = "KLM1155*";
        parked.model = "B738";
        parked.size = catalogue::gf_wingspanOf(parked.model);
        parked.state = traffic::StateInSim;
        parked.objectId = link.sim->addForeignAircraft("Airliner 737-800 KLM", parked.callsign, at.lat_deg,
                                                       at.lon_deg, kFieldElevation_ft + kParkedCg_ft);
        watchParked(parked.objectId, parked.callsign, at.lat_deg, at.lon_deg);
        parked.id = 1;
        parked.standId = 1;
        parked.standLat_deg = at.lat_deg;
        parked.standLon_deg = at.lon_deg;
    }
};

// An arrival taxiing north at 15 kt past the parked aircraft 300 m up the way, then stopping
// 160 m beyond it. Its records pass the parked one at 20 m (it stands where the live aircraft
// truly taxied: it must go, before the live one is near) or at 50 m (a taxilane's distance from
// the aircraft parked beside it: it stays).
TEST_F(MakePlaceAlongRecords, AParkedAircraftMakesPlaceOnlyWhereTheRecordsPassWithinTheWingspans) {
    struct Case {
        double aside_m;
        bool makesPlace;
    };
    for (const Case c : {Case{20.0, true}, Case{50.0, false}}) {
        SCOPED_TRACE(c.aside_m);
        TearDown();
        SetUp();
        parkBeside(300.0, c.aside_m);
        ScriptedFlight arrival;
        arrival.start = {.hexId = 0x484d7f, .callsign = "KLM1366", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                         .alt_ft = kFieldElevation_ft, .speed_kt = 15.0, .track_deg = 0.0, .airborne = false,
                         .origin = "EDDH", .destination = "EDXX"};
        arrival.stretches = {{60, 0, 0, 15, 15, 0, false}, {10, 0, 0, 15, 0, 0, false}, {30, 0, 0, 0, 0, 0, false}};
        run({arrival}, 100 + kFeedDelay_s);
        takeAllOut();
        EXPECT_EQ(logText().find("makes place for KLM1366") != std::string::npos, c.makesPlace);
        EXPECT_EQ(summary(violations()), "");
    }
}

// The vehicle at 30 kt with its queued records ending 20 m ahead (the service's outage cut them
// short) runs on past their end on its brakes: the parked aircraft 65 m ahead on that way makes
// place now; with the records running on 300 m along the way, their own test is the one to come.
TEST_F(RemovalRules, TheParkedAircraftInTheWayAVehicleRunsPastItsRecordsMakesPlace) {
    struct Case {
        double queued_nm;
        const char* callsign;
        bool makesPlace;
    };
    for (const Case c : {Case{0.011, "KLM1366", true}, Case{0.16, "KLM1367", false}}) {
        SCOPED_TRACE(c.callsign);
        reset();
        SimAircraft& arrival = addLive(c.callsign, traffic::StateInSim);
        arrival.onGround = true;
        arrival.phase = traffic::PhaseTaxi;
        arrival.previousPhase = traffic::PhaseAirborne;
        arrival.vehicle.active = true;
        arrival.vehicle.lat_deg = kLat;
        arrival.vehicle.lon_deg = kLon;
        arrival.vehicle.heading_rad = core::kPi / 2.0;
        arrival.vehicle.speed_mps = 30.0 * core::kMetresPerNm / 3600.0;
        traffic::TrackSample ahead = arrival.samples.front();
        ahead.lat_deg = lf_east(c.queued_nm).lat_deg;
        ahead.lon_deg = lf_east(c.queued_nm).lon_deg;
        ahead.dueTick = 500;
        arrival.samples.push_back(ahead);
        addStand("E11", lf_east(0.035));
        ParkedAircraft& parked = addParked("KLM1155*", traffic::StateInSim, 1);
        parked.standLat_deg = lf_east(0.035).lat_deg;
        parked.standLon_deg = lf_east(0.035).lon_deg;
        parked.size = arrival.size = 17.9 / core::kMetresPerNm;
        traffic::lf_makePlaceForOverrun(arrival, 100);
        EXPECT_EQ(parked.state == traffic::StateRemoving, c.makesPlace);
        EXPECT_EQ(logged(std::string("KLM1155*  makes place for ") + c.callsign), c.makesPlace);
    }
}

}  // namespace
}  // namespace traffictest
