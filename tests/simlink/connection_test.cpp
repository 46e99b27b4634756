// The connection thread, the simulator detection, exceptions and request errors.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>
#include <stop_token>

#include "core/main_window.h"
#include "core/run_flags.h"
#include "platform/simconnect/simconnect_library.h"

#include "link_fixture.h"

namespace linktest {
namespace {

using platform::SimGeneration;

// Runs SimClient on the test thread: a failed open "waits" by counting (the simulator
// starts at the given attempt), each dispatch wait steps one frame, and the stop comes
// after the given number of dispatches.
struct DrivenClient {
    platform::SimulatedSimulator& sim;
    // Number of the open attempt that finds the simulator running; 1 or less starts it before the
    // client does.
    int startAtAttempt = 1;
    // Counts the waits after a dispatch, so it is also the number of frames stepped.
    int dispatchesBeforeStop = 3;
    int retries = 0;
    int dispatches = 0;
    std::stop_source stop;

    void run() {
        simlink::SimClientWaits waits;
        waits.beforeRetry = [this](std::stop_token) {
            // After n failed opens the next attempt is number n + 1. With startAtAttempt 4, the
            // third retry gives 3 + 1 = 4 and starts the simulator, and the fourth open succeeds.
            if (++retries + 1 >= startAtAttempt) {
                sim.start();
                sim.setFlightRunning(true);
            }
        };
        waits.betweenDispatches = [this](std::stop_token) {
            // The frame is stepped before the stop is asked for, so the last wait still produces
            // one.
            sim.stepFrames(1);
            if (++dispatches >= dispatchesBeforeStop) stop.request_stop();
        };
        // An attempt number of 1 means no open may fail, and then beforeRetry would not be called
        // to start the simulator.
        if (startAtAttempt <= 1) {
            sim.start();
            sim.setFlightRunning(true);
        }
        // Runs the whole client on this thread and returns when it has ended, so the tests can
        // check the outcome without waiting or locking.
        simlink::SimClient(stop.get_token(), waits);
    }
};

TEST_F(LinkTest, WaitsForTheSimulatorRetryingOncePerFailedOpen) {
    msfs2020 = false;
    sim->setGeneration(platform::gf_msfs2024Generation());
    // Starts at the fourth attempt and stops after three dispatches: 3 failed opens and 1 good one
    // make the 4 attempts counted below.
    DrivenClient client{*sim, 4, 3};
    client.run();

    EXPECT_EQ(client.retries, 3);
    EXPECT_EQ(sim->openAttempts(), 4);
    EXPECT_EQ(sim->openCount(), 1);
    ASSERT_FALSE(statusLines.empty());
    // The waiting line names the simulator chosen in the settings, as none has answered yet.
    EXPECT_EQ(statusLines.front(), "Waiting for MSFS 2024 ...");
    EXPECT_TRUE(simlink::g_simRunning);
    EXPECT_EQ(simlink::gf_simulatorText(), "MSFS 2024");
    EXPECT_EQ(runningThreads, 0) << "the thread counts itself in and out";
    // The stop path leaves the simulator without a dangling connection.
    EXPECT_EQ(sim->liveConnections(), 0);
    EXPECT_TRUE(exits.empty());
}

TEST_F(LinkTest, RegistersEverythingInTheFixedOrder) {
    connect();
    std::vector<std::string> subscriptions, definitions, mapped, grouped;
    for (const auto& call : sim->calls()) {
        if (call.function == "SubscribeToSystemEvent") subscriptions.push_back(std::to_string(call.id) + call.text);
        // Repeats of the same id in a row become one entry, which leaves the order of the
        // definitions. Fields of one definition mixed into another's would make its id appear
        // twice.
        if (call.function == "AddToDataDefinition" &&
            (definitions.empty() || definitions.back() != std::to_string(call.id)))
            definitions.push_back(std::to_string(call.id));
        if (call.function == "MapClientEventToSimEvent") mapped.push_back(std::to_string(call.id));
        // For this call the event is recorded in value, not in id as for the mapping.
        if (call.function == "AddClientEventToNotificationGroup") grouped.push_back(std::to_string(call.value));
        EXPECT_FALSE(call.failed) << call.function << " " << call.text;
    }
    // Each entry is the event id followed by the name, so a swapped id fails as well as a changed
    // order.
    EXPECT_EQ(subscriptions,
              (std::vector<std::string>{"201Sim", "202ObjectAdded", "203ObjectRemoved", "205FlightLoaded", "204Frame"}));
    EXPECT_EQ(definitions, (std::vector<std::string>{"407", "408", "409", "402", "403", "405", "404", "401"}));
    EXPECT_EQ(mapped, (std::vector<std::string>{"219", "220", "221", "222", "217", "218", "207", "206", "210", "208",
                                                "209", "212", "211", "213", "214", "215", "216"}));
    // One fewer than the 17 mapped events; the next check names the one left out.
    EXPECT_EQ(grouped.size(), 16u);
    EXPECT_EQ(std::count(grouped.begin(), grouped.end(), "220"), 0) << "ENGINE_AUTO_START stays out of the group";
    // A name the simulator does not know would pass the call and only be logged after the
    // dispatch, so the failed flags above would not show it.
    EXPECT_TRUE(logText().find("SIMCON EXCEP") == std::string::npos) << "every name is known to the simulator";
}

TEST_F(LinkTest, ANewRunRegistersEverythingAgainWithTheSameIds) {
    // Lists the registrations made since the last call and then empties the record. Comparing
    // find() with 0 drops only functions that begin with the word: ClearDataDefinition would go,
    // while AddToDataDefinition, with "Data" further in, stays.
    auto registrations = [&] {
        std::vector<std::string> out;
        for (const auto& call : sim->calls())
            if (call.function != "Open" && call.function != "Close" && call.function.find("Data") != 0 &&
                call.function.find("Clear") != 0 && call.function.find("Unsubscribe") != 0)
                out.push_back(std::string(call.function) + std::to_string(call.id) + call.text + std::to_string(call.value));
        sim->clearCalls();
        return out;
    };
    DrivenClient first{*sim, 1, 2};
    first.run();
    const auto firstRegistrations = registrations();
    // The same simulator serves both runs, so ids or flags left over from the first would show in
    // the second list.
    DrivenClient second{*sim, 1, 2};
    second.run();
    EXPECT_EQ(sim->openCount(), 2);
    // Without this, two empty lists would compare equal and the test would prove nothing.
    EXPECT_FALSE(firstRegistrations.empty());
    EXPECT_EQ(registrations(), firstRegistrations);
}

// In each case either the simulator text or the error is filled, and the other is empty and
// expected to stay so.
struct GenerationCase {
    const char* name;
    SimGeneration generation;
    bool msfs2020Selected;
    std::string simulatorText;  // empty: an error
    std::string error;
};

class GenerationTest : public LinkTest, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(GenerationTest, TellsTheSimulatorFromTheOpenMessage) {
    const GenerationCase& c = GetParam();
    msfs2020 = c.msfs2020Selected;
    sim->setGeneration(c.generation);
    DrivenClient client{*sim, 1, 3};
    client.run();
    EXPECT_EQ(simlink::gf_simulatorText(), c.simulatorText);
    // The window keeps its own copy of the text, which has to match also when it is empty after an
    // error.
    EXPECT_EQ(core::g_mainWindow.simulatorText.get(), c.simulatorText);
    if (c.error.empty()) {
        EXPECT_TRUE(errors.empty());
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        // The open message is handled in the first dispatch and the wait comes after it, so an
        // error at that point leaves the count at 0.
        EXPECT_EQ(client.dispatches, 0) << "a user error ends the thread at once";
        EXPECT_EQ(sim->liveConnections(), 1) << "and leaves the connection open";
    }
    EXPECT_TRUE(exits.empty()) << "no exit for a wrong simulator";
}

// The punctuation case shows that the name is compared without its signs, and that the four
// numbers become the version text, which is shown for MSFS 2020 only. The last argument names the
// tests; gtest needs those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationTest,
    ::testing::Values(
        GenerationCase{"msfs2020", platform::gf_msfs2020Generation(), true, "MSFS 2020 (11.0.282174.999)", ""},
        GenerationCase{"msfs2024", platform::gf_msfs2024Generation(), false, "MSFS 2024", ""},
        GenerationCase{"punctuation_dropped", {"Kitty-Hawk!", 1, 2, 3, 4}, true, "MSFS 2020 (1.2.3.4)", ""},
        GenerationCase{"2020_while_2024_selected", platform::gf_msfs2020Generation(), false, "",
                       "71: MSFS 2020 is running ..., switch Sim or toggle the Community checkbox of Vurn"},
        GenerationCase{"2024_while_2020_selected", platform::gf_msfs2024Generation(), true, "",
                       "71: MSFS 2024 is running ..., switch Sim or toggle the Community checkbox of Vurn"},
        GenerationCase{"other_program", {"Flight Sim X", 10, 0, 0, 0}, true, "",
                       "77: \"Flight Sim X\" not being MSFS 2020 or MSFS 2024 connects ... ? "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, AnEmptySimulatorNameOnlyLogs) {
    // An empty name matches no simulator but is no user error either: the run goes on without
    // counting as connected.
    sim->setGeneration({"", 0, 0, 0, 0});
    connect();
    EXPECT_FALSE(simlink::g_simConnected);
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(logText().find("! Simulator name empty?"), std::string::npos);
}

TEST_F(LinkTest, VersionMismatchEndsTheThreadWithUserError95) {
    std::stop_source stop;
    simlink::SimClientWaits waits;
    int dispatches = 0;
    // The simulator is started before the client, so the first open has to succeed and a retry is
    // a failure.
    waits.beforeRetry = [](std::stop_token) { FAIL() << "the simulator runs"; };
    waits.betweenDispatches = [&](std::stop_token) {
        // Queued during the first wait, the exception is met by the second dispatch. The thread
        // ends there, before a second wait could raise the count above 1.
        if (++dispatches == 1) sim->injectException(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 0, 7);
        // Only reached when the exception does not end the thread; it keeps a failing test from
        // running on.
        if (dispatches == 5) stop.request_stop();
    };
    sim->start();
    simlink::SimClient(stop.get_token(), waits);
    EXPECT_EQ(dispatches, 1) << "the thread ends at the exception";
    ASSERT_EQ(errors.size(), 1u);
    // The 7 is the index passed with the injected exception.
    EXPECT_EQ(errors[0], "95: Simconnect Version Mismatch, dwindex: 7 ");
    EXPECT_TRUE(exits.empty());
}

TEST_F(LinkTest, TheSimulatorClosingEndsTheRun) {
    std::stop_source stop;
    simlink::SimClientWaits waits;
    int dispatches = 0;
    waits.beforeRetry = [](std::stop_token) { FAIL() << "the simulator runs"; };
    waits.betweenDispatches = [&](std::stop_token) {
        // The removals are queued before the quit and no frame comes between, so they are still
        // waiting when the connection dies.
        if (++dispatches == 3) {
            // Removals waiting for a frame must not turn into request errors of a dead connection.
            for (std::uint32_t id : {5001u, 5002u, 5003u}) simlink::gf_queueRemoveObject(id);
            sim->quit();
        }
        ASSERT_LT(dispatches, 10) << "the loop must notice the closed simulator";
    };
    sim->start();
    sim->setFlightRunning(true);
    simlink::SimClient(stop.get_token(), waits);

    EXPECT_FALSE(simlink::g_simRunning);
    EXPECT_FALSE(simlink::g_simRunningShown) << "the window's copy follows";
    EXPECT_FALSE(simlink::g_simConnected);
    // One single exit request, although the connection is lost with work still queued.
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitSimWasClosed, 0}}));
    EXPECT_NE(logText().find("Flight Simulator no longer connected, Vurn will stop ..."), std::string::npos);

    // Until the exit ends the run the traffic tick keeps asking: a closed connection is no
    // request error, and no restart is asked for on top of the exit.
    for (int i = 0; i < 3; ++i) simlink::gf_requestUserPosition();
    EXPECT_EQ(simlink::g_simRequestErrors, 0);
    EXPECT_EQ(exits.size(), 1u);
}

