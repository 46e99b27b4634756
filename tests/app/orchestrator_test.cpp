/*
 * Checks how the start-up chooses the traffic query range and how it brings a run from the first
 * simulator call to the main loop. Most tests program the answers of the recording services, call
 * lf_runTraffic on the test's own thread and read the recorded calls, sleeps, exits and log. Waits
 * pass on the driven clock, whose sleep hook can raise a stop, an exit or a reader failure at a
 * chosen moment. A successful start leaves a real main loop thread that goes on using the same
 * services and clock, so it has to be joined before they are gone.
 */
#include <algorithm>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "app/orchestrator.h"
#include "app/query_range_rule.h"
#include "app/run_entry.h"
#include "run_fixture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::RunFixture;

// The ground rule comes first and ignores the distance. In the air, a height above the airport
// height or a missing park airport gives the full 40. Otherwise the range is the distance plus 3
// nm, kept between 8 and 40.
TEST(QueryRange, WantedRangeFollowsGroundHeightAndParkAirportDistance) {
    struct Case {
        const char* name;
        bool onGround;
        double alt_ft;
        std::optional<double> distance_nm;
        int expected_nm;
    };
    // The airport height passed below is 2500 ft, so 2501 counts as above it and 2500 does not. In
    // the distance rows 20.4 + 3 = 23.4 gives 23, 5.2 + 3 = 8.2 gives 8, 36.4 + 3 = 39.4 gives 39,
    // and 37 + 3 reaches 40.
    const Case cases[] = {
        {"on the ground, far away", true, 0, 300.0, 8},
        {"on the ground without park airport", true, 0, std::nullopt, 8},
        {"above the airport height", false, 2501, 3.0, 40},
        {"at the airport height, 20.4 nm", false, 2500, 20.4, 23},
        {"exactly 5 nm", false, 1000, 5.0, 8},
        {"just beyond 5 nm", false, 1000, 5.2, 8},
        {"36.4 nm", false, 1000, 36.4, 39},
        {"exactly 37 nm", false, 1000, 37.0, 40},
        {"no park airport", false, 1000, std::nullopt, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::gf_wantedQueryRange(c.onGround, c.alt_ft, 2500, c.distance_nm), c.expected_nm) << c.name;
}

using QueryRangeRun = RunFixture;

TEST_F(QueryRangeRun, ComputedRangeShowsTheFieldAndQueriesTheWantedValue) {
    core::LATERAL_RANGE.setValue(40);
    // The values are position, height in feet, on the ground, and data received. The ground answer
    // alone leads to 8 nm here, as no park airport is set.
    services.user = {{52.0, 4.0}, 0.0, true, true};
    core::gf_computeQueryRange();
    EXPECT_EQ(core::LATERAL_RANGE.value(), 8);
    EXPECT_EQ(core::g_rtRangeNm.load(), 8.0);
    // The metres carry a margin of 10,000 on top of the range: 8 x 1852 = 14,816, plus 10,000
    // makes 24,816.
    EXPECT_EQ(core::g_rtRangeMetres.load(), 24816);
    EXPECT_EQ(services.count("updateQueryBox"), 1) << "the range changed";

    // Airborne below the airport height, 20.4 nm (0.34 degrees of latitude) from the park airport.
    core::AIRPORT_HEIGHT.setValue(2500);
    // At 1500 ft the user is below the 2500 ft set above, so the distance decides: 0.34 degrees x
    // 60 = 20.4 nm, plus 3, gives the 23 expected below.
    services.user = {{52.0, 4.0}, 1500.0, false, true};
    services.parkAirport = core::Position{52.34, 4.0};
    core::gf_computeQueryRange();
    EXPECT_EQ(core::LATERAL_RANGE.value(), 23);
    EXPECT_EQ(services.count("updateQueryBox"), 2);
    // The same inputs again: the count of box updates must stay at 2.
    core::gf_computeQueryRange();
    EXPECT_EQ(services.count("updateQueryBox"), 2) << "an unchanged range leaves the query box";
}

// The field stops at 100 while the query keeps the full 150 nm, or 277,800 + 10,000 = 287,800
// metres. Code that needs the range in use must therefore read the run's own values and not the
// field.
TEST_F(QueryRangeRun, SetRangeClampsTheFieldOnly) {
    core::gf_setQueryRange(150);
    EXPECT_EQ(core::LATERAL_RANGE.value(), 100);
    EXPECT_EQ(core::g_rtRangeNm.load(), 150.0);
    EXPECT_EQ(core::g_rtRangeMetres.load(), 150 * 1852 + 10000);
}

// Each test sets up a start in which everything answers and then takes away or changes the one
// thing it is about.
class Orchestrator : public RunFixture {
protected:
    ~Orchestrator() override {
        // This destructor runs before that of RunFixture, so the main loop has ended while the
        // services, clock and log it uses still exist. Tests whose start was cut short have no
        // thread to join, hence the check.
        if (core::g_mainLoopThread.joinable()) {
            core::g_mainLoopThread.request_stop();
            core::g_mainLoopThread.join();
        }
    }
    // A flight with a real position, a session, a weather answer and traffic.
    void everythingAnswers() {
        // Assigns the whole set of answers, so answers added earlier are dropped and a test must
        // make its own changes after this call. The feed time only has to differ from 0, which
        // stands for no traffic received.
        core::g_flightRunning.store(true);
        services.user = {{52.3, 4.76}, 0.0, true, true};
        services.trueAnswers = {"requestUserDataEverySecond", "hasServiceSession", "weatherAnswered"};
        core::g_feedDataTime.store(1.7e9);
    }
    bool called(std::string_view call) const { return services.count(call) > 0; }
    // Picks by prefix so that the arguments stay visible, such as the true that marks the
    // start-up's parking tick.
    std::vector<std::string> milestones() const {
        return services.callsStartingWith({"startSimClient", "readParkAirports", "loginToRt", "startWeatherReader",
                                           "startTrafficReader", "parkingTick"});
    }
};

TEST_F(Orchestrator, StartsEverythingInOrderAndThenTheMainLoop) {
    everythingAnswers();
    core::lf_runTraffic();
    // The main loop may already be recording when this list is read. Without a simulator second
    // its timed parking tick is not due, so it adds nothing to the chosen names.
    EXPECT_EQ(milestones(), (std::vector<std::string>{"startSimClient", "readParkAirports(false)", "loginToRt",
                                                      "startWeatherReader", "startTrafficReader",
                                                      "parkingTick(true)"}));
    EXPECT_TRUE(core::g_mainLoopThread.joinable());
    EXPECT_TRUE(startedExits().empty());
}

TEST_F(Orchestrator, TheBufferIsOpenBeforeTheTrafficReaderStarts) {
    // A local service answers within a millisecond: its delay-0 snapshot must not be dropped.
    everythingAnswers();
    core::lf_runTraffic();
    const auto calls = services.callsStartingWith({"setTrafficBuffering", "startTrafficReader"});
    // At least three, not exactly three: the main loop thread runs by now and may switch the
    // buffering too. The order of the first three is what counts.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "setTrafficBuffering(false)");
    EXPECT_EQ(calls[1], "setTrafficBuffering(true)");
    EXPECT_EQ(calls[2], "startTrafficReader");
}

// Flight stays stopped, so the start-up looks again every 100 ms: 20 sleeps make the 2 s at which
// the stop is raised. The simulator client is started before this wait, while park airports and
// login come after it.
TEST_F(Orchestrator, WithoutFlightItWaitsUntilTheProgramIsClosed) {
    clock.onSleep = [](auto elapsed) {
        if (elapsed >= 2s) core::g_stopRequested.store(true);
    };
    core::lf_runTraffic();
    EXPECT_EQ(clock.sleeps(), std::vector<testsupport::DrivenClock::Duration>(20, 100ms));
    EXPECT_TRUE(called("startSimClient"));
    EXPECT_FALSE(called("readParkAirports(false)"));
    EXPECT_FALSE(called("loginToRt"));
    EXPECT_FALSE(core::g_mainLoopThread.joinable());
}

TEST_F(Orchestrator, APlaceholderPositionKeepsItWaiting) {
    everythingAnswers();
    // The data count as received, yet the position lies almost at latitude 0 and longitude 0. The
    // start-up has to judge the coordinates as well as the flag.
    services.user = {{0.0005, 0.02}, 0.0, true, true};
    clock.onSleep = [](auto elapsed) {
        if (elapsed >= 5s) core::g_exitRequested.store(true);
    };
    core::lf_runTraffic();
    // Ten requests in 5 s of driven time mean one every 500 ms. This wait has no limit of its own
    // in the test: the exit request ends it.
    EXPECT_EQ(services.count("requestUserPosition"), 10);
    EXPECT_FALSE(called("readParkAirports(false)"));
}

TEST_F(Orchestrator, WaitsAreBoundedAndTheMainLoopStartsAnyway) {
    everythingAnswers();
    services.trueAnswers = {"requestUserDataEverySecond", "trafficAnswered"};  // no session, no weather
    core::g_feedDataTime.store(0.0);  // the service answered, with no traffic
    core::lf_runTraffic();
    // The missing session costs 20 x 300 ms = 6 s, and the missing weather and traffic together
    // 150 x 100 ms = 15 s. After these 21 s the start goes on without them.
    std::vector<testsupport::DrivenClock::Duration> expected(20, 300ms);
    expected.insert(expected.end(), 150, 100ms);
    // The main loop it started sleeps on the same clock afterwards.
    auto sleeps = clock.sleeps();
    ASSERT_GE(sleeps.size(), expected.size());
    // Cuts off the sleeps of the main loop thread, whose number depends on how far it has come by
    // now.
    sleeps.resize(expected.size());
    EXPECT_EQ(sleeps, expected);
    EXPECT_NE(log.text().find("No traffic in this region?"), std::string::npos);
    EXPECT_EQ(services.count("checkReservedStand(true)"), 0) << "no re-read was requested";
    EXPECT_TRUE(core::g_mainLoopThread.joinable());
}

// The session is there, so the first sleep is the one that waits for weather. The exit raised in
// it must be noticed before the traffic reader is started.
TEST_F(Orchestrator, AnExitDuringAWaitStartsNothingMore) {
    everythingAnswers();
    services.trueAnswers = {"requestUserDataEverySecond", "hasServiceSession"};
    clock.onSleep = [](auto) { core::g_exitRequested.store(true); };
    core::lf_runTraffic();
    EXPECT_TRUE(called("startWeatherReader"));
    EXPECT_FALSE(called("startTrafficReader"));
    EXPECT_FALSE(core::g_mainLoopThread.joinable());
}

TEST_F(Orchestrator, AnOrchestratorHeldUpPastARestartStartsNothingMore) {
    // The login hangs while an exit runs and the restart reopens the flags for the next run.
    everythingAnswers();
    // The hook acts while loginToRt is still being called, so the run is already over when the
    // call returns. The ending flags are clear again, as the first check shows, so the start-up
    // has to compare its own run with the current one.
    services.onCall = [](const std::string& call) {
        if (call == "loginToRt") core::gf_endCurrentRun();
    };
    core::lf_runTraffic();
    EXPECT_FALSE(core::gf_runEnding());
    EXPECT_FALSE(called("startWeatherReader"));
    EXPECT_FALSE(called("startTrafficReader"));
    EXPECT_FALSE(core::g_mainLoopThread.joinable());
}

TEST_F(Orchestrator, ALoginThatFailsAfterItsRunEndedLeavesTheNextRunAlone) {
    // The exit cancelled the login, and the restart was quicker than the failure.
    everythingAnswers();
    services.onCall = [](const std::string& call) {
        if (call == "loginToRt") {
            // The order matters: the run is ended before the throw, so the failure is handled when
            // a new run is current. It may be logged, but a status line, error or exit would land
            // on that new run.
            core::gf_endCurrentRun();
            throw std::runtime_error("login cancelled");
        }
    };
    core::lf_runTraffic();
    EXPECT_TRUE(startedExits().empty());
    EXPECT_TRUE(services.callsStartingWith({"setStatusLine", "showError"}).empty());
    EXPECT_NE(log.text().find("login cancelled"), std::string::npos);
}

TEST_F(Orchestrator, AReaderThatStoppedEndsTheRunWithoutMainLoop) {
    everythingAnswers();
    services.onCall = [](const std::string& call) {
        // The reader stops within its own start call. No error is on the window yet, as errorShown
        // answers false, so the start-up shows its general one.
        if (call == "startTrafficReader") core::g_readerStopped.store(true);
    };
    core::lf_runTraffic();
    EXPECT_TRUE(called("showError(Reader error)"));
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 0}}));
    EXPECT_FALSE(called("parkingTick(true)"));
    EXPECT_FALSE(core::g_mainLoopThread.joinable());
}

