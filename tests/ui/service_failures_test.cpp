// The traffic service failing in front of the running program, as a pilot meets it: a wrong
// key, an error page instead of the service's answer, a login the service holds back (while
// the window is closed, or until its time runs out), a traffic request the service refuses,
// and an outage during the flight. The whole run works on the headless window, the simulated
// simulator and the service's stand-in; what the status band and the RT lamp say is read from
// the painted window, and for how long on the simulator's counted seconds.
#include <algorithm>
#include <cstdint>
#include <chrono>
#include <vector>
#include <string>
#include <thread>

#include "feed/feed_clock.h"
#include "platform/net/http_client.h"
#include "run_cycle_fixture.h"

namespace {

using namespace uitest;
using namespace std::chrono_literals;

// The feed's pauses, cut to a few milliseconds: the readers keep their order and their
// stops, without the service's seconds between requests.
class ShortFeedClock final : public feed::FeedClock {
public:
    void sleepFor(std::chrono::milliseconds duration, feed::StopRequest& stop) override {
        stop.waitFor(std::min(duration, std::chrono::milliseconds(5)));
    }
};

// A login whose answer never comes within the request's time limit, as libcurl reports it.
class TimingOutTransport final : public platform::HttpTransport {
public:
    platform::HttpResult perform(const platform::HttpRequest&) override {
        platform::HttpResult result;
        result.error = "Timeout was reached";
        result.timedOut = true;
        return result;
    }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The run against a stand-in of the service around Amsterdam, the user parked there.
class ServiceFailures : public SimulatedRunCycle {
protected:
    ServiceFailures() : service(standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json")) {
        feed::gf_resetTrafficFeed();
        feed::gf_setFeedClock(&feedClock);
        sim->updateUser([](platform::SimObjectState& user) {
            user.lat_deg = 52.3086;
            user.lon_deg = 4.7639;
            user.alt_ft = -3;
        });
        sim->setGroundElevation(-11);
        service.setIntervals(20, 20);
        service.setAcceptedKey("the-right-key");
        service.start();
        feed::gf_setRtServiceHost(service.baseUrl());
        feed::g_rtKey = "the-right-key";
        bindRun(clock, services);
    }
    ~ServiceFailures() override {
        service.stop();  // a held-back answer must not keep a thread of the run
        if (core::g_startUpThread.joinable()) core::g_startUpThread.join();
        if (core::g_mainLoopThread.joinable()) core::g_mainLoopThread.join();
        if (core::g_simThread.joinable()) core::g_simThread.join();
        feed::gf_joinReaders();
        while (core::g_runningThreads.load() > 0) std::this_thread::yield();
        feed::gf_setRtServiceHost("");
        feed::g_rtWeatherClient.transport = nullptr;
        feed::g_rtKey.clear();
        feed::gf_resetTrafficFeed();
        feed::gf_setFeedClock(nullptr);
    }

    void startRun() { gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0); }
    // Pumps until the message loop ends; false when it did not (the pump gave up).
    bool runEnds() { return !simulatorRunsUntil([] { return false; }); }

    // The colour of the RT lamp as the window paints it.
    gui::Colour rtLampColour() {
        for (const gui::PaintCall& call : recorder.paint())
            if (call.kind == gui::PaintCall::Kind::Fill && call.rect == gui::Rect{425, 30, 453, 112}) return call.colour;
        ADD_FAILURE() << "no RT lamp painted";
        return core::kWhite;
    }