struct FailureCase {
    const char* name;
    // Throws the failure under test; the hook that calls it never gets to return a name.
    std::function<void()> fail;
    std::string error;
};

class ThreadFailureTest : public LinkTest, public ::testing::WithParamInterface<FailureCase> {};

// A failure that is not a user error closes the connection and ends the run.
TEST_P(ThreadFailureTest, ClosesTheConnectionAndEndsTheRun) {
    const FailureCase& c = GetParam();
    // The link asks this hook while it handles a user position, so the failure starts deep inside
    // the handling of a message and has to travel up to the thread.
    simlink::gf_linkHost().nearestStandName = [&](double, double) -> std::string {
        c.fail();
        return {};
    };
    std::stop_source stop;
    simlink::SimClientWaits waits;
    int dispatches = 0;
    waits.beforeRetry = [](std::stop_token) { FAIL() << "the simulator runs"; };
    waits.betweenDispatches = [&](std::stop_token) {
        // Requested in the first wait only, so the answer comes with a later dispatch. The failure
        // must end the thread before the fifth wait.
        if (++dispatches == 1) simlink::gf_requestUserPosition();  // its answer meets the failure
        ASSERT_LT(dispatches, 5) << "the failure must end the thread";
    };
    sim->start();
    sim->setFlightRunning(true);
    simlink::SimClient(stop.get_token(), waits);

    // A standard exception is shown with its own text, anything else with a fixed one.
    EXPECT_EQ(errors, (std::vector<std::string>{c.error}));
    EXPECT_FALSE(simlink::g_simRunning);
    EXPECT_FALSE(simlink::g_simRunningShown);
    EXPECT_FALSE(simlink::g_simConnected);
    // Unlike a user error, which leaves the connection open and asks for no exit, this failure
    // closes the one and asks for the other.
    EXPECT_EQ(sim->liveConnections(), 0);
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitSimWasClosed, 0}}));
    EXPECT_EQ(runningThreads, 0);
}