// A reader that stops while the orchestrator waits for the first traffic ends the wait at
// once; the reader's own error (which request failed, and how) stays on the window.
TEST_F(Orchestrator, AReaderThatStopsDuringTheWaitForTrafficEndsItWithItsOwnError) {
    everythingAnswers();
    // Stands for the reader having shown its own error, so the start-up must add none.
    services.trueAnswers.insert("errorShown");
    clock.onSleep = [](auto elapsed) {
        if (elapsed >= 7s) core::g_readerStopped.store(true);
    };
    core::g_feedDataTime.store(0.0);
    core::lf_runTraffic();
    EXPECT_FALSE(called("showError(Reader error)")) << "the reader's own error is not replaced";
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 0}}));
    // The stop is raised at 7 s. Less than 8 s in all means that the rest of the wait for traffic
    // was given up.
    EXPECT_LT(clock.elapsed(), 8s) << "the wait ended with the stop";
    EXPECT_EQ(log.text().find("No traffic"), std::string::npos);
    EXPECT_FALSE(called("parkingTick(true)"));
    EXPECT_FALSE(core::g_mainLoopThread.joinable());
}

// "No traffic in this region?" only when the service answered a traffic request with none.
TEST_F(Orchestrator, NoTrafficInTheRegionOnlyWhenTheServiceSaidSo) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered without traffic" : "no answer");
        // Both rounds share one fixture, so flags left by the first start are cleared before the
        // second.
        testsupport::resetRunFlags();
        everythingAnswers();
        if (answered) services.trueAnswers.insert("trafficAnswered");
        core::g_feedDataTime.store(0.0);
        // The log keeps growing over the rounds. Remembering its length lets the checks below read
        // the text of this round alone.
        const std::size_t logged = log.text().size();
        core::lf_runTraffic();
        // Joined within the round: the next one resets the flags and starts its own main loop, and
        // a thread from this round would still be reading them.
        if (core::g_mainLoopThread.joinable()) {
            core::g_mainLoopThread.request_stop();
            core::g_mainLoopThread.join();
        }
        const std::string text = log.text().substr(logged);
        EXPECT_EQ(text.find("No traffic in this region?") != std::string::npos, answered) << text;
        EXPECT_EQ(text.find("the traffic service has not answered") != std::string::npos, !answered) << text;
    }
}

