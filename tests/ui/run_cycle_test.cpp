// A whole run cycle on the headless window: the window starts the run, the start-up
// thread hands over to the orchestrator, which waits for a simulator; the close button
// ends the run through the exit sequence, and the message loop ends with 0.
#include "run_cycle_fixture.h"

namespace {

using namespace uitest;
namespace gui = platform::gui;

TEST_F(RunCycle, StartWaitForTheSimulatorCloseAndEnd) {

    testsupport::DrivenClock clock;
    WindowedServices services;
    bindRun(clock, services);

    gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0);
    // The orchestrator polls for a running flight.
    ASSERT_TRUE(pumpUntil(recorder, [&] { return clock.elapsed() >= std::chrono::seconds(1); }));
    EXPECT_EQ(services.count("startSimClient"), 1);
    EXPECT_EQ(services.count("loginToRt"), 0);

    recorder.pressCloseButton();
    EXPECT_FALSE(pumpUntil(recorder, [] { return false; })) << "the loop ends";
    EXPECT_EQ(recorder.quitCode(), 0);
    const auto posted = recorder.postedMessages();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().message, core::kStartRunMessage);
    EXPECT_EQ(services.calls().back(), "postAppMessage(32770)");
    EXPECT_TRUE(core::g_stopRequested.load());

    // The start-up thread ends on the stop; the exit thread ends after its message.
    core::g_startUpThread.join();
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    const std::string text = log.text();
    EXPECT_NE(text.find("Exiting: USER CLOSED SIM"), std::string::npos);
    EXPECT_NE(text.find("User closed Vurn"), std::string::npos);
}

TEST_F(RunCycle, ARestartStartsTheNextRunAndTheCloseButtonThenEndsIt) {

    testsupport::DrivenClock clock;
    WindowedServices services;
    bindRun(clock, services);

    gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0);
    ASSERT_TRUE(pumpUntil(recorder, [&] { return clock.elapsed() >= std::chrono::seconds(1); }));
    // A new simulator path was typed: the run restarts after 3 seconds.
    core::gf_requestExit(core::kExitRestartIpp, 3);
    ASSERT_TRUE(pumpUntil(recorder, [&] { return services.count("startSimClient") == 2; }));
    EXPECT_EQ(services.callsStartingWith({"setStatusLine(Restarting"}).size(), 3u);
    EXPECT_FALSE(core::g_exitRequested.load()) << "the next run is under way";

    recorder.pressCloseButton();
    EXPECT_FALSE(pumpUntil(recorder, [] { return false; })) << "the loop ends";
    EXPECT_EQ(recorder.quitCode(), 0);
    std::vector<gui::UINT> runMessages;
    for (const auto& m : recorder.postedMessages())
        if (m.message == core::kStartRunMessage || m.message == core::kEndProgramMessage) runMessages.push_back(m.message);
    EXPECT_EQ(runMessages, (std::vector<gui::UINT>{core::kStartRunMessage, core::kStartRunMessage,
                                                   core::kEndProgramMessage}));

    core::g_startUpThread.join();
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    const std::string text = log.text();
    const auto restart = text.find("Exiting: RESTART_IPP");
    ASSERT_NE(restart, std::string::npos);
    EXPECT_NE(text.find("Exiting: USER CLOSED SIM", restart), std::string::npos);
}