// The thrown int does not derive from std::exception, so it passes a handler for that class and
// needs the catch for everything else.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadFailureTest,
    ::testing::Values(FailureCase{"standard_exception", [] { throw std::runtime_error("stand table broken"); },
                                  "stand table broken"},
                      FailureCase{"anything_else", [] { throw 42; }, "Exception in SimClient"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, AConnectionThatStaysDeadEndsTheRunLikeAClosedSimulator) {
    std::stop_source stop;
    simlink::SimClientWaits waits;
    int dispatches = 0;
    waits.beforeRetry = [](std::stop_token) { FAIL() << "the simulator runs"; };
    waits.betweenDispatches = [&](std::stop_token) {
        // No quit message is queued this way. The client can tell the loss only from dispatches
        // that keep failing.
        if (++dispatches == 2) platform::gf_installSimulator(nullptr);  // gone without a word
        // A way out for a client that never gives up; the bound of 1100 below then fails the test.
        if (dispatches == 5000) stop.request_stop();
    };
    sim->start();
    simlink::SimClient(stop.get_token(), waits);
    // Some failed dispatches in a row are tolerated, but the client has to give up well before the
    // stop at 5000.
    EXPECT_LT(dispatches, 1100);
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitSimWasClosed, 0}}));
}

TEST_F(LinkTest, WithoutTheSimulatorsLibraryTellsOnceAndKeepsWaiting) {
    // With no paths to search, the backend finds no library, and each open fails for that reason
    // rather than for a simulator that is not running.
    platform::gf_installSimConnectBackend(std::make_shared<platform::SimConnectLibrary>(std::vector<std::filesystem::path>{}));
    // The window object is global, so the flag is cleared here and again at the end, where it
    // would otherwise reach the tests that expect it unset.
    core::g_mainWindow.simLibraryMissing = false;
    const std::string problem = platform::gf_simConnectProblem();
    ASSERT_FALSE(problem.empty());
    // The second run shows that the message is given once per run and not once per process.
    for (int run = 1; run <= 2; ++run) {
        std::stop_source stop;
        simlink::SimClientWaits waits;
        int retries = 0;
        waits.beforeRetry = [&](std::stop_token) {
            // The fifth failed open ends the run; five waits for five opens show that the client
            // waits after each.
            if (++retries == 5) stop.request_stop();
        };
        waits.betweenDispatches = [](std::stop_token) { FAIL() << "no connection to dispatch"; };
        simlink::SimClient(stop.get_token(), waits);

        EXPECT_EQ(retries, 5) << "one wait per failed open: no spinning";
        // The error lines of both runs add up, so run copies of the text are expected: one after
        // the first run, two after the second.
        EXPECT_EQ(errors, std::vector<std::string>(run, problem)) << "one error line a run";
        EXPECT_TRUE(core::g_mainWindow.simLibraryMissing);
        EXPECT_FALSE(simlink::g_simConnected);
        EXPECT_TRUE(exits.empty()) << "it waits, as for a simulator that does not run";
        EXPECT_EQ(runningThreads, 0);
    }
    ASSERT_FALSE(statusLines.empty());
    EXPECT_EQ(statusLines.front(), "Waiting for MSFS 2020 ...");
    core::g_mainWindow.simLibraryMissing = false;
}

