// The live-traffic requests against the stand-in: the form, the five buffered snapshots, the
// regular answers and their statuses, the collected ids and the hand-over to the traffic manager.
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/geo.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/week_slot.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "feed_fixture.h"
#include "simlink/sim_events.h"
#include "traffic/traffic_state.h"

namespace feedtest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using standin::ScriptedAnswer;

constexpr std::uint32_t kAirlinerHexId = 0x4ca7b4;
constexpr std::uint32_t kTaxiingHexId = 0x484f6d;

// The airliner of the examples at a given time, 16 nm west of the user.
json airlinerAt(double time_s) {
    json record = json::parse(R"(["4ca7b4",52.3312,4.33,90.0,30000,420.0,0,"","B738","EI-DYA",0,"EIDW","EHAM",
        "RYR4TX",0,0.0,0,"adsb_icao",30000,0,400.0,0,0,0,0,90.0,0,0,"A3"])");
    record[10] = time_s;
    return record;
}

ScriptedAnswer rawAnswer(const json& body) { return gf_bodyAnswer(body.dump()); }

class LiveTrafficTest : public FeedTest {
protected:
    LiveTrafficTest() {
        openSession();
        feed::lf_updateQueryBox(client, {kUserLat_deg, kUserLon_deg}, 40.0);
        client.setRangeCentre({kUserLat_deg, kUserLon_deg});
        std::lock_guard lock(traffic::g_trafficBufferMutex);
        traffic::g_trafficBuffering = true;
    }

    std::string boxFields() const {
        const feed::QueryBox box = client.liveBox();
        return fmt::format("top={:.2F}&bottom={:.2F}&left={:.2F}&right={:.2F}", box.top, box.bottom, box.left,
                           box.right);
    }

    feed::RtTrafficClient& client = feed::g_rtTrafficClient;
};

TEST_F(LiveTrafficTest, TheFirstRequestHandsFiveSnapshotsOnSoThatTimeRunsForward) {
    service_.setIntervals(1700, 2000);
    const std::size_t sleepsBefore = clock_.sleepCount();
    int status = 0;

    EXPECT_TRUE(feed::lf_requestBufferedTraffic(client, status));

    const auto traffic = requestsTo("/v4/traffic");
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0].body, fmt::format("GUID={}&{}&querytype=locationtraffic&toffset=0&buffercount=5&buffertime=6",
                                           client.guid(), boxFields()));
    // buffer_4, the oldest snapshot (24 s before buffer_0), goes first with delay 6 s into the
    // buffer; the other four follow with delays 12, 18, 24 and 30 s. Every record is then due
    // 30 s after its own time, as a regular answer's: the five snapshots play back in time order.
    const auto buffered = bufferedBatch();
    ASSERT_EQ(buffered.size(), 1u);
    EXPECT_EQ(buffered[0].hexId, kAirlinerHexId);
    EXPECT_DOUBLE_EQ(buffered[0].recordTime_s, kServiceNow_s - 24.0);
    EXPECT_EQ(buffered[0].dueTick, 600);
    const auto batches = handedBatches();
    ASSERT_EQ(batches.size(), 4u);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        ASSERT_EQ(batches[i].size(), 1u) << i;
        const feed::LiveTrafficRecord& record = batches[i][0];
        EXPECT_DOUBLE_EQ(record.recordTime_s, kServiceNow_s - 24.0 + 6.0 * double(i + 1));
        EXPECT_EQ(record.dueTick, 600 * int(i + 2));
    }
    EXPECT_EQ(client.trafficInterval_ms.load(), 1700);
    EXPECT_EQ(clock_.sleepCount(), sleepsBefore + 1);
    EXPECT_EQ(clock_.sleeps().back(), 1700ms);
    EXPECT_EQ(client.liveCount.load(), 1);
    EXPECT_GT(core::g_feedDataTime.load(), 0.0);

    // The first answer starts the collection, which also holds the aircraft on the ground that
    // the filter drops afterwards (no park airport here).
    EXPECT_TRUE(client.collectFlag.load());
    const feed::CollectedTrafficIds collected = feed::gf_takeCollectedTrafficIds();
    EXPECT_EQ(collected.callsigns, (std::set<std::string>{"KLM641", "RYR4TX"}));
    EXPECT_EQ(collected.hexIds, (std::set<std::uint32_t>{kTaxiingHexId, kAirlinerHexId}));
    EXPECT_FALSE(client.collectFlag.load());
    EXPECT_TRUE(feed::gf_takeCollectedTrafficIds().callsigns.empty());
}

