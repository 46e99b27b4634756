// The two reader threads against the stand-in: they stop each other, report how they ended
// (401 restarts the program, anything else is the reader error) and leave in bounded time
// when the service hangs.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/run_flags.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "feed_fixture.h"

namespace feedtest {
namespace {

using namespace std::chrono_literals;
using standin::ScriptedAnswer;

class ReadersTest : public FeedTest {
protected:
    ReadersTest() {
        core::gf_setExitSequence([this](int seconds) { exitCountdown_s = seconds; });
    }

    void runBothReaders() {
        feed::gf_startWeatherReader();
        feed::gf_startTrafficReader();
        feed::gf_joinReaders();
    }

    // Lines from here on count, the earlier ones no more.
    void markLog() { logMark_ = logText().size(); }

    std::size_t count(const std::string& text) const {
        const std::string log = logText().substr(logMark_);
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    int exitCountdown_s = -1;
    std::size_t logMark_ = 0;
};

TEST_F(ReadersTest, OneReaderFailingStopsTheOtherWithTheReaderError) {
    struct Case {
        std::string name;
        std::string path;
        int status;
        std::string failing;  // the reader that failed
        std::string line;
        std::string message;  // the service's
        std::string shown;    // the window's error line: which request failed, and how
    };
    const std::vector<Case> cases = {
        {"weather 400", "/v4/nearestmetar", 400, "Weather Reader", "===> Weather RT API: parameter fault", "",
         "The Weather Reader has stopped: /v4/nearestmetar answered with status 400"},
        {"weather 403", "/v4/weather", 403, "Weather Reader", "===> Weather RT API error: 403", "Forbidden",
         "The Weather Reader has stopped: /v4/weather answered with status 403: Forbidden"},
        {"traffic 400", "/v4/traffic", 400, "Traffic Reader", "===> Traffic RT API: parameter fault", "",
         "The Traffic Reader has stopped: /v4/traffic answered with status 400"},
        {"traffic 500", "/v4/traffic", 500, "Traffic Reader", "===> Traffic RT API error: 500", "status 500 by request",
         "The Traffic Reader has stopped: /v4/traffic answered with status 500: status 500 by request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSession();
        core::g_readerStopped = false;
        core::g_mainWindow.clearError();
        core::g_mainWindow.serviceFault = false;
        if (c.path == "/v4/traffic") service_.script(c.path, {});  // the first request goes well
        service_.script(c.path, gf_statusAnswer(c.status, c.message));

        runBothReaders();

        EXPECT_EQ(count(c.line), 1u);
        EXPECT_EQ(count("RT API"), 1u) << "the other reader ends without a line";
        EXPECT_TRUE(core::g_readerStopped.load());
        EXPECT_EQ(core::g_mainWindow.errorText(), c.shown);
        EXPECT_TRUE(core::g_mainWindow.serviceFault.load()) << "the RT lamp turns red";
        EXPECT_EQ(exitCountdown_s, -1) << "no restart";
        EXPECT_EQ(core::g_mainWindow.weatherLamp.load(), 3);
        EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 3);
        EXPECT_EQ(core::g_runningThreads.load(), 0);
        feed::gf_resetTrafficFeed();
        markLog();
    }
}

TEST_F(ReadersTest, AnUnauthorisedSessionRestartsTheProgramAfterFifteenSeconds) {
    openSession();
    service_.script("/v4/traffic", {});
    service_.script("/v4/traffic", gf_statusAnswer(401));

    runBothReaders();

    EXPECT_EQ(count("===> re-authentication to RT API is needed, restart Vurn"), 1u);
    EXPECT_EQ(core::g_exitCode.load(), core::kExitRestart);
    EXPECT_EQ(exitCountdown_s, 15);
    EXPECT_FALSE(core::g_readerStopped.load());
    EXPECT_TRUE(feed::g_rtWeatherClient.stop.isSet()) << "the traffic reader stopped the weather reader";
}

TEST_F(ReadersTest, WithoutSessionBothReadersEndAtOnceWithStatusZero) {
    runBothReaders();

    EXPECT_EQ(count("===> Weather RT API error: 0"), 1u);
    EXPECT_EQ(count("===> Traffic RT API error: 0"), 1u);
    EXPECT_EQ(count("connected"), 0u) << "a reader without a session never connected";
    EXPECT_NE(core::g_mainWindow.errorText().find("has stopped: there is no session with the traffic service"),
              std::string::npos)
        << core::g_mainWindow.errorText();
    EXPECT_TRUE(core::g_readerStopped.load());
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(ReadersTest, StoppedReadersEndQuietly) {
    openSession();
    placeUser(52.31, 4.70, 0.0);
    // Stopped from the outside, as the exit does, once both have made a few requests.
    clock_.setOnSleep([](std::size_t count, feed::StopRequest&) {
        if (count == 8) feed::gf_stopReaders();
    });

    runBothReaders();

    EXPECT_EQ(count("RT API"), 0u);
    EXPECT_FALSE(core::g_readerStopped.load());
    EXPECT_EQ(core::g_exitCode.load(), core::kExitNotYetSet);
    EXPECT_EQ(core::g_runningThreads.load(), 0);
    EXPECT_EQ(count("          Weather Reader connected"), 1u);
    EXPECT_EQ(count("          Traffic Reader connected"), 1u);
    // The range centre is the user's position before the traffic reader's first answer.
    EXPECT_EQ(feed::g_rtTrafficClient.rangeCentre().lat_deg, 52.31);
    EXPECT_EQ(feed::g_rtTrafficClient.rangeCentre().lon_deg, 4.70);
}

TEST_F(ReadersTest, AStopFromTheOtherReaderOutlivesTheNextStart) {
    // A traffic reader of an earlier run that ended and was never joined.
    feed::gf_startTrafficReader();
    const auto endBy = std::chrono::steady_clock::now() + 10s;
    while (core::g_runningThreads.load() != 0 && std::chrono::steady_clock::now() < endBy) std::this_thread::yield();
    openSession();
    feed::g_rtTrafficClient.stop.request();  // the weather reader failed meanwhile
    bool ranOn = false;
    clock_.setOnSleep([&](std::size_t count, feed::StopRequest& stop) {
        if (count < 20) return;
        ranOn = true;  // a reader that lost its stop: end it here
        stop.request();
    });

    feed::gf_startTrafficReader();
    feed::gf_joinReaders();

    EXPECT_FALSE(ranOn);
    EXPECT_TRUE(requestsTo("/v4/traffic").size() <= 1u) << "at most the first request, cancelled";
    markLog();
}

TEST_F(ReadersTest, AHangingServiceDoesNotHoldTheExit) {
    openSession();
    ScriptedAnswer hanging;
    hanging.delay = 60s;
    service_.script("/v4/nearestmetar", hanging);
    service_.script("/v4/traffic", hanging);
    feed::gf_startWeatherReader();
    feed::gf_startTrafficReader();
    // Both readers wait for their answers.
    const auto askedBy = std::chrono::steady_clock::now() + 10s;
    while ((service_.count("/v4/nearestmetar") == 0 || service_.count("/v4/traffic") == 0) &&
           std::chrono::steady_clock::now() < askedBy)
        std::this_thread::yield();
    ASSERT_EQ(core::g_runningThreads.load(), 2);

    const auto stoppedAt = std::chrono::steady_clock::now();
    feed::gf_stopReaders();
    // The exit waits at most 61 x 100 ms for the counted threads.
    while (core::g_runningThreads.load() != 0 && std::chrono::steady_clock::now() - stoppedAt < 6100ms)
        std::this_thread::yield();

    EXPECT_EQ(core::g_runningThreads.load(), 0);
    feed::gf_joinReaders();
    EXPECT_EQ(count("RT API"), 0u);
    EXPECT_EQ(count("code_"), 0u) << "a cancelled request is no failure";
}

TEST_F(ReadersTest, LampsFollowTheLastAnswersOnlyWhileConnected) {
    auto& window = core::g_mainWindow;
    auto& weather = feed::g_rtWeatherClient;
    auto& traffic = feed::g_rtTrafficClient;
    struct Step {
        bool connected;
        bool weatherValid;
        std::int64_t liveCount;
        std::int32_t weatherLamp;
        std::int32_t trafficLamp;
    };
    // From the start values: lamps 3, weather shown false, traffic shown true.
    const std::vector<Step> steps = {
        {false, true, 5, 3, 3},  // not connected: nothing changes
        {true, false, 0, 3, 2},  // no traffic yet: yellow; the weather lamp was never shown
        {true, true, 0, 1, 2},
        {true, true, 3, 1, 1},
        {true, false, 3, 2, 1},
        {true, false, 0, 2, 2},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        window.serviceOn = s.connected;
        weather.weatherValid = s.weatherValid;
        traffic.liveCount = s.liveCount;
        feed::gf_updateReaderLamps();
        EXPECT_EQ(window.weatherLamp.load(), s.weatherLamp) << "step " << i;
        EXPECT_EQ(window.trafficLamp.load(), s.trafficLamp) << "step " << i;
    }
}

}  // namespace
}  // namespace feedtest