TEST_F(LinkTest, ASimulatorThatDoesNotRunIsNoErrorOfTheBackend) {
    std::stop_source stop;
    simlink::SimClientWaits waits;
    // The simulator is installed but never started. One failed open is enough to show that this is
    // taken as waiting, without an error line or the flag for a missing library.
    waits.beforeRetry = [&](std::stop_token) { stop.request_stop(); };
    simlink::SimClient(stop.get_token(), waits);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(core::g_mainWindow.simLibraryMissing);
}

TEST_F(LinkTest, RemovalsQueuedAtTheStopStillLeaveAndTheConnectionCloses) {
    sim->start();
    sim->setFlightRunning(true);
    // An aircraft that the simulator already has and the link did not create, so its removal can
    // be seen without going through a creation.
    const DWORD aircraft = sim->addForeignAircraft("Jet", "DLH1", 50.0, 8.5, 364);
    std::stop_source stop;
    simlink::SimClientWaits waits;
    waits.beforeRetry = [](std::stop_token) { FAIL() << "the simulator runs"; };
    waits.betweenDispatches = [&](std::stop_token) {
        // As the exit does: queue the removal, then stop the thread before any frame.
        simlink::gf_queueRemoveObject(aircraft);
        // No frame is stepped after this, so the removal can only be carried out by the stop path,
        // and before the connection is closed.
        stop.request_stop();
    };
    simlink::SimClient(stop.get_token(), waits);
    // Exactly one entry: the removal is neither lost nor sent twice.
    EXPECT_EQ(sim->removedObjects(), (std::vector<DWORD>{aircraft}));
    EXPECT_EQ(sim->liveConnections(), 0);
    EXPECT_FALSE(simlink::g_simConnected);
    EXPECT_TRUE(exits.empty()) << "a stop is no closed simulator";
}

