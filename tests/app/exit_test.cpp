/*
 * Checks how the program ends or restarts: which request wins, the order and waits of the exit
 * steps, and the state left behind for the next run. A request closes the guard g_exitRequested,
 * stores the reason in g_exitCode and starts one exit, which the fixture records instead of
 * running. The FinalExit tests run that exit on the test's own thread, with services that record
 * their calls and a clock that jumps to each deadline, so long waits take no real time and can be
 * compared exactly. Hooks on calls and sleeps play the user and the other threads at chosen
 * moments.
 */
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/parameter_catalogue.h"
#include "core/main_window.h"
#include "app/exit.h"
#include "app/run_context.h"
#include "app/run_ticket.h"
#include "platform/os/barrier.h"
#include "run_fixture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::RunFixture;

constexpr unsigned kStart = core::kStartRunMessage;
constexpr unsigned kEnd = core::kEndProgramMessage;

// Builds the text under which the services record a posted message, so that it can be compared
// with the entries of calls().
std::string posted(unsigned message) { return fmt::format("postAppMessage({})", message); }

// Starts FinalExit as gf_requestExit would, but on the calling thread.
void runExit(core::ExitCode code, int seconds) {
    // FinalExit receives only the delay and finds its reason in g_exitCode, so both globals must
    // be set before the call.
    core::g_exitRequested.store(true);
    core::g_exitCode.store(code);
    core::FinalExit(seconds);
}

// The codes 0 to 5 index the texts directly; 6 is the first value past the end and must throw.
TEST(ExitText, EachCodeHasItsTextAndUnknownCodesThrow) {
    const char* texts[] = {"NOT_YET_SET", "SIM WAS CLOSED", "RESTART", "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR"};
    for (core::ExitCode code = 0; code < 6; ++code) EXPECT_EQ(core::gf_exitText(code), texts[code]);
    EXPECT_THROW(core::gf_exitText(6), std::out_of_range);
}

using ExitRequest = RunFixture;

// The later requests differ in code and delay, and one even asks for no delay at all, yet neither
// changes the code or the start already made. A plain request also leaves g_stopRequested alone.
TEST_F(ExitRequest, FirstRequestWinsWithItsCodeAndDelay) {
    core::gf_requestExit(2, 45);
    core::gf_requestExit(5, 0);
    core::gf_requestExit(1, 3);
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{2, 45}}));
    EXPECT_EQ(core::g_exitCode.load(), 2u);
    EXPECT_FALSE(core::g_stopRequested.load());
}

// With the guard already closed, a close starts no second exit and leaves the code at 2. It only
// sets g_stopRequested, which the running exit can then act on.
TEST_F(ExitRequest, CloseDuringAnExitIsKeptAsAStop) {
    core::gf_requestExit(2, 45);
    core::gf_requestClose();
    EXPECT_EQ(startedExits().size(), 1u);
    EXPECT_EQ(core::g_exitCode.load(), 2u);
    EXPECT_TRUE(core::g_stopRequested.load());
}

TEST_F(ExitRequest, OnlyTheCloseButtonTurnsARunningRestartIntoAnEnd) {
    // The start-up finding an exit under way asks for code 4 too: that request is dropped.
    core::gf_requestExit(2, 45);
    // This has the same code as a close but comes through gf_requestExit, so it must not set the
    // stop flag and the restart goes on.
    core::gf_requestExit(4, 1);
    EXPECT_FALSE(core::g_stopRequested.load());
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{2, 45}}));
}

TEST_F(ExitRequest, CloseWithoutAnExitStartsCodeFourAtOnce) {
    core::gf_requestClose();
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{4, 0}}));
    EXPECT_FALSE(core::g_stopRequested.load()) << "the exit itself sets the stop";
}

// Only the code is replaced, 17 by 5; the requested delay of 3 seconds is kept.
TEST_F(ExitRequest, UnknownCodeIsCarriedOutAsSystemError) {
    core::gf_requestExit(17, 3);
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 3}}));
}

// Each thread uses its code as its delay too, so the recorded start shows which one won. The
// barrier releases both together, and 200 rounds give the race many chances to show.
TEST_F(ExitRequest, TwoThreadsRacingStartExactlyOneExit) {
    for (int round = 0; round < 200; ++round) {
        // Reopens the guard, which the round before left closed; otherwise only the first round
        // could start an exit.
        core::g_exitRequested.store(false);
        exitStarts.clear();
        platform::Barrier start(2);
        auto request = [&](core::ExitCode code) {
            start.arrive_and_wait();
            core::gf_requestExit(code, static_cast<int>(code));
        };
        std::thread a(request, 1), b(request, 5);
        a.join();
        b.join();
        const auto exits = startedExits();
        // An ASSERT, because the next check reads exits[0].
        ASSERT_EQ(exits.size(), 1u) << "round " << round;
        // The code carried out is the winner's, never overwritten by the loser.
        EXPECT_EQ(core::g_exitCode.load(), exits[0].code) << "round " << round;
    }
}

