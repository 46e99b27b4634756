// The traffic manager's services for the run: the ids collected by the feed, the reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/paths.h"
#include "feed/live_record_parser.h"
#include "feed/rt_client.h"
#include "support/log_capture.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

// Puts input straight into the program's globals, calls one traffic function and reads the globals
// back, for the id refresh, the callsign query and the reset. Collected ids wait in the feed
// client until a refresh takes them out and overwrites both sets, so ids from an earlier refresh
// do not pile up. The query goes from the catalogue parameter through the live aircraft to the
// window text, the status line and the log. Because these globals outlive a single call, the order
// of filling, calling and checking matters.
TEST_F(TrafficTest, TheCollectedIdsReplaceTheOnesTakenBefore) {
    auto collect = [](const std::string& callsign, std::uint32_t hexId) {
        feed::LineEffects effects;
        effects.reachedCollection = true;
        effects.collectCallsign = callsign;
        effects.collectHexId = hexId;
        feed::g_rtTrafficClient.collect(effects);
    };
    collect("KLM1", 0x484001);
    // A record without a callsign still counts by its hex id: after the refresh there are two hex
    // ids but one callsign, with no empty string in the set.
    collect("", 0x484002);
    traffic::gf_refreshCollectedTrafficIds();
    EXPECT_EQ(traffic::g_collectedCallsigns, std::set<std::string>{"KLM1"});
    EXPECT_EQ(traffic::g_collectedHexIds, (std::set<std::uint32_t>{0x484001, 0x484002}));
    collect("BAW2", 0x400002);
    traffic::gf_refreshCollectedTrafficIds();
    EXPECT_EQ(traffic::g_collectedCallsigns, std::set<std::string>{"BAW2"});
    EXPECT_EQ(traffic::g_collectedHexIds, std::set<std::uint32_t>{0x400002});
}

// The window asks for the object id of a callsign: only an aircraft in the simulator answers.
TEST_F(TrafficTest, TheCallsignQueryShowsTheObjectOfAnAircraftInTheSimulator) {
    testsupport::LogCapture log;
    // Both aircraft carry the callsign KLM1, and the one still being created is first in the list,
    // so a lookup that stopped at the first match would miss the right one. The object ids are
    // 1000 plus the state, which makes the expected 1002 the one in the simulator.
    for (const std::uint32_t state : {traffic::StateCreateRequested, traffic::StateInSim}) {
        const feed::LiveTrafficRecord record = gf_record({.hexId = 0x484001 + state, .callsign = "KLM1"});
        auto& aircraft =
            traffic::g_liveAircraft.emplace_back(traffic::TrackSample::from(record), core::InjectedAircraft(record), 1.0);
        aircraft.state = state;
        aircraft.objectId = 1000 + state;
    }
    core::CALLSIGN_2_OBJECTID.setValue("KLM1");
    traffic::gf_reportCallsignQuery();
    EXPECT_EQ(core::g_mainWindow.callsignQueryText.get(), "= 1002");
    EXPECT_EQ(traffic::g_queriedObjectId, 1002u);

    // No aircraft has this callsign, so the answer of the query before must be wiped from the
    // window, not left standing beside the new message.
    core::CALLSIGN_2_OBJECTID.setValue("KLM2");
    traffic::gf_reportCallsignQuery();
    EXPECT_TRUE(core::g_mainWindow.callsignQueryText.empty());
    EXPECT_EQ(core::g_mainWindow.statusText(), "callsign \"KLM2\" is unknown");
    EXPECT_NE(log.text().find("callsign \"KLM2\" is unknown"), std::string::npos) << log.text();
    core::g_mainWindow.clearStatusLine();
}

TEST_F(TrafficTest, TheResetEmptiesTheTrafficAndPutsBackTheStartValues) {
    hand({gf_record({})}, 30);
    hand({gf_record({.hexId = 0x484009})}, 0, traffic::BatchRoute::CreationBuffer);
    tick();
    // The values set from here on differ from the start values, such as a QNH of 1030 against
    // 1013, so a field the reset skipped shows up below.
    traffic::g_removeQueue.push_back(7);
    traffic::g_unmatchedList.insert("DLH B77W");
    airports::g_parkAirportCode = "EHAM";
    airports::g_stands.push_back(airports::Stand("A1", {}, 52.3, 4.76, 0.0, 40.0, false, false, false));
    feed::g_qnhHpa.store(1030);
    feed::g_rtTrafficClient.setParkAirport(feed::ParkAirportSnapshot{{52.3, 4.76}, -11.0});
    core::g_mainWindow.liveCount.store(12);
    core::g_mainWindow.parkingBusy.store(true);
    {
        // The block closes the stream before the reset runs, so the file exists on disk and is no
        // longer held open when it has to be deleted.
        std::ofstream file(core::g_callsignObjectIdFileName);
        file << "x";
    }

    traffic::gf_resetTrafficState();
    EXPECT_TRUE(traffic::g_liveAircraft.empty());
    EXPECT_TRUE(traffic::g_trafficBuffer.empty());
    EXPECT_TRUE(traffic::g_removeQueue.empty());
    EXPECT_TRUE(traffic::g_unmatchedList.empty());
    EXPECT_TRUE(airports::g_stands.empty());
    EXPECT_EQ(airports::g_parkAirportCode, "");
    EXPECT_EQ(airports::g_parkAirportAltitude, -1);
    EXPECT_EQ(feed::g_qnhHpa.load(), 1013);
    EXPECT_FALSE(feed::g_rtTrafficClient.parkAirport());
    EXPECT_EQ(core::g_mainWindow.liveCount.load(), 0);
    EXPECT_FALSE(core::g_mainWindow.parkingBusy.load());
    EXPECT_FALSE(std::filesystem::exists(core::g_callsignObjectIdFileName));
}

}  // namespace
}  // namespace traffictest