TEST_F(LinkTest, SimStateFollowsTheSimEventIncludingTheStateAtSubscription) {
    connect(/*flightRunning=*/true);
    EXPECT_TRUE(simlink::g_simRunning) << "a client joining a running flight learns it at once";
    // The change is queued as an event and takes effect in the link with the next dispatch.
    sim->setFlightRunning(false);
    dispatch();
    EXPECT_FALSE(simlink::g_simRunning);
    EXPECT_FALSE(simlink::g_simRunningShown);
}

// Frames 1 to 29 leave the rate at 0 and the 30th sets it. Both values are exact in a float, so
// plain equality works.
TEST_F(LinkTest, FrameRateIsSampledOnEveryThirtiethFrame) {
    sim->setFrameRate(40);
    connect();
    stepFrames(29);
    EXPECT_EQ(simlink::g_frameRate, 0.0f);
    stepFrames(1);
    EXPECT_EQ(simlink::g_frameRate, 40.0f);
}

TEST_F(LinkTest, TheThirdRequestErrorStopsRequestsAndAsksForARestart) {
    connect();
    // Exactly as many failures as it takes; each request below uses up one.
    sim->failNextCalls("RequestDataOnSimObject", 3);
    simlink::gf_requestUserPosition();
    simlink::gf_requestUserPosition();
    // The first two errors are counted and nothing more. The list may still be empty, so that is
    // tested before back() is called.
    EXPECT_TRUE(statusLines.empty() || statusLines.back().find("request error") == std::string::npos);
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(simlink::g_simRequestsStopped);
    // The third error crosses the limit: the status line gives the count, further requests are
    // stopped and the restart is asked for once.
    simlink::gf_requestUserPosition();
    EXPECT_EQ(statusLines.back(), "SimConnect request error 3, see Log.txt");
    EXPECT_TRUE(simlink::g_simRequestsStopped);
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitRestart, 10}}));
    EXPECT_NE(logText().find("SimConnect request user ac position fails"), std::string::npos);

    // From now on the user position is no longer asked for.
    sim->clearCalls();
    simlink::gf_requestUserPosition();
    // The request returns before it reaches the simulator, so not even a failed call is recorded.
    EXPECT_TRUE(sim->calls().empty());
}

