// A stand held by a live aircraft whose records stopped: the aircraft stands there on
// prolonged samples, a week at a time. An arrival the feed shows stopping at that stand is
// the newer word: it takes the stand and the silent one goes. Parked traffic never displaces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/park_airport.h"
#include "motion_scenario.h"
#include "removal_fixture.h"
#include "traffic/stand_choice.h"

namespace traffictest {
namespace {

constexpr double kMetreOfStand_nm = 1.0 / 1852.0;

class SilentStand : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        addStand("E10", {kLat, kLon});
        airports::g_stands[0].radius_nm = 20.0 * kMetreOfStand_nm;
    }
    // The arrival's newest record at 1000 s, the holder's last one seconds before.
    std::string standFor10mAway(SimAircraft& arriving, traffic::SilentHolder silent = traffic::SilentHolder::GivesWay) {
        arriving.size = 18.0 * kMetreOfStand_nm;
        arriving.lastUpdateTime_s = 1000.0;
        const airports::Stand* s = traffic::lf_standAtPosition(lf_east(10.0 * kMetreOfStand_nm), arriving,
                                                               traffic::kLiveStandRadius_nm, true, silent);
        return s != nullptr ? s->id : "none";
    }
};

TEST_F(SilentStand, OnlyAHolderWhoseRecordsStoppedGivesWay) {
    struct Case {
        const char* name;
        std::uint32_t phase;
        std::uint32_t state;
        double silent_s;  // since the holder's last record
        traffic::SilentHolder silent;
        const char* expected;
    };
    using traffic::SilentHolder;
    const std::vector<Case> cases{
        {"silent for 61 s at its stand", traffic::PhaseAtStand, traffic::StateInSim, 61.0, SilentHolder::GivesWay, "E10"},
        {"its last record 30 s old", traffic::PhaseAtStand, traffic::StateInSim, 30.0, SilentHolder::GivesWay, "none"},
        {"on its way to the stand", traffic::PhaseToStand, traffic::StateInSim, 600.0, SilentHolder::GivesWay, "none"},
        {"created there, not yet in the simulator", traffic::PhaseAtStand, traffic::StateCreateRequested, 600.0,
         SilentHolder::GivesWay, "none"},
        {"silent, and parked traffic asks", traffic::PhaseAtStand, traffic::StateInSim, 600.0, SilentHolder::Stays,
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        addStand("E10", {kLat, kLon});
        SimAircraft& holder = parkLive(addLive("DLH7", c.state), 1);
        holder.phase = c.phase;
        holder.lastUpdateTime_s = 1000.0 - c.silent_s;
        airports::g_stands[0].occupied = true;
        EXPECT_EQ(standFor10mAway(addLive("KLM1234", traffic::StateInSim), c.silent), c.expected);
    }
    // Held by one silent and one reported aircraft: not given.
    reset();
    addStand("E10", {kLat, kLon});
    parkLive(addLive("DLH7", traffic::StateInSim), 1).lastUpdateTime_s = 100.0;
    parkLive(addLive("DLH8", traffic::StateInSim), 1).lastUpdateTime_s = 990.0;
    airports::g_stands[0].occupied = true;
    EXPECT_EQ(standFor10mAway(addLive("KLM1234", traffic::StateInSim)), "none");
}

// The aircraft at the towed one's new stand C3 sent records for its first minute only: towed in and
// stopping 3 m from C3, the tow takes C3 and the silent one is removed, instead of both
// standing there overlapping for a week.
TEST_F(MotionScenario, AnArrivalTakesTheStandOfAnAircraftWhoseRecordsStopped) {
    ScriptedFlight towed;
    towed.start = {.hexId = 0x484004, .callsign = "KLM1004", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                   .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = 0.0, .airborne = false,
                   .origin = "", .destination = ""};
    towed.stretches = {{60, 0, 0, 0, 0, 0, false},
                       {20, 0, 0, 5, 5, 0, false},
                       {15, 0, 90, 5, 5, 0, false},
                       {50, 90, 90, 5, 5, 0, false},
                       {10, 90, 90, 5, 1, 0, false},
                       {60, 90, 90, 0, 0, 0, false}};
    const auto records = towed.records();
    const auto& stop = records.back();
    const double c3Lon = stop.lon_deg + 0.00005;
    ScriptedFlight silent;
    silent.start = {.hexId = 0x484009, .callsign = "KLM1009", .lat_deg = stop.lat_deg, .lon_deg = c3Lon,
                    .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = 90.0, .airborne = false,
                    .origin = "", .destination = ""};
    silent.stretches = {{60, 90, 90, 0, 0, 0, false}};
    openParkAirport({airports::Stand("A1", {}, kFieldLat, kFieldLon, 0.0, 30.0, false, false, false),
                     airports::Stand("C3", {}, stop.lat_deg, c3Lon, 90.0 * core::kRadiansPerDegree, 30.0, false,
                                     false, false)});
    bool silentHeldC3 = false;
    observe = [&](int) {
        if (const traffic::SimAircraft* a = live("KLM1009"); a && a->standId == 2 && a->state == traffic::StateInSim)
            silentHeldC3 = true;
    };
    run({towed, silent}, 250);
    EXPECT_TRUE(silentHeldC3);
    const traffic::SimAircraft* aircraft = live("KLM1004");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
    EXPECT_EQ(aircraft->standId, 2U);
    const traffic::SimAircraft* gone = live("KLM1009");
    EXPECT_TRUE(gone == nullptr || gone->state == traffic::StateRemoving);
    EXPECT_TRUE(airports::g_stands[1].occupied);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}


// The demo's arrival through an outage: its records break off as it taxis at 30 kt toward the
// stands, and come back standing on a stand that a static parked aircraft holds, so the program
// gives it the free stand beside it. The motion crept onto that stand, but the aircraft the
// simulator showed stopped where the records did, beside it, and never got there: logged as
// arrived and counted as parked on its stand, it stood 19.5 m away, off the stand's circle (52 m
// in the demo, on the taxilane). Whenever it counts as parked on its stand, the simulator shows
// it within the stand's circle.
TEST_F(MotionScenario, AnArrivalCountsAsParkedOnlyWhereTheSimulatorShowsItOnItsStand) {
    ScriptedFlight taxi;
    taxi.recordEvery_s = 2.0;
    taxi.start = {.hexId = 0x484d1e, .callsign = "KLM5312", .lat_deg = kFieldLat - 0.0036, .lon_deg = kFieldLon - 0.002,
                  .alt_ft = kFieldElevation_ft, .speed_kt = 30.0, .track_deg = 20.0, .airborne = false,
                  .origin = "LEPA", .destination = "EDXX"};
    taxi.stretches = {{60, 20, 20, 30, 30, 0, false}};
    auto records = taxi.records();
    // Cut 133 m short of the stands, back 20 s later standing on the held stand's centre.
    const double outage_s = records.front().recordTime_s + 18.0;
    std::erase_if(records, [&](const feed::LiveTrafficRecord& r) { return r.recordTime_s >= outage_s; });
    feed::LiveTrafficRecord standing = records.back();
    standing.lat_deg = kFieldLat;
    standing.lon_deg = kFieldLon;
    standing.groundSpeed_kt = 0.0;
    standing.track_deg = 0.0;
    for (double t = outage_s + 20.0; t < outage_s + 140.0; t += 2.0) {
        standing.recordTime_s = t;
        records.push_back(standing);
    }
    const double besideEast_deg = 19.5 / (core::kMetresPerNm * 60.0 * std::cos(kFieldLat * core::kRadiansPerDegree));
    const core::Position e11{kFieldLat, kFieldLon + besideEast_deg};
    openParkAirport({airports::Stand("E10", {}, kFieldLat, kFieldLon, 0.0, 15.0, false, false, false),
                     airports::Stand("E11", {}, e11.lat_deg, e11.lon_deg, 0.0, 15.0, false, false, false)});
    airports::g_stands[0].occupied = true;  // held by a static parked aircraft
    double farthestParked_m = 0.0;
    observeFarthestParked("KLM5312", e11, farthestParked_m);
    runTracks({records}, 170);
    const traffic::SimAircraft* aircraft = live("KLM5312");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
    EXPECT_EQ(aircraft->standId, 2U);
    EXPECT_LT(farthestParked_m, 15.0);
}


// An arrival taxiing north stops on a held stand, E10, having passed the free E11 19 m before
// it: E11 lies behind it, and the aircraft the simulator shows, which never reverses, could not
// get there (given E11, it stood 19 m from it, never arrived and did not count as parked). It is
// given the free stand it can still reach, E12 19.5 m ahead, and parks there.
TEST_F(MotionScenario, AnArrivalIsGivenAStandItCanStillReach) {
    ScriptedFlight taxi;
    taxi.recordEvery_s = 2.0;
    taxi.start = {.hexId = 0x484d1e, .callsign = "KLM5312", .lat_deg = kFieldLat, .lon_deg = kFieldLon,
                  .alt_ft = kFieldElevation_ft, .speed_kt = 15.0, .track_deg = 0.0, .airborne = false,
                  .origin = "LEPA", .destination = "EDXX"};
    taxi.stretches = {{40, 0, 0, 15, 15, 0, false}, {10, 0, 0, 15, 0, 0, false}, {80, 0, 0, 0, 0, 0, false}};
    const auto records = taxi.records();
    const auto& stop = records.back();
    const double metreNorth_deg = 1.0 / (core::kMetresPerNm * 60.0);
    const core::Position e12{stop.lat_deg + 19.5 * metreNorth_deg, stop.lon_deg};
    openParkAirport({airports::Stand("E10", {}, stop.lat_deg, stop.lon_deg, 0.0, 15.0, false, false, false),
                     airports::Stand("E11", {}, stop.lat_deg - 19.0 * metreNorth_deg, stop.lon_deg, 0.0, 15.0, false,
                                     false, false),
                     airports::Stand("E12", {}, e12.lat_deg, e12.lon_deg, 0.0, 15.0, false, false, false)});
    airports::g_stands[0].occupied = true;  // held by a static parked aircraft
    double farthestParked_m = 0.0;
    observeFarthestParked("KLM5312", e12, farthestParked_m);
    run({taxi}, 140);
    const traffic::SimAircraft* aircraft = live("KLM5312");
    ASSERT_NE(aircraft, nullptr);
    EXPECT_EQ(aircraft->standId, 3U);
    EXPECT_EQ(aircraft->phase, traffic::PhaseAtStand);
    EXPECT_LT(farthestParked_m, 15.0);
}

}  // namespace
}  // namespace traffictest