// The first answer's records and those of the regular answer after it are due as far apart as
// their times: one clock. Played back 6 s ahead of the regular answers, the first answer had
// the feed's clock start again at the first regular answer (6 s late), and the aircraft created
// from it kept records due 6 s early against the later ones: two arrivals on one runway lost
// their spacing, a departure rolling through an arrival still 110 m behind its records.
TEST_F(LiveTrafficTest, TheFirstAnswerAndTheRegularAnswersAfterItRunOnOneClock) {
    int status = 0;
    ASSERT_TRUE(feed::lf_requestBufferedTraffic(client, status));
    const auto first = handedBatches();
    ASSERT_FALSE(first.empty());
    const feed::LiveTrafficRecord newest = first.back().at(0);  // buffer_0's airliner
    {
        std::lock_guard lock(traffic::g_trafficBufferMutex);
        traffic::g_handedBatches.clear();
    }
    // The first regular answer, 2 s later.
    service_.setClock([] { return kServiceNow_s + 2.0; });
    traffic::g_trafficTickCount = 200;
    ASSERT_TRUE(feed::lf_trafficPass(client, status));
    const auto regular = handedBatches();
    ASSERT_EQ(regular.size(), 1u);
    const feed::LiveTrafficRecord next = regular[0].at(0);
    ASSERT_EQ(next.hexId, newest.hexId);
    ASSERT_GT(next.recordTime_s, newest.recordTime_s);
    EXPECT_EQ(next.dueTick - newest.dueTick, std::lround(100.0 * (next.recordTime_s - newest.recordTime_s)));
    EXPECT_EQ(newest.dueTick, 3000) << "buffer_0 is due as a regular answer: 30 s on";
}

TEST_F(LiveTrafficTest, AMissingOrEmptySnapshotStillTakesItsTurn) {
    json data = {{"buffer_0", {{"4ca7b4", airlinerAt(100.0)}}},
                 {"buffer_1", {{"4ca7b4", airlinerAt(94.0)}}},
                 {"buffer_2", json::object()},
                 {"buffer_3", {{"4ca7b4", airlinerAt(82.0)}}}};
    service_.script("/v4/traffic", rawAnswer({{"status", 200}, {"data", data}}));
    int status = 0;
    EXPECT_TRUE(feed::lf_requestBufferedTraffic(client, status));

    EXPECT_TRUE(bufferedBatch().empty());  // buffer_4 is missing
    std::vector<std::int32_t> due;
    for (const auto& batch : handedBatches()) due.push_back(batch.at(0).dueTick);
    EXPECT_EQ(due, (std::vector<std::int32_t>{1200, 2400, 3000}));  // buffer_2 empty: no 1800
}