using FinalExitRun = RunFixture;

// Compares the full list of calls and of waits, so a step that is added, dropped or moved fails
// here. The waits add up to the 8 s: 1.7 s for the early steps, 0.3 s to reach a whole second,
// then six of 1 s.
TEST_F(FinalExitRun, StepsRunInOrderWithTheirWaits) {
    // Makes the services report a session, without which there would be no logout step.
    services.trueAnswers.insert("hasServiceSession");
    services.readerPollsUntilEnded = 2;
    core::g_runningThreads.store(1);  // FinalExit itself
    runExit(5, 0);
    // A system error closes the program 8 s after the exit began, counted down on the window.
    const std::vector<std::string> expected = {
        "showClosingCountdown(8)", "stopReaders",          "hasServiceSession",       "deauthenticate",
        "takeTrafficOutOfSimulator", "showClosingCountdown(7)", "showClosingCountdown(6)", "showClosingCountdown(5)",
        "showClosingCountdown(4)", "showClosingCountdown(3)", "showClosingCountdown(2)", "showClosingCountdown(1)",
        "showClosingCountdown(0)", "stopSimClient",        "clearMatchMemo",          "removeFlightPlanFolder",
        "liveryMatchSummary",      "logUnmatched",         "stopParkAirport",         "clearListTexts",
        posted(kEnd)};
    EXPECT_EQ(services.calls(), expected);
    // Until the readers have left (two polls), 500 ms, 1 s for the removals, and the rest of the
    // 8 s on the countdown's whole seconds.
    EXPECT_EQ(clock.sleeps(), (std::vector<testsupport::DrivenClock::Duration>{100ms, 100ms, 500ms, 1s, 300ms, 1s, 1s,
                                                                               1s, 1s, 1s, 1s}));
    const std::string logged = log.text();
    EXPECT_NE(logged.find("Exiting: SYSTEM ERROR"), std::string::npos);
    EXPECT_TRUE(core::g_exitRequested.load()) << "the guard stays closed while the program ends";
}

// The readers are polled every 100 ms, so 30 polls make the 3 s. After that the logout goes ahead
// although a reader is still busy.
TEST_F(FinalExitRun, TheLogoutWaitsForTheReadersAtMostThreeSeconds) {
    services.trueAnswers.insert("hasServiceSession");
    services.readerPollsUntilEnded = 1000;  // a reader that never leaves its request
    runExit(1, 0);
    const auto& sleeps = clock.sleeps();
    // Needed before the lines below, which use the first 30 entries and then sleeps[30].
    ASSERT_GE(sleeps.size(), 31u);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.begin() + 30, testsupport::DrivenClock::Duration(100ms)), 30);
    EXPECT_EQ(sleeps[30], 500ms) << "no 31st wait before the logout";
    EXPECT_EQ(services.count("deauthenticate"), 1);
}

// A close ends the run within two seconds of waiting, with or without a session, once the
// readers leave their requests as a stop makes them (within a second).
TEST_F(FinalExitRun, AClosedWindowEndsTheRunWithinTwoSeconds) {
    for (const bool session : {false, true}) {
        SCOPED_TRACE(session ? "with a session" : "without a session");
        services.clearCalls();
        testsupport::resetRunFlags();
        if (session) services.trueAnswers.insert("hasServiceSession");
        services.readerPollsUntilEnded = 3;
        core::g_runningThreads.store(1);  // FinalExit itself
        core::g_stopRequested.store(true);
        // The clock runs on from one pass to the next, so the two seconds are measured from here
        // and not from the clock's start.
        const auto closedAt = clock.elapsed();
        runExit(core::kExitUserClosedSim, 0);
        EXPECT_LE(clock.elapsed() - closedAt, 2s);
        EXPECT_EQ(services.count("deauthenticate"), session ? 1 : 0);
        EXPECT_EQ(services.calls().back(), posted(kEnd));
    }
}