TEST_F(SimulatedRunCycle, ThroughTheSimulatedSimulatorUntilTheMainLoopRunsThenClose) {
    InstantClock clock;
    SimulatedLinkServices services;
    services.trueAnswers = {"hasServiceSession", "weatherAnswered"};
    core::g_feedDataTime.store(1.7e9);  // the traffic reader has had its first traffic
    bindRun(clock, services);

    gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0);
    // Flight and position seen, the readers started, the main loop running and on its fifth
    // simulator second (reader lamps at its start and in the 5-second job).
    ASSERT_TRUE(simulatorRunsUntil([&] { return services.count("updateReaderLamps") >= 2; }));
    EXPECT_EQ(services.count("loginToRt"), 1);
    EXPECT_EQ(services.count("startTrafficReader"), 1);
    EXPECT_TRUE(core::g_flightRunning.load());
    EXPECT_GT(services.trafficTicks.load(), 0);
    EXPECT_GE(core::g_secondCounter.load(), 5);
    const core::UserAircraftState user = core::gf_liveRunServices().userAircraft();
    EXPECT_NEAR(user.position.lat_deg, 50.0, 1e-6);
    EXPECT_NEAR(user.position.lon_deg, 8.5, 1e-6);

    recorder.pressCloseButton();
    EXPECT_FALSE(simulatorRunsUntil([] { return false; })) << "the loop ends";
    EXPECT_EQ(recorder.quitCode(), 0);
    EXPECT_EQ(services.calls().back(), "postAppMessage(32770)");
    EXPECT_EQ(services.count("takeTrafficOutOfSimulator"), 1);
    EXPECT_EQ(services.count("stopSimClient"), 1);

    // Every thread of the run ends: the main loop on the exit, the connection thread on its stop.
    core::g_startUpThread.join();
    core::g_mainLoopThread.join();
    core::g_simThread.join();
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    const std::string text = log.text();
    EXPECT_NE(text.find("Exiting: USER CLOSED SIM"), std::string::npos);
}

TEST_F(SimulatedRunCycle, ThroughTheSimulatorAndTheTrafficServiceThenCloseWithLogout) {
    feed::gf_resetTrafficFeed();
    // The service answers for the airport where the user is parked.
    standin::Scenario scenario;
    scenario.airport.icao = "EDDF";
    scenario.airport.lat_deg = 50.0;
    scenario.airport.lon_deg = 8.5;
    scenario.airport.elevation_ft = 364;
    scenario.airport.qnh_hPa = 1021;
    standin::RtStandIn service(scenario);
    service.setIntervals(20, 20);
    service.start();
    feed::gf_setRtServiceHost(service.baseUrl());
    feed::g_rtKey = "run-cycle-key";

    InstantClock clock;
    SimulatedLinkAndFeedServices services;
    bindRun(clock, services);

    gui::postMessage(core::g_mainWindow.hwnd.load(), core::kStartRunMessage, 0, 0);
    // Logged in, the weather reader has published the airport's QNH, the traffic reader asks
    // regularly, and the main loop runs.
    ASSERT_TRUE(simulatorRunsUntil([&] {
        return core::g_mainWindow.qnh.load() == 1021 && service.count("/v4/traffic") >= 2 &&
               services.count("updateReaderLamps") >= 1;
    }));
    EXPECT_EQ(service.count("/v4/auth"), 1U);
    EXPECT_EQ(service.activeSessions().size(), 1U);
    EXPECT_TRUE(core::g_mainWindow.serviceOn.load());
    EXPECT_GE(service.count("/v4/nearestmetar"), 1U);

    recorder.pressCloseButton();
    EXPECT_FALSE(simulatorRunsUntil([] { return false; })) << "the loop ends";
    EXPECT_EQ(recorder.quitCode(), 0);
    EXPECT_EQ(services.count("deauthenticate"), 1);
    EXPECT_EQ(service.count("/v4/deauth"), 1U);
    EXPECT_TRUE(service.activeSessions().empty()) << "the session was ended at the service";

    core::g_startUpThread.join();
    core::g_mainLoopThread.join();
    core::g_simThread.join();
    feed::gf_joinReaders();
    while (core::g_runningThreads.load() > 0) std::this_thread::yield();
    const std::string text = log.text();
    EXPECT_NE(text.find("Weather Reader connected"), std::string::npos) << text;
    EXPECT_NE(text.find("Exiting: USER CLOSED SIM"), std::string::npos);

    feed::gf_setRtServiceHost("");
    feed::g_rtKey.clear();
    feed::gf_resetTrafficFeed();
}

}  // namespace