// What real answers hold: integral times, position sources with the provider's prefix, a
// FLARM glider flagged "T" without registration, and fewer snapshots than asked for.
TEST_F(LiveTrafficTest, ARealShortBufferedAnswer) {
    json airliner = airlinerAt(0.0);
    airliner[10] = 1717171717;  // an integral time
    airliner[17] = "X_adsb_icao";
    json mlat = airlinerAt(0.0);
    mlat[10] = 1717171711;
    mlat[17] = "X_mlat";
    json glider = json::parse(R"([
        "3e1234",52.35,4.40,180.0,2500,60.0,0,"T","ASW20","null",1717171717,"null","null",
        "D-1234",0,-200.0,0,"T_flarm",2500,0,60.0,0,0,0,0,0,0,0,"null"])");
    json data = {{"buffer_0", {{"4ca7b4", airliner}, {"3e1234", glider}}}, {"buffer_1", {{"4ca7b4", mlat}}}};
    service_.script("/v4/traffic", rawAnswer({{"status", 200}, {"data", data}}));
    int status = 0;
    EXPECT_TRUE(feed::lf_requestBufferedTraffic(client, status));
    EXPECT_EQ(status, 0);

    EXPECT_TRUE(bufferedBatch().empty());  // buffers 2 to 4 are missing: empty batches, no error
    const auto batches = handedBatches();
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].size(), 1u);
    EXPECT_DOUBLE_EQ(batches[0][0].recordTime_s, 1717171711.0);
    EXPECT_FALSE(batches[0][0].trueHeading_rad);  // multilateration gives no heading
    ASSERT_EQ(batches[1].size(), 1u) << "the glider is dropped";
    const feed::LiveTrafficRecord& record = batches[1][0];
    EXPECT_EQ(record.hexId, kAirlinerHexId);
    EXPECT_DOUBLE_EQ(record.recordTime_s, 1717171717.0);
    ASSERT_TRUE(record.trueHeading_rad);
    EXPECT_NEAR(*record.trueHeading_rad, 90.0 * core::kRadiansPerDegree, 1e-12);
}

TEST_F(LiveTrafficTest, FirstRequestFailuresLeaveTheLoopToTheRegularRequests) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        int status;
        bool collects;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"406", gf_statusAnswer(406, "Too many requests"), 406, false, "===>  buffer traffic msg Too many requests"},
        {"401", gf_statusAnswer(401, "GUID not valid"), 401, false, ""},
        {"status not a number", gf_statusNotANumberAnswer(), 100, false, ""},
        {"no data", rawAnswer({{"status", 200}, {"rrl", 2500}, {"data", json::object()}}), 0, true, ""},
        {"empty answer", gf_emptyAnswer(), 0, false, "===> buffer traffic: empty content"},
        {"no JSON", gf_bodyAnswer("{"), 0, false, "===> buffer traffic exception: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.collectFlag = false;
        service_.script("/v4/traffic", c.answer);
        int status = 0;
        EXPECT_FALSE(feed::lf_requestBufferedTraffic(client, status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(client.collectFlag.load(), c.collects);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
        EXPECT_TRUE(handedBatches().empty());
    }
}

TEST_F(LiveTrafficTest, TheRangeCentreIsTakenFromTheUsersPosition) {
    placeUser(50.0333, 8.5706, 3000.0);
    feed::gf_centreRangeOnUser();
    const core::Position centre = feed::g_rtTrafficClient.rangeCentre();
    EXPECT_DOUBLE_EQ(centre.lat_deg, 50.0333);
    EXPECT_DOUBLE_EQ(centre.lon_deg, 8.5706);
}

TEST_F(LiveTrafficTest, ARegularAnswerIsOneBatchDueInThirtySeconds) {
    // The service sends the airliner's pressure altitude at the airport's 1021 hPa (29760 ft);
    // the weather reader's last QNH, 1023 hPa, makes that 300 ft more.
    client.qnh_hPa = 1023;
    traffic::g_trafficTickCount = 5000;
    int status = 0;

    EXPECT_TRUE(feed::lf_trafficPass(client, status));

    const auto traffic = requestsTo("/v4/traffic");
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0].body,
              fmt::format("GUID={}&{}&querytype=locationtraffic&toffset=0", client.guid(), boxFields()));
    const auto batches = handedBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 1u);  // the taxiing aircraft is dropped: no park airport
    const feed::LiveTrafficRecord& record = batches[0][0];
    EXPECT_EQ(record.hexId, kAirlinerHexId);
    EXPECT_EQ(record.callsign, "RYR4TX");
    EXPECT_DOUBLE_EQ(record.alt_ft, 30060.0);
    EXPECT_EQ(record.dueTick, 5000 + 3000);
    EXPECT_EQ(client.liveCount.load(), 1);
    EXPECT_DOUBLE_EQ(client.feedTime_s.load(), kServiceNow_s);
    EXPECT_FALSE(client.collectFlag.load()) << "only the first answer starts the collection";
}