// A failure's closing countdown is no reason to keep a window the user closed: the close ends
// the wait at once (the exit keeps the failure's reason), and the log says who ended the program.
TEST_F(FinalExitRun, CloseDuringAFailuresCountdownEndsTheProgramWithinTwoSeconds) {
    core::g_runningThreads.store(1);  // FinalExit itself
    testsupport::DrivenClock::Duration closedAt{};
    // The hook runs inside FinalExit's own call, so the close arrives in the middle of the
    // countdown, at the same point on every run.
    services.onCall = [&](const std::string& call) {
        if (call == "showClosingCountdown(6)") {
            closedAt = clock.elapsed();
            core::gf_requestClose();  // the window's close button
        }
    };
    runExit(core::kExitSystemError, 0);
    EXPECT_EQ(services.calls().back(), posted(kEnd));
    EXPECT_LE(clock.elapsed() - closedAt, 2s) << "the program waited for the countdown's end";
    // From 6 down to 2 would take 4 s, so this line can appear only if the countdown ran on after
    // the close.
    EXPECT_TRUE(services.callsStartingWith({"showClosingCountdown(2)"}).empty());
    EXPECT_TRUE(startedExits().empty()) << "no second exit thread";
    const std::string logged = log.text();
    EXPECT_NE(logged.find("Exiting: SYSTEM ERROR"), std::string::npos) << logged;
    EXPECT_NE(logged.find("User closed Vurn during the exit under way"), std::string::npos) << logged;
}

// The readers are stopped in either case, but with no session the first wait is already the 500 ms
// one: no time is spent on polling them.
TEST_F(FinalExitRun, WithoutSessionTheReadersStopButNoLogoutIsMade) {
    runExit(1, 0);
    EXPECT_EQ(services.count("stopReaders"), 1);
    EXPECT_EQ(services.count("deauthenticate"), 0);
    EXPECT_EQ(clock.sleeps().front(), 500ms);
}

// FinalExit counts itself in g_runningThreads, so it waits until the count is down to 1. The hook
// takes one thread away at the 4th wait and the other at the 7th, which must then be the last.
TEST_F(FinalExitRun, WaitsForTheOtherThreadsAtMost61Times) {
    core::g_runningThreads.store(3);  // FinalExit and two threads that end late
    int waitsAfterStop = 0;
    bool settled = false;  // the last step before the wait
    // Stays true once set, so the waits before this step, such as those of the earlier exit steps,
    // are not counted.
    services.onCall = [&](const std::string& call) { settled |= call == "logUnmatched"; };
    clock.onSleep = [&](auto) {
        if (!settled) return;
        if (++waitsAfterStop == 4) core::g_runningThreads.fetch_sub(1);
        if (waitsAfterStop == 7) core::g_runningThreads.fetch_sub(1);
    };
    runExit(1, 0);
    EXPECT_EQ(waitsAfterStop, 7);

    // A thread that never ends holds the exit up for 61 waits of 100 ms, no longer.
    core::g_runningThreads.store(2);
    // Both must be reset before the second run, or its early waits would be counted on top of the
    // 7 from the first.
    waitsAfterStop = 0;
    settled = false;
    // Adds 1 for each wait once settled is true and 0 before. No thread is taken away this time,
    // so only the limit of 61 waits, 6.1 s, ends the loop.
    clock.onSleep = [&](auto) { waitsAfterStop += settled; };
    runExit(1, 0);
    EXPECT_EQ(waitsAfterStop, 61);
    EXPECT_EQ(services.calls().back(), posted(kEnd));
}

// The save of the learned data changes the stands the tick reads: it comes once the main
// loop has ended, for an end and for a restart alike.
TEST_F(FinalExitRun, TheLearnedDataIsSavedAfterTheTicksHaveStopped) {
    for (const core::ExitCode code : {core::kExitSimWasClosed, core::kExitRestart}) {
        SCOPED_TRACE(code);
        testsupport::resetRunFlags();
        services.clearCalls();
        core::g_runningThreads.store(2);  // FinalExit and the main loop
        bool settled = false;
        // Starts at -1, a count that cannot occur, so a save that never happens is not mistaken
        // for a correct one.
        int threadsAtSave = -1;
        services.onCall = [&](const std::string& call) {
            // Either call may mark the point from which waits are counted, so the same hook serves
            // the end and the restart.
            settled |= call == "logUnmatched" || call == "removeFlightPlanFolder";
            if (call == "stopParkAirport") threadsAtSave = core::g_runningThreads.load();
        };
        int waits = 0;
        clock.onSleep = [&](auto) {
            // The main loop ends only at the third wait. A save made before that would see 2
            // threads, while a correct one sees only FinalExit itself.
            if (settled && ++waits == 3) core::g_runningThreads.fetch_sub(1);  // the loop ends
        };
        runExit(code, 0);
        EXPECT_EQ(threadsAtSave, 1);
        EXPECT_EQ(services.count("stopParkAirport"), 1);
    }
}

