// The traffic service out of reach, request by request: what the window says of it (in plain
// words, the network library's own text kept for the log), the reader lamps beside the red RT
// lamp, and the parked traffic, which is "not known now" rather than "no aircraft parked".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "feed/feed_steps.h"
#include "feed/parked_traffic.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "feed_fixture.h"

namespace feedtest {
namespace {

class OutageTest : public FeedTest {
protected:
    OutageTest() {
        openSession();
        feed::lf_updateQueryBox(feed::g_rtTrafficClient, {kUserLat_deg, kUserLon_deg}, 40.0);
        feed::g_rtTrafficClient.setRangeCentre({kUserLat_deg, kUserLon_deg});
        core::g_mainWindow.serviceOn = true;
    }
    ~OutageTest() override { core::g_mainWindow.endWarning(feed::g_rtTrafficClient.outageText); }

    // Both readers had an answer with data: their lamps are green.
    void readersRunWithData() {
        feed::g_rtWeatherClient.weatherLampShown = false;  // the lamps turn on a change only
        feed::g_rtTrafficClient.trafficLampShown = false;
        feed::g_rtWeatherClient.weatherValid = true;
        feed::g_rtTrafficClient.liveCount = 3;
        feed::gf_updateReaderLamps();
        ASSERT_EQ(core::g_mainWindow.weatherLamp.load(), 1);
        ASSERT_EQ(core::g_mainWindow.trafficLamp.load(), 1);
    }
};

// A connection that breaks off is what the demo's stand-in does during its outage (libcurl:
// "Transferred a partial file"); an error page is what a proxy sends when the service is down.
TEST_F(OutageTest, TheWindowSaysWhatHappenedAndTheLogKeepsTheLibrarysText) {
    struct Case {
        const char* name;
        standin::ScriptedAnswer answer;
        std::string shown;
        std::string logged;
    };
    const standin::ScriptedAnswer errorPage = standin::gf_errorPageAnswer(502);
    const std::vector<Case> cases = {
        {"a connection that breaks off", gf_droppedAnswer(),
         "The traffic service cannot be reached (the connection broke off), trying again ...",
         "curl traffic code_t: Transferred a partial file"},
        {"an error page", errorPage,
         "The traffic service cannot be reached (an error page instead of its data, HTTP 502), trying again ...",
         "traffic exception: the traffic service answered with an error page (HTTP 502)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.script("/v4/traffic", c.answer);
        int status = 0;
        EXPECT_TRUE(feed::lf_trafficPass(feed::g_rtTrafficClient, status));
        EXPECT_EQ(core::g_mainWindow.statusText(), c.shown);
        EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
        // The service answers again: the warning ends.
        EXPECT_TRUE(feed::lf_trafficPass(feed::g_rtTrafficClient, status));
        EXPECT_EQ(core::g_mainWindow.statusText(), "The traffic service answers again");
    }
    EXPECT_EQ(core::g_mainWindow.serviceFault.load(), false);
}

// Neither the weather nor the traffic of the last answer is current while the service cannot be
// reached: both lamps stop showing "running with data" as soon as their request fails, not
// only at the next lamp refresh (the weather one never did).
TEST_F(OutageTest, BothReaderLampsTurnAsTheirRequestsFindNoService) {
    readersRunWithData();
    service_.setOutOfService(true);
    int status = 0;
    EXPECT_TRUE(feed::lf_trafficPass(feed::g_rtTrafficClient, status));
    EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 2);
    EXPECT_TRUE(core::g_mainWindow.serviceFault.load());

    EXPECT_FALSE(feed::lf_requestNearestMetar(feed::g_rtWeatherClient, {kUserLat_deg, kUserLon_deg}, status));
    EXPECT_FALSE(feed::g_rtWeatherClient.weatherValid.load());
    EXPECT_EQ(core::g_mainWindow.weatherLamp.load(), 2);

    service_.setOutOfService(false);
    EXPECT_TRUE(feed::lf_trafficPass(feed::g_rtTrafficClient, status));
    EXPECT_TRUE(feed::lf_requestNearestMetar(feed::g_rtWeatherClient, {kUserLat_deg, kUserLon_deg}, status));
    feed::gf_updateReaderLamps();
    EXPECT_EQ(core::g_mainWindow.weatherLamp.load(), 1);
    EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 1);
}

// A parked-traffic request that does not reach the service is no answer of "no aircraft
// parked": it says so, so that the static parking can fetch them again once the service is back.
TEST_F(OutageTest, ParkedTrafficThatCannotBeFetchedIsNotKnownRatherThanNone) {
    feed::ParkedFetchRequest request;
    request.parkAirport = {kUserLat_deg, kUserLon_deg};
    request.filter.airportCode = "EHAM";
    struct Case {
        const char* name;
        standin::ScriptedAnswer answer;
        bool ok;
        bool unreached;
    };
    const std::vector<Case> cases = {
        {"a connection that breaks off", gf_droppedAnswer(), false, true},
        {"a refusal", gf_statusAnswer(500, "no database"), false, false},
        {"an answer", gf_bodyAnswer(R"({"status":200,"data":{}})"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.script("/v4/traffic", c.answer);
        const feed::ParkedFetchResult result = feed::gf_fetchParkedTraffic(request);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.unreached, c.unreached);
        EXPECT_TRUE(result.records.empty());
    }
}

}  // namespace
}  // namespace feedtest