TEST_F(LiveTrafficTest, RegularAnswersThatGoOnAndThoseThatEndTheLoop) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        bool goesOn;
        int status;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"406 goes on", gf_statusAnswer(406, "Too many requests"), true, 0, "===> curl traffic msg Too many requests"},
        {"an empty answer goes on", gf_emptyAnswer(), true, 0, "===> traffic receive: empty content"},
        {"a dropped connection goes on", gf_droppedAnswer(), true, 0, " curl traffic code_t: "},
        {"no JSON goes on", gf_bodyAnswer("{"), true, 0, "===> traffic exception: "},
        {"a member that is no aircraft is dropped alone",
         rawAnswer({{"status", 200}, {"data", {{"4ca7b4", airlinerAt(kServiceNow_s)}, {"count", 1}}}}), true, 0,
         "exception in processLine: "},
        {"401 ends", gf_statusAnswer(401, "GUID not valid"), false, 401, ""},
        {"400 ends", gf_statusAnswer(400, "bad box"), false, 400, ""},
        {"500 ends", gf_statusAnswer(500), false, 500, ""},
        {"a status that is not a number ends", gf_statusNotANumberAnswer(), false, 100, ""},
        {"a status out of range ends as not a number", gf_bodyAnswer(R"({"status":1e10})"), false, 100, ""},
        {"a fractional status ends as not a number", gf_bodyAnswer(R"({"status":200.5})"), false, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.script("/v4/traffic", c.answer);
        int status = 0;
        EXPECT_EQ(feed::lf_trafficPass(client, status), c.goesOn);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
    }
    // The aircraft next to the member that was not one still made its batch.
    const auto batches = handedBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 1u);
}

TEST_F(LiveTrafficTest, TheLoopAsksFirstForSnapshotsThenRegularlyUntilStopped) {
    service_.setIntervals(1500, 2000);
    const std::size_t sleepsBefore = clock_.sleepCount();
    clock_.setOnSleep([&](std::size_t count, feed::StopRequest& stop) {
        if (count == sleepsBefore + 3) stop.request();
    });
    int status = 0;

    EXPECT_FALSE(feed::lf_trafficLoop(client, status));

    EXPECT_EQ(status, feed::kStatusStopped);
    const auto traffic = requestsTo("/v4/traffic");
    ASSERT_EQ(traffic.size(), 3u);
    EXPECT_EQ(traffic[0].fields.count("buffercount"), 1u);
    EXPECT_EQ(traffic[1].fields.count("buffercount"), 0u);
    const auto sleeps = clock_.sleeps();
    EXPECT_EQ(std::vector(sleeps.begin() + long(sleepsBefore), sleeps.end()),
              (std::vector<std::chrono::milliseconds>{1500ms, 1500ms, 1500ms}));
}

TEST_F(LiveTrafficTest, TheLoopLogsAFailedFirstRequestAndEndsOnARefusal) {
    service_.script("/v4/traffic", gf_statusAnswer(406, "Too many requests"));
    service_.script("/v4/traffic", gf_statusAnswer(403, "Forbidden"));
    int status = 0;
    EXPECT_FALSE(feed::lf_trafficLoop(client, status));
    EXPECT_EQ(status, 403);
    EXPECT_NE(logText().find("===> buffer failed 406"), std::string::npos);
}

