// The whole road of live traffic, stepped tick by tick with no real waiting: the traffic
// service's stand-in answers the feed, the feed hands its batches over, the tick matches them,
// queues creations, the simulated simulator creates the aircraft, the tick takes the events,
// writes flight plans, switches the lights on and moves the aircraft; one that flies out of
// the query box leaves the simulator again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "rt_standin.h"
#include "simlink/flight_plan.h"
#include "support/sim_link_harness.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

using nlohmann::json;

constexpr double kAirportLat = 52.3086;
constexpr double kAirportLon = 4.7639;
constexpr double kStart_s = 1'764'000'000.0;  // the stand-in's clock at tick 0: a whole number of plan periods

json overflight(const char* hex, const char* callsign, const char* type, double bearing, double distance_nm,
                double track, double speed_kt) {
    return {{"hex", hex},       {"callsign", callsign},    {"type", type},   {"reg", ""},
            {"from", "EHAM"},   {"to", "EGLL"},            {"kind", "overflight"}, {"period_s", 7200}, {"phase_s", 60},
            {"bearing", bearing}, {"distance_nm", distance_nm}, {"track", track}, {"alt_ft", 12000},
            {"speed_kt", speed_kt}};
}

standin::Scenario roadScenario() {
    return standin::gf_parseScenario(json{
        {"airport", {{"icao", "EHAM"}, {"lat", kAirportLat}, {"lon", kAirportLon}, {"elevation_ft", -11}, {"qnh", 1021}}},
        {"aircraft",
         json::array({
             overflight("484001", "KLM1234", "B738", 90.0, 3.0, 270.0, 150.0),  // stays in range
             overflight("400a02", "BAW22", "A320", 200.0, 4.0, 0.0, 150.0),     // stays in range
             overflight("484003", "KLM77", "B738", 90.0, 0.5, 90.0, 480.0),     // out of range after ~10 s
         })}});
}

class Road : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        link.sim->updateUser([](platform::SimObjectState& user) {
            user.lat_deg = kAirportLat;
            user.lon_deg = kAirportLon;
            user.alt_ft = 8;
        });
        link.sim->setGroundElevation(0);
        ASSERT_TRUE(link.connect());
        link.pollUser();
        std::filesystem::create_directories(work / "orig_dest");
        simlink::g_flightPlanFolder = work / "orig_dest";

        standIn.setClock([this] { return now_s.load(); });
        standIn.start();
        feed::gf_setRtServiceHost(standIn.baseUrl());
        feed::g_rtKey = "road-test-key";
        int status = 0;
        ASSERT_TRUE(feed::lf_authenticate(feed::g_rtWeatherClient, status)) << status;
        feed::g_rtTrafficClient.setGuid(feed::g_rtWeatherClient.guid());
        // As the orchestrator does: the range centre at the user, a 10 nm range.
        core::g_rtRangeNm.store(10.0);
        feed::g_rtTrafficClient.setRangeCentre({kAirportLat, kAirportLon});
        feed::lf_updateQueryBox(feed::g_rtTrafficClient, {kAirportLat, kAirportLon}, 10.0);
    }

    void TearDown() override {
        standIn.stop();
        feed::g_rtTrafficClient.resetFeed();
        feed::g_rtWeatherClient.setGuid({});
        feed::gf_setRtServiceHost({});
        core::g_rtRangeNm.store(rangeBefore_nm);
        simlink::g_flightPlanFolder.clear();
        TrafficTest::TearDown();
    }

    // Runs the traffic tick, the simulator and the feed for the ticks; every 200 ticks the
    // feed asks for the live traffic as its reader would.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            const std::int32_t tick = traffic::g_trafficTickCount.load();
            now_s.store(kStart_s + tick / 100.0);
            if (tick > 0 && tick % 200 == 0) {
                int status = 0;
                feed::lf_trafficPass(feed::g_rtTrafficClient, status);
            }
            traffic::gf_trafficSimTick();
            link.sim->advanceMs(10);
            link.dispatch();
        }
    }

    std::optional<platform::SimObjectState> aiObjectWithTail(const std::string& tail) {
        for (const auto& object : link.sim->aiObjects())
            if (object.atcId == tail) return object;
        return std::nullopt;
    }

    testsupport::SimLinkHarness link;
    standin::RtStandIn standIn{roadScenario()};
    std::atomic<double> now_s{kStart_s};
    const double rangeBefore_nm = core::g_rtRangeNm.load();
};

TEST_F(Road, LiveTrafficAppearsLitAndFollowsItsTrackAndLeavesWithIt) {
    int status = 0;
    ASSERT_TRUE(feed::lf_requestBufferedTraffic(feed::g_rtTrafficClient, status)) << status;

    run(6000);  // one minute

    for (const auto& [tail, title] : {std::pair{"KLM1234", "Airliner 737-800 KLM"}, {"BAW22", "Airliner A320 BAW"}}) {
        const auto object = aiObjectWithTail(tail);
        ASSERT_TRUE(object) << tail << " is in the simulator";
        EXPECT_EQ(object->title, title);
        EXPECT_FALSE(object->aiControlled) << tail << " released";
        EXPECT_TRUE(object->frozenLatLon && object->frozenAltitude && object->frozenAttitude) << tail;
        EXPECT_NE(object->lightMask, 0) << tail << " lit";
        EXPECT_TRUE(object->engineRunning) << tail;
        ASSERT_TRUE(object->flightPlan) << tail;
        EXPECT_TRUE(std::filesystem::exists(simlink::g_flightPlanFolder /
                                            simlink::gf_flightPlanFileName(object->objectId)));
        // Moved by the tick: the last position set lies away from where it was created.
        EXPECT_GT(core::gf_distanceNm({object->initPosition.Latitude, object->initPosition.Longitude},
                                      {object->lat_deg, object->lon_deg}),
                  0.5)
            << tail;
        const std::string callsign = tail;  // clang 14 cannot capture a structured binding
        const auto live = std::find_if(traffic::g_liveAircraft.begin(), traffic::g_liveAircraft.end(),
                                       [&](const traffic::SimAircraft& a) { return a.callsign == callsign; });
        ASSERT_NE(live, traffic::g_liveAircraft.end());
        EXPECT_EQ(live->state, traffic::StateInSim);
        EXPECT_EQ(live->objectId, object->objectId);
    }

    // The aircraft that flew out of the box was created and has left the simulator again.
    EXPECT_FALSE(aiObjectWithTail("KLM77"));
    const auto removed = link.sim->removedObjects();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(link.sim->removedObject(removed[0])->atcId, "KLM77");
    EXPECT_EQ(traffic::g_trafficCounts.created.load(), 3u);
    EXPECT_EQ(traffic::g_trafficCounts.removed.load(), 1u);
    EXPECT_TRUE(std::none_of(traffic::g_liveAircraft.begin(), traffic::g_liveAircraft.end(),
                             [](const traffic::SimAircraft& a) { return a.callsign == "KLM77"; }));
    EXPECT_TRUE(link.errors.empty());
    EXPECT_TRUE(link.exits.empty());
}

}  // namespace
}  // namespace traffictest