TEST_F(LinkTest, ExceptionsAreLoggedByNumber) {
    connect();
    // Needed for the unrecognized id below, which is logged only after a first user position.
    pollUser();
    sim->injectException(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED);
    sim->injectException(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED);
    sim->injectException(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
    sim->injectException(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS);
    dispatch();
    const std::string log = logText();
    // An exception without a text of its own is logged by its number, and 7 is
    // SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED.
    EXPECT_NE(log.find("===> SIMCON EXCEP 7"), std::string::npos);
    EXPECT_NE(log.find("===> Simconnect Exception: load flight plan failed"), std::string::npos);
    EXPECT_NE(log.find("===> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"), std::string::npos);
    // This one also goes to the status line, so the user sees it without opening the log.
    EXPECT_EQ(statusLines.back(), "SimConnect: too many objects (max 1000)");
}

TEST_F(LinkTest, UnrecognizedIdIsSilentBeforeTheFirstUserPosition) {
    // No pollUser() here, unlike in the test before: that missing position is what keeps the
    // exception out of the log.
    connect();
    sim->injectException(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
    dispatch();
    EXPECT_EQ(logText().find("UNRECOGNIZED_ID"), std::string::npos);
}

}  // namespace
}  // namespace linktest

namespace linktest {
namespace {

// Without a test's hooks the link drives the program's own flags.
TEST_F(LinkTest, TheDefaultHostDrivesTheRunFlags) {
    // Takes out the hooks before connecting, so the events of this test reach the flags in core.
    simlink::gf_resetLinkHost();
    // Both flags are global and may be left set by another test, so they are cleared before
    // anything is checked.
    core::g_simSecondFlag = false;
    core::g_flightRunning = false;
    connect(/*flightRunning=*/true);
    EXPECT_TRUE(core::g_flightRunning);
    {
        // The connection is used directly here, so the call takes the queue mutex; the block gives
        // it back before the dispatch.
        std::lock_guard lock(simlink::g_simQueueMutex);
        // A request by the second is answered at once and then each simulated second, and each
        // answer raises the second flag.
        SimConnect_RequestDataOnSimObject(simlink::g_simConnect, 108, 409, 0, SIMCONNECT_PERIOD_SECOND);
    }
    dispatch();
    // Reads and clears in one step, so the check after the next second can only pass if the flag
    // was raised again.
    EXPECT_TRUE(core::g_simSecondFlag.exchange(false));
    sim->advanceMs(1000);
    dispatch();
    EXPECT_TRUE(core::g_simSecondFlag.exchange(false)) << "again a simulator second later";
    sim->setFlightRunning(false);
    dispatch();
    EXPECT_FALSE(core::g_flightRunning);
    // A stopped flight makes the simulator not ready, but the connection lives on and is still
    // shown as such.
    EXPECT_FALSE(core::g_mainWindow.simReady);
    EXPECT_TRUE(core::g_mainWindow.simConnected);
}

}  // namespace
}  // namespace linktest