TEST_F(LiveTrafficTest, WithoutSessionTheLoopAsksNothing) {
    client.setGuid({});
    int status = 0;
    EXPECT_FALSE(feed::lf_trafficLoop(client, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(requestsTo("/v4/traffic").empty());
}

TEST_F(LiveTrafficTest, ABlockedCallsignIsAnnouncedOnceToTheTrafficManager) {
    core::BLOCK_CALLSIGN.setValue("RYR4TX");
    {
        std::lock_guard lock(simlink::g_simEventMutex);
        simlink::g_simEvents.clear();
    }
    int status = 0;
    EXPECT_TRUE(feed::lf_trafficPass(client, status));
    EXPECT_TRUE(feed::lf_trafficPass(client, status));

    std::lock_guard lock(simlink::g_simEventMutex);
    ASSERT_EQ(simlink::g_simEvents.size(), 1u);
    EXPECT_EQ(simlink::g_simEvents[0].kind, std::uint32_t(simlink::kCallsignBlocked));
    EXPECT_EQ(simlink::g_simEvents[0].id, kAirlinerHexId);
    EXPECT_EQ(simlink::g_simEvents[0].objectId, 0u);
    simlink::g_simEvents.clear();
    EXPECT_EQ(core::g_mainWindow.statusText(), "Reader: Live aircraft RYR4TX blocked");
    for (const auto& batch : handedBatches()) EXPECT_TRUE(batch.empty());
}

TEST(QueryBox, FollowsTheUserAndTheRange) {
    feed::RtTrafficClient client;
    const core::Position amsterdam{52.3086, 4.7639};
    EXPECT_FALSE(feed::lf_updateQueryBox(client, {0.0005, 0.01}, 40.0)) << "no position yet";
    EXPECT_EQ(client.liveBox(), feed::QueryBox{});

    ASSERT_TRUE(feed::lf_updateQueryBox(client, amsterdam, 40.0));
    const feed::QueryBox box = client.liveBox();
    const double d_deg = 40.0 * 1.852 / 111.2;
    EXPECT_DOUBLE_EQ(box.top, amsterdam.lat_deg + d_deg);
    EXPECT_DOUBLE_EQ(box.bottom, amsterdam.lat_deg - d_deg);
    // 40 nm east and west along the parallel: about 65.6 minutes of longitude at 52.3°N.
    EXPECT_NEAR(box.right - amsterdam.lon_deg, 40.0 / 60.0 / std::cos(amsterdam.lat_deg * std::numbers::pi / 180.0), 0.01);
    EXPECT_NEAR(amsterdam.lon_deg - box.left, box.right - amsterdam.lon_deg, 1e-9);

    EXPECT_FALSE(feed::lf_updateQueryBox(client, {52.3087, 4.7640}, 40.0)) << "moved less than 0.00015°";
    EXPECT_TRUE(feed::lf_updateQueryBox(client, {52.3087, 4.7640}, 20.0)) << "the range changed";
    EXPECT_TRUE(feed::lf_updateQueryBox(client, {52.3089, 4.7640}, 20.0)) << "moved 0.0002°";
}


TEST_F(LiveTrafficTest, AnIntervalThatIsNoThirtyTwoBitIntegerKeepsTheDefault) {
    for (const char* body : {R"({"status":200,"rrl":1e10,"data":{}})", R"({"status":200,"rrl":-3e9,"data":{}})",
                             R"({"status":200,"rrl":"3000","data":{}})", R"({"status":200,"rrl":2500.5,"data":{}})"}) {
        SCOPED_TRACE(body);
        client.trafficInterval_ms = 1234;
        service_.script("/v4/traffic", gf_bodyAnswer(body));
        int status = 0;
        EXPECT_TRUE(feed::lf_trafficPass(client, status));
        EXPECT_EQ(client.trafficInterval_ms.load(), 2000);
    }
}

TEST_F(LiveTrafficTest, ARecordWithoutTimeInASnapshotLeavesTheOthersOnTime) {
    // One record of the snapshot has a null time: it is due with its snapshot's delay, as is
    // the other one, whose time is the batch's median.
    service_.script("/v4/traffic", gf_bodyAnswer(R"({"status":200,"data":{"buffer_0":{
        "a":["4ca7b4",52.33,4.60,90,30000,420,0,"","B738","EI-DYA",1717171717],
        "b":["4ca7b5",52.33,4.60,90,30000,420,0,"","B738","EI-DYB",null]}}})"));
    int status = 0;
    EXPECT_TRUE(feed::lf_requestBufferedTraffic(client, status));
    const auto batches = handedBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 2u);
    for (const auto& record : batches[0]) EXPECT_EQ(record.dueTick, 3000) << record.hexId;  // buffer_0: 30 s
}

}  // namespace
}  // namespace feedtest