    // The program closes by itself after a failure: the window counted the seconds down from 8
    // to the end, each shown once.
    void expectClosingCountdown() {
        std::vector<int> shown;
        for (const std::string& call : services.callsStartingWith({"showClosingCountdown("}))
            shown.push_back(std::stoi(call.substr(std::string("showClosingCountdown(").size())));
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front(), 8);
        EXPECT_EQ(shown.back(), 0) << "the countdown ends with the program";
        EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()) &&
                    std::adjacent_find(shown.begin(), shown.end()) == shown.end())
            << ::testing::PrintToString(shown);
    }

    // A refused login ends the run with the service's own words on the error line: no reader
    // starts, nothing says "connected", the run ends as a system error, counted down.
    void expectLoginRefusedRun(const std::string& errorLine) {
        EXPECT_EQ(core::g_mainWindow.errorText(), errorLine);
        EXPECT_EQ(services.count("loginToRt"), 1);
        EXPECT_EQ(services.count("startWeatherReader"), 0);
        EXPECT_EQ(services.count("startTrafficReader"), 0);
        EXPECT_EQ(service.count("/v4/traffic"), 0u);
        EXPECT_FALSE(core::g_mainLoopThread.joinable());
        const std::string text = log.text();
        EXPECT_EQ(text.find("Reader connected"), std::string::npos) << text;
        EXPECT_NE(text.find("Exiting: SYSTEM ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("has stopped"), std::string::npos) << text;
        EXPECT_EQ(recorder.quitCode(), 0);
        expectClosingCountdown();
    }

    ShortFeedClock feedClock;
    InstantClock clock;
    SimulatedLinkAndFeedServices services;
    standin::RtStandIn service;
};

TEST_F(ServiceFailures, AWrongKeyIsShownOnTheErrorLineAndNoReaderStarts) {
    feed::g_rtKey = "a-wrong-key";
    startRun();
    ASSERT_TRUE(runEnds());
    expectLoginRefusedRun("902: The traffic service refused the login: License not valid (status 401)");
    // Where to mend it: the key file, named under the error.
    const std::string hint = core::g_mainWindow.errorHint();
    EXPECT_EQ(hint.rfind("Your key is read from ", 0), 0u) << hint;
    EXPECT_NE(hint.find("RealTraffic.lic"), std::string::npos) << hint;
}

TEST_F(ServiceFailures, AnErrorPageAtLoginIsShownWithItsHttpStatus) {
    service.answerAlways("/v4/auth", standin::gf_errorPageAnswer(500));
    startRun();
    ASSERT_TRUE(runEnds());
    expectLoginRefusedRun(
        "903: At login, the traffic service answered with an error page (HTTP 500), not with its data");
}

// The service holds the login back; the pilot closes the window. The login is cancelled
// with the readers and the run ends (the pump gives up after 20 s, the login's own time
// limit: only the cancel ends it sooner). bench_service_stop measures the real time.
TEST_F(ServiceFailures, AClosedWindowEndsARunWhoseLoginHangs) {
    standin::ScriptedAnswer held;
    held.delay = 10min;
    service.answerAlways("/v4/auth", held);
    startRun();
    ASSERT_TRUE(simulatorRunsUntil([&] { return service.count("/v4/auth") == 1; }));
    // The login runs: the window says so.
    ASSERT_TRUE(simulatorRunsUntil([&] { return !core::g_mainWindow.statusText().empty(); }));
    EXPECT_EQ(core::g_mainWindow.statusText(), "Logging in to the traffic service ...");
    recorder.pressCloseButton();
    ASSERT_TRUE(runEnds()) << "the run outlived the held-back login";
    EXPECT_FALSE(feed::gf_hasSession());
    EXPECT_EQ(services.count("startWeatherReader"), 0);
    EXPECT_EQ(core::g_mainWindow.errorText(), "") << "a login cancelled by the close is no failure";
    EXPECT_NE(log.text().find("Exiting: USER CLOSED SIM"), std::string::npos);
}

// A warning of the start-up (the scan's invalid aircraft.cfg files) is shown when the service
// holds the login back: after the warning's ten seconds the window says that it is logging in,
// and says so until the login ends, rather than leaving the pilot with the aircraft files.
TEST_F(ServiceFailures, AHeldLoginIsShownOnceTheWarningBeforeItHadItsTenSeconds) {
    const std::string warning = "2 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt";
    standin::ScriptedAnswer held;
    held.delay = 10min;
    service.answerAlways("/v4/auth", held);
    core::g_mainWindow.showWarning(warning);
    const std::uint32_t warnedAt = core::g_mainWindow.statusTicks.load();
    startRun();
    ASSERT_TRUE(simulatorRunsUntil([&] { return service.count("/v4/auth") == 1; }));
    ASSERT_TRUE(simulatorRunsUntil(
        [&] { return core::g_mainWindow.statusText() == "Logging in to the traffic service ..."; }));
    EXPECT_GE(core::g_mainWindow.statusTicks.load() - warnedAt, core::MainWindow::kWarningHold_ticks);
    EXPECT_EQ(service.count("/v4/auth"), 1u) << "still the first login";
    // The line stays while the login waits: the seconds go on, routine lines of the link too.
    const std::uint32_t shownAt = core::g_mainWindow.statusTicks.load();
    ASSERT_TRUE(simulatorRunsUntil([&] { return core::g_mainWindow.statusTicks.load() >= shownAt + 30; }));
    EXPECT_EQ(core::g_mainWindow.statusText(), "Logging in to the traffic service ...");
    recorder.pressCloseButton();
    ASSERT_TRUE(runEnds());
}

// The login's time runs out: the window says that the login timed out, no reader starts
// (none says it is connected, none stops with an error), and the program closes, counted down.
TEST_F(ServiceFailures, ALoginThatTimesOutSaysSoAndStartsNoReader) {
    TimingOutTransport timingOut;
    feed::g_rtWeatherClient.transport = &timingOut;
    startRun();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(core::g_mainWindow.errorText(), "904: The login to the traffic service timed out: no answer within 20 s");
    EXPECT_EQ(services.count("startWeatherReader"), 0);
    EXPECT_EQ(services.count("startTrafficReader"), 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Logging in to the traffic service ..."), std::string::npos) << text;
    EXPECT_EQ(text.find("Reader connected"), std::string::npos) << text;
    EXPECT_EQ(text.find("has stopped"), std::string::npos) << text;
    EXPECT_NE(text.find("Exiting: SYSTEM ERROR"), std::string::npos) << text;
    expectClosingCountdown();
}

// The service refuses every traffic request with a status: the window says at once which
// request failed and how,
// the RT lamp turns red, nothing calls it an empty region, and the error stays to the end.
TEST_F(ServiceFailures, ARefusedTrafficRequestIsShownAtOnceWithItsStatusAndMessage) {
    standin::ScriptedAnswer refused;
    refused.status = 500;
    refused.message = "status 500 by request";
    service.answerAlways("/v4/traffic", refused);
    startRun();
    const std::string error = "The Traffic Reader has stopped: /v4/traffic answered with status 500: status 500 by request";
    // At once: the window says it by the time the reader's stop is known to the run (not at
    // the main loop's 30-second check of the readers).
    ASSERT_TRUE(simulatorRunsUntil([&] { return core::g_readerStopped.load(); }));
    EXPECT_EQ(core::g_mainWindow.errorText(), error);
    EXPECT_EQ(rtLampColour(), core::kRed);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(core::g_mainWindow.errorText(), error) << "the error stays until the program closes";
    const std::string text = log.text();
    EXPECT_EQ(text.find("No traffic in this region?"), std::string::npos) << text;
    EXPECT_EQ(text.find("RT error"), std::string::npos) << text;
    EXPECT_NE(text.find("Exiting: SYSTEM ERROR"), std::string::npos) << text;
    expectClosingCountdown();
}

// The service goes away in flight: the traffic lamp turns at its next refresh, the window
// tells of the outage once however many requests fail, and again when the service is back.
TEST_F(ServiceFailures, AnOutageTurnsTheTrafficLampAndIsToldOnce) {
    startRun();
    ASSERT_TRUE(simulatorRunsUntil([&] {
        return feed::g_rtTrafficClient.liveCount.load() > 0 && services.count("updateReaderLamps") >= 1;
    }));
    feed::gf_updateReaderLamps();
    EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 1);

    EXPECT_EQ(rtLampColour(), core::kGreen);

    service.setOutOfService(true);
    const std::size_t before = service.count("/v4/traffic");
    ASSERT_TRUE(simulatorRunsUntil([&] { return service.count("/v4/traffic") >= before + 5; }));
    feed::gf_updateReaderLamps();
    EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 2) << "no traffic while the service is away";
    EXPECT_EQ(feed::g_rtTrafficClient.liveCount.load(), 0);
    EXPECT_EQ(rtLampColour(), core::kRed) << "the service cannot be reached";
    const std::string outage = "The traffic service cannot be reached (";
    EXPECT_EQ(core::g_mainWindow.statusText().rfind(outage, 0), 0u) << core::g_mainWindow.statusText();
    EXPECT_EQ(occurrences(log.text(), outage), 1u) << "told once";
    // It stays while the outage lasts: routine lines (the parking's, say) and the status line's
    // expiry of 25 counted seconds leave it in place.
    core::g_mainWindow.setStatusLine("Airport static parking active", true);
    const std::uint32_t ticksAtOutage = core::g_mainWindow.statusTicks.load();
    ASSERT_TRUE(simulatorRunsUntil([&] { return core::g_mainWindow.statusTicks.load() >= ticksAtOutage + 30; }));
    EXPECT_EQ(core::g_mainWindow.statusText().rfind(outage, 0), 0u) << core::g_mainWindow.statusText();
    EXPECT_EQ(rtLampColour(), core::kRed);

    service.setOutOfService(false);
    ASSERT_TRUE(simulatorRunsUntil([&] { return log.text().find("The traffic service answers again") != std::string::npos; }));
    EXPECT_EQ(core::g_mainWindow.statusText(), "The traffic service answers again");
    EXPECT_EQ(rtLampColour(), core::kGreen);
    ASSERT_TRUE(simulatorRunsUntil([&] { return feed::g_rtTrafficClient.liveCount.load() > 0; }));
    feed::gf_updateReaderLamps();
    EXPECT_EQ(core::g_mainWindow.trafficLamp.load(), 1);

    recorder.pressCloseButton();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(occurrences(log.text(), outage), 1u);
}

}  // namespace