TEST_F(Orchestrator, ALoginFailureIsShownAndEndsTheRunWithoutReaders) {
    struct Case {
        std::string name;
        std::function<void()> login;
        std::string shown;  // the window call that says it
    };
    // The type of the exception chooses the place: a user error goes to the error line as number
    // and text, a system error to the status line with "sys error" in front and a copy to the log.
    const std::vector<Case> cases = {
        // The user's to mend (a wrong key): the error line.
        {"a refused key", [] { throw nwk::UserErrorException(902, "The traffic service refused the login: no"); },
         "showError(902: The traffic service refused the login: no)"},
        // The service's: the status line.
        {"a service without database", [] { throw nwk::SysErrorException(500, "No RT database connection"); },
         "setStatusLine(sys error 500: No RT database connection, true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.clearCalls();
        testsupport::resetRunFlags();
        {
            // The list of exits is shared with whatever starts one, so it is emptied under its
            // mutex. Without this the second case would find the first one's exit as well.
            std::lock_guard lock(exitMutex);
            exitStarts.clear();
        }
        everythingAnswers();
        services.onCall = [&](const std::string& call) {
            // The exception leaves through the recorded call, so the start-up meets it as a login
            // that threw.
            if (call == "loginToRt") c.login();
        };
        core::lf_runTraffic();
        EXPECT_TRUE(called(c.shown)) << ::testing::PrintToString(services.calls());
        // The last call is the repaint, after the service has been set to off, so the window is
        // drawn with the final state.
        EXPECT_EQ(services.calls().back(), "repaint(Sources)");
        EXPECT_EQ(services.callsStartingWith({"setServiceOn"}).back(), "setServiceOn(false)");
        EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 0}}));
        EXPECT_FALSE(called("startWeatherReader"));
        EXPECT_FALSE(called("startTrafficReader"));
        EXPECT_FALSE(core::g_mainLoopThread.joinable());
    }
}

TEST_F(Orchestrator, RereadRequestIsServedWhileWaitingForWeather) {
    everythingAnswers();
    // Without a weather answer the start-up has to wait, and the request is served between the
    // polls of that wait.
    services.trueAnswers.erase("weatherAnswered");
    services.reservedStandMessage = "park airports and stands are okay";
    services.trueAnswers.insert("checkReservedStand");
    core::g_rereadRequested.store(true);
    core::lf_runTraffic();
    // One call although the wait polls many times: the request flag is cleared when it is served.
    EXPECT_EQ(services.count("checkReservedStand(true)"), 1);
    EXPECT_TRUE(called("setStatusLine(park airports and stands are okay, true)"));
    EXPECT_FALSE(core::g_rereadRequested.load());
}

}  // namespace