// One row of the table below: the code and keepSimTime go in, and the rest is what must hold after
// the exit.
struct ExitCase {
    core::ExitCode code;
    bool keepSimTime;
    unsigned message;
    bool scansOn;        // SCAN_LIVERIES and SCAN_AIRPORTS afterwards
    bool simTimeOn;      // SIM_TIME afterwards
    bool blockKept;      // BLOCK_CALLSIGN kept
    bool stopAfter;      // g_stopRequested afterwards
};

// The rows show four rules. Only code 2 turns the two scan options off. SIM_TIME stays on after a
// restart, or after an end if KEEP_SIM_TIME_PAR is set. BLOCK_CALLSIGN survives only a restart.
// The stop flag is left set only by code 4.
TEST_F(FinalExitRun, EachCodeRestartsOrEndsAndSettlesItsSettings) {
    const ExitCase cases[] = {
        {1, false, kEnd, true, false, false, false},
        {2, false, kStart, false, true, true, false},
        {3, false, kStart, true, true, true, false},
        {4, false, kEnd, true, false, false, true},
        {4, true, kEnd, true, true, false, true},
        {5, true, kEnd, true, true, false, false},
    };
    for (const ExitCase& c : cases) {
        testsupport::resetRunFlags();
        services.clearCalls();
        // Every setting starts with a value that at least one row must change, so a step that is
        // left out shows up.
        core::SCAN_LIVERIES.setValue(true);
        core::SCAN_AIRPORTS.setValue(true);
        core::SIM_TIME.setValue(true);
        core::KEEP_SIM_TIME_PAR.setValue(c.keepSimTime);
        core::BLOCK_CALLSIGN.setValue("DLH4");
        core::TIME_SHIFT_HOURS.setValue(5);
        // Neither of these two is at its reset value, so the checks can tell a restart, which
        // resets them, from an end, which leaves them alone.
        core::g_readerStopped.store(true);
        core::g_feedDataTime.store(1.7e9);
        // Taken before the exit, as a thread of the ending run would hold it. Afterwards over() is
        // true for every row, but replaced() only after a restart, when a new run has taken the
        // place of the old one.
        const core::RunTicket ending;
        runExit(c.code, 0);
        const std::string name = fmt::format("code {} keep {}", c.code, c.keepSimTime);
        EXPECT_EQ(services.calls().back(), posted(c.message)) << name;
        EXPECT_EQ(core::SCAN_LIVERIES.value(), c.scansOn) << name;
        EXPECT_EQ(core::SCAN_AIRPORTS.value(), c.scansOn) << name;
        EXPECT_EQ(core::SIM_TIME.value(), c.simTimeOn) << name;
        EXPECT_EQ(core::BLOCK_CALLSIGN.value(), c.blockKept ? "DLH4" : "") << name;
        EXPECT_EQ(core::TIME_SHIFT_HOURS.value(), 0) << name << ": SIM_TIME was on, the shift is reset";
        EXPECT_EQ(core::g_stopRequested.load(), c.stopAfter) << name;
        const bool restart = c.message == kStart;
        // A restart reopens the guard, resets the run state and keeps no exit code.
        EXPECT_EQ(core::g_exitRequested.load(), !restart) << name;
        EXPECT_EQ(core::g_readerStopped.load(), !restart) << name;
        EXPECT_EQ(core::g_feedDataTime.load() == 0.0, restart) << name << ": the next run waits for new traffic";
        EXPECT_EQ(services.count("resetTrafficState"), restart ? 1 : 0) << name;
        EXPECT_EQ(ending.replaced(), restart) << name << ": threads of the ended run give up";
        EXPECT_TRUE(ending.over()) << name;
        EXPECT_EQ(services.count("resetSimLink"), restart ? 1 : 0) << name;
        // Checked for restarts only, since a program that ends keeps its code.
        if (restart) {
            EXPECT_EQ(core::g_exitCode.load(), core::kExitNotYetSet) << name;
        }
    }
}

// The status line is written once a second from 3 down to 1, with the singular for the last, and
// there is no line for 0. Filtering by the start of the text leaves out the other calls.
TEST_F(FinalExitRun, RestartCountsDownEverySecond) {
    runExit(2, 3);
    const auto lines = services.callsStartingWith({"setStatusLine(Restarting"});
    EXPECT_EQ(lines, (std::vector<std::string>{"setStatusLine(Restarting after 3 seconds, false)",
                                               "setStatusLine(Restarting after 2 seconds, false)",
                                               "setStatusLine(Restarting after 1 second, false)"}));
    EXPECT_EQ(services.calls().back(), posted(kStart));
    EXPECT_NE(log.text().find("Restarting after 3 seconds\n"), std::string::npos);
}

// The hook closes the window at the first sleep after the first countdown line, so only one of the
// 45 lines appears. The exit already running then posts the end message instead of the start
// message, and the guard stays closed.
TEST_F(FinalExitRun, CloseDuringTheRestartCountdownEndsTheProgram) {
    bool counting = false;
    services.onCall = [&](const std::string& call) {
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        counting |= call.rfind("setStatusLine(Restarting", 0) == 0;
    };
    clock.onSleep = [&](auto) {
        if (counting) core::gf_requestClose();  // the window's close button
    };
    runExit(2, 45);
    EXPECT_EQ(services.callsStartingWith({"setStatusLine(Restarting"}).size(), 1u);
    EXPECT_EQ(services.calls().back(), posted(kEnd));
    EXPECT_EQ(services.count(posted(kStart)), 0);
    EXPECT_TRUE(startedExits().empty()) << "no second exit thread";
    EXPECT_TRUE(core::g_stopRequested.load());
    EXPECT_TRUE(core::g_exitRequested.load());
}

// Here the close comes while the traffic is being removed, before any countdown line. The choice
// between restart and end must therefore be made after that step and not when the exit begins.
TEST_F(FinalExitRun, CloseBeforeTheCountdownEndsTheProgramToo) {
    services.onCall = [&](const std::string& call) {
        if (call == "takeTrafficOutOfSimulator") core::gf_requestClose();
    };
    // Code 2 would turn this option off, so finding it still on shows that the settings of a
    // restart were not applied.
    core::SCAN_LIVERIES.setValue(true);
    runExit(2, 45);
    EXPECT_EQ(services.calls().back(), posted(kEnd));
    EXPECT_TRUE(services.callsStartingWith({"setStatusLine(Restarting"}).empty());
    EXPECT_TRUE(core::SCAN_LIVERIES.value()) << "a run that ends keeps the scan options";
}

// FinalExit must catch what a step throws, show it with its own name in front and still post the
// end message. Code 2 asked for a restart, but a failed exit ends the program instead.
TEST_F(FinalExitRun, AnExceptionStillEndsTheProgramSoTheWindowCanClose) {
    services.onCall = [](const std::string& call) {
        if (call == "stopSimClient") throw std::runtime_error("link gone");
    };
    runExit(2, 10);
    // Held in a local so that begin() and end() below belong to the same container.
    const auto calls = services.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showError(FinalExit: link gone)"), calls.end());
    EXPECT_EQ(calls.back(), posted(kEnd));
}

// The result is the value in the range that lies closest to 0: 0 itself if the range holds it,
// else the nearer limit, such as 1 for 1 to 59 or -1 for -10 to -1.
TEST(TimeShiftReset, ZeroIsBroughtIntoTheRange) {
    EXPECT_EQ(core::gf_zeroWithinRange(0, 59), 0);
    EXPECT_EQ(core::gf_zeroWithinRange(1, 59), 1);
    EXPECT_EQ(core::gf_zeroWithinRange(-10, -1), -1);
    EXPECT_EQ(core::gf_zeroWithinRange(-10, 10), 0);
}

}  // namespace

namespace {

// Uses the live services and the global window instead of the fixture's recording ones, because
// the reset of the real fields is what is tested.
TEST(RestartDisplayState, BackToTheStartValuesButTheAddonAndReservedStandFlagsStay) {
    core::MainWindow& window = core::g_mainWindow;
    // The two flags that must survive get opposite values, so a reset that forced both to true or
    // both to false would be noticed.
    window.simaddonOk.store(false);
    window.reservedStandOk.store(true);
    window.serviceOn.store(true);
    window.trafficLamp = 1;
    // The two tick values are different and not zero, so each has to be reset in its own right to
    // pass.
    window.statusTicks.store(140);
    window.statusSetAt.store(120);
    core::gf_liveRunServices().resetDisplayState();
    EXPECT_FALSE(window.simaddonOk.load());
    EXPECT_TRUE(window.reservedStandOk.load());
    EXPECT_FALSE(window.serviceOn.load());
    EXPECT_EQ(window.trafficLamp, 3);
    EXPECT_EQ(window.statusTicks.load(), 0u);
    EXPECT_EQ(window.statusSetAt.load(), 0u);
    // The window is global, so its display values are reset once more before other tests use it.
    window.resetDisplayValues();
}

}  // namespace
