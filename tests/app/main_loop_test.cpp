/*
 * Drives the run's one-second and ten-millisecond work by hand and checks which outside calls it
 * makes. The first tests feed seconds to pure functions. The Tick tests set flags and parameters,
 * run single passes of lf_tickOnce and read the calls that RunFixture's recording services kept.
 * The MainLoop tests run the whole loop on a driven clock, where hooks on calls or sleeps move
 * time, raise flags or throw. The run's flags and counters are globals shared with the code under
 * test, so a test sets them before the pass that should see them.
 */
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "app/main_loop.h"
#include "app/timed_jobs.h"
#include "run_fixture.h"

namespace {

using namespace std::chrono_literals;
using core::TimedJobs;
using testsupport::RunFixture;

// The arguments follow the field order of TimedJobs: six nested cadences in seconds, then 16 and
// 61, then the value of the second counter after the job. A swapped pair would still compile, as
// eight of them are plain bools.
TimedJobs jobs(bool j5, bool j15, bool j30, bool j60, bool j1200, bool j86400, bool j16, bool j61, int after) {
    return {j5, j15, j30, j60, j1200, j86400, j16, j61, after};
}

// The nested cadences build on one another, so 45 sets the 5 and 15 flags but not 30. The 16 and
// 61 flags are worked out apart from them, which is why 16 sets its own flag and nothing else.
TEST(TimedJobs, CadencesNestAndSixteenAndSixtyOneAreTestedEverySecond) {
    struct Case {
        std::int32_t second;
        TimedJobs expected;
    };
    // The mixed rows are common multiples: 240 is 15 x 16 and also a multiple of 60, 1200 is 75 x
    // 16, and 976 is 16 x 61, which sets those two flags without any nested one. In the last row
    // the counter comes back as 0 while every flag is set.
    const Case cases[] = {
        {1, jobs(false, false, false, false, false, false, false, false, 1)},
        {5, jobs(true, false, false, false, false, false, false, false, 5)},
        {15, jobs(true, true, false, false, false, false, false, false, 15)},
        {16, jobs(false, false, false, false, false, false, true, false, 16)},
        {30, jobs(true, true, true, false, false, false, false, false, 30)},
        {45, jobs(true, true, false, false, false, false, false, false, 45)},
        {60, jobs(true, true, true, true, false, false, false, false, 60)},
        {61, jobs(false, false, false, false, false, false, false, true, 61)},
        {240, jobs(true, true, true, true, false, false, true, false, 240)},
        {1200, jobs(true, true, true, true, true, false, true, false, 1200)},
        {976, jobs(false, false, false, false, false, false, true, true, 976)},
        // The day's reset comes first: 0 is a multiple of 16 and of 61.
        {86400, jobs(true, true, true, true, true, true, true, true, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(core::gf_timedJobsDue(c.second), c.expected) << "second " << c.second;
}

// The count restarts with every 1200 seconds: 1260 is 60 seconds into the second span, which
// leaves 1140 seconds or 19 minutes, and 2340 leaves 60 seconds or 1 minute. At an exact multiple
// the answer is 20, not 0.
TEST(TimedJobs, MinutesToNextLoadCountDownFromTwenty) {
    EXPECT_EQ(core::gf_minutesToNextLoad(1200), 20);
    EXPECT_EQ(core::gf_minutesToNextLoad(1260), 19);
    EXPECT_EQ(core::gf_minutesToNextLoad(2340), 1);
}

// Flight is set running for all tests of this fixture, because a pass takes a different path while
// it is stopped. The test of stop and resume clears the flag itself.
class Tick : public RunFixture {
protected:
    Tick() { core::g_flightRunning.store(true); }

    // One pass in which the simulator second `second` arrives.
    std::vector<std::string> tickSecond(std::int32_t second) {
        // The pass adds one to the counter when it finds the second flag set, so the counter
        // starts one short. For 86400 it starts at 86399 and ends at 0.
        core::g_secondCounter.store(second - 1);
        core::g_simSecondFlag.store(true);
        // Clearing here limits the returned list to this one pass, so a test can call tickSecond
        // several times without seeing earlier calls again.
        services.clearCalls();
        core::lf_tickOnce();
        return services.calls();
    }
    static bool has(const std::vector<std::string>& calls, std::string_view call) {
        // Compares the whole recorded text, arguments included: "parkingTick" alone would not find
        // "parkingTick(false)".
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// The second flag stays clear, so the passes do no timed work and leave the counter at 0, however
// many of them run.
TEST_F(Tick, BetweenSimulatorSecondsOnlyTheTrafficTickRuns) {
    for (int pass = 0; pass < 3; ++pass) core::lf_tickOnce();
    EXPECT_EQ(services.calls(), std::vector<std::string>(3, "trafficSimTick"));
    EXPECT_EQ(core::g_secondCounter.load(), 0);
}

TEST_F(Tick, TimedWorkFollowsTheSecondCounter) {
    struct Case {
        std::int32_t second;
        bool readerLamps, minutesShown, unmatchedLogged, summary, parkingTick, twins;
    };
    // Each row is a second at which a different set of jobs falls due. Second 4 is the row with
    // none, and 86400 the row with all, including the summary, which 1200 does not bring.
    const Case cases[] = {
        {4, false, false, false, false, false, false},  {5, true, false, false, false, false, false},
        {16, false, false, false, false, true, false},  {60, true, true, false, false, false, false},
        {61, false, false, false, false, false, true},  {1200, true, true, true, false, true, false},
        {86400, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        const auto calls = tickSecond(c.second);
        const std::string name = fmt::format("second {}", c.second);
        EXPECT_EQ(calls.front(), "trafficSimTick") << name;
        EXPECT_EQ(has(calls, "updateReaderLamps"), c.readerLamps) << name;
        // The number depends on the second: 60 shows 19, while 1200 and 86400 show 20. Accepting
        // several values lets one column say whether the display was updated at all.
        EXPECT_EQ(has(calls, "setMinutesToNextLoad(20)") || has(calls, "setMinutesToNextLoad(19)") ||
                      has(calls, "setMinutesToNextLoad(1)"),
                  c.minutesShown)
            << name;
        EXPECT_EQ(has(calls, "logUnmatched"), c.unmatchedLogged) << name;
        EXPECT_EQ(has(calls, "liveryMatchSummary"), c.summary) << name;
        EXPECT_EQ(has(calls, "parkingTick(false)"), c.parkingTick) << name;
        EXPECT_EQ(has(calls, "removeParkedTwinsOfLiveAircraft"), c.twins) << name;
    }
    // After a simulator day the count starts again.
    EXPECT_EQ(core::g_secondCounter.load(), 0);
    // The last row was 86400, so the counter stands at 0 here and the next simulator second must
    // make it 1.
    core::g_simSecondFlag.store(true);
    core::lf_tickOnce();
    EXPECT_EQ(core::g_secondCounter.load(), 1);
}

// The traffic records are measured from the user's position of the last 5-second job, and the
// query box around it is drawn afresh.
TEST_F(Tick, EveryFiveSecondsTheTrafficQueryFollowsTheUser) {
    const auto calls = tickSecond(5);
    const auto centred = std::find(calls.begin(), calls.end(), "centreRangeOnUser");
    ASSERT_NE(centred, calls.end());
    // The search starts at the centring call, so a query box drawn before it would not count.
    // Drawn too early, the box would still lie around the user's former position.
    EXPECT_NE(std::find(centred, calls.end(), "updateQueryBox"), calls.end()) << "the box after the centre";
    EXPECT_FALSE(has(tickSecond(6), "centreRangeOnUser"));
}

TEST_F(Tick, TheUserCollisionRuleFollowsWhereTheUserIs) {
    struct Case {
        bool userOnGround, groundRule, airRule;
        bool groundCalled, airCalled;
    };
    // Each rule matters on its own side: on the ground the air rule is on in both rows and calls
    // nothing, and in the air the ground rule is on and calls nothing.
    const Case cases[] = {
        {true, true, true, true, false},   {true, false, true, false, false},
        {false, true, true, false, true},  {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = fmt::format("on ground {}, ground rule {}, air rule {}", c.userOnGround,
                                             c.groundRule, c.airRule);
        services.user.onGround = c.userOnGround;
        core::COLLISION_USER_GND.setValue(c.groundRule);
        core::COLLISION_USER_AIR.setValue(c.airRule);
        // Second 7 is a multiple of none of the job cadences, so these calls must come from the
        // work done at every simulator second.
        const auto calls = tickSecond(7);
        EXPECT_EQ(has(calls, "avoidUserCollision"), c.groundCalled) << name;
        EXPECT_EQ(has(calls, "avoidAirborneUserCollision"), c.airCalled) << name;
    }
}

// Second 25 is due for the 5-second job but not for the 30-second one, so the stop goes unreported
// there. At 30 the same flag brings both the error and exactly one exit.
TEST_F(Tick, AStoppedReaderEndsTheRunAtTheThirtySecondJob) {
    core::g_readerStopped.store(true);
    EXPECT_FALSE(has(tickSecond(25), "showError(1001: RT error)"));
    EXPECT_TRUE(startedExits().empty());
    EXPECT_TRUE(has(tickSecond(30), "showError(1001: RT error)"));
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 0}}));
}

TEST_F(Tick, FlightStopAndResumeAreLoggedOnce) {
    core::g_flightRunning.store(false);
    // The second flag is not set during these passes, so what is counted below for the stopped
    // flight comes from the number of passes alone.
    for (int pass = 0; pass < 250; ++pass) core::lf_tickOnce();
    core::g_flightRunning.store(true);
    core::g_simSecondFlag.store(true);
    core::lf_tickOnce();
    // A second tick after the resume shows that the resume work is tied to the change of state:
    // repeated work would make the counts below 2.
    core::g_simSecondFlag.store(true);
    core::lf_tickOnce();
    const std::string text = log.text();
    auto occurrences = [&](std::string_view what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("Flight not running"), 1);
    EXPECT_EQ(occurrences("Flight resumed"), 1);
    EXPECT_EQ(services.count("discardPositionUpdates"), 1);
    EXPECT_EQ(services.count("setTrafficBuffering(false)"), 1);
    EXPECT_EQ(services.count("setTrafficBuffering(true)"), 1);
    // Without simulator seconds the counters and the query box are served every 100 passes.
    EXPECT_EQ(services.count("updateQueryBox"), 2);
    // One for each stopped pass. The two passes after the resume add none, so the call belongs to
    // the stopped path.
    EXPECT_EQ(services.count("processSimEvents"), 250);
}

// The parameter is set to false first, so the true found afterwards must come from the tick. The
// request flag is cleared by the same tick, which keeps the next one from removing the parked
// aircraft again.
TEST_F(Tick, FlushStaticSwitchesInitialLoadOnWithoutSaving) {
    core::INITIAL_LOAD_ONLY.setValue(false);
    core::g_removeAllParkedRequested.store(true);
    EXPECT_TRUE(has(tickSecond(3), "removeAllStaticParked"));
    EXPECT_TRUE(core::INITIAL_LOAD_ONLY.value());
    EXPECT_FALSE(core::g_removeAllParkedRequested.load());
}

TEST_F(Tick, ParkingAdjustmentRunsInTwoStepsFifteenSecondsApart) {
    // Unlisted questions answer false, so the stands of the park airport have to be switched on
    // here for the adjustment to have something to work on.
    services.trueAnswers.insert("parkAirportHasStands");
    core::g_parkingAdjustRequested.store(true);
    core::g_parkingAdjustArg.store(3);
    auto first = tickSecond(15);
    EXPECT_TRUE(has(first, "disableParkingControls") && has(first, "requestParkingCalculation"));
    EXPECT_TRUE(core::g_parkingAdjustRunning.load());
    // Second 16 would normally be due for a parking tick, as the cadence test shows, so its
    // absence is the effect of the running flag.
    EXPECT_FALSE(has(tickSecond(16), "parkingTick(false)")) << "no parking tick while an adjustment runs";
    // The second step passes on the argument stored with the request, then clears request, running
    // flag and argument together. A request left set would start the two steps again at a later
    // 15-second job.
    auto second = tickSecond(30);
    EXPECT_TRUE(has(second, "adjustParking(3)"));
    EXPECT_FALSE(core::g_parkingAdjustRequested.load());
    EXPECT_FALSE(core::g_parkingAdjustRunning.load());
    EXPECT_EQ(core::g_parkingAdjustArg.load(), 0);
}

// The wall clock is held at 1,000,000 s. The simulator starts 600 s behind, which is 10 minutes.
// After 20 s more it is 580 s behind with no new shift. After 4000 s more it stands at 1,003,420,
// ahead of the wall clock, and the shift is held at 0.
TEST_F(Tick, SimulatorClockJumpShiftsTheTrafficTime) {
    const core::FixedWallClock wall(1'000'000);
    core::SIM_TIME.setValue(true);
    services.simTime_s = 1'000'000 - 600;  // ten minutes behind
    EXPECT_TRUE(has(tickSecond(1), "applyTimeShift(10, false)"));
    services.simTime_s += 20;  // a normal pace is no jump
    EXPECT_FALSE(has(tickSecond(2), "applyTimeShift(10, false)"));
    services.simTime_s += 4000;  // ahead of now: never a negative shift
    EXPECT_TRUE(has(tickSecond(3), "applyTimeShift(0, false)"));
}

using MainLoop = RunFixture;

TEST_F(MainLoop, PacesOnFixedDeadlinesAndResynchronisesOnASimulatorSecond) {
    // Flight not running: the tick leaves the second flag to the loop's pacing.
    int pass = 0;
    // The hook runs inside a pass, so advancing the clock here is time the pass itself takes. A
    // stopped flight calls processSimEvents once per pass, which makes it usable as the pass
    // counter.
    services.onCall = [&](const std::string& call) {
        if (call != "processSimEvents") return;
        ++pass;
        // Pass 1 then ends at 25 ms against a deadline of 10. The deadline of 20 has gone by as
        // well, so the first sleep is the 5 ms up to the deadline of 30.
        if (pass == 1) clock.advance(25ms);  // an overrun of 15 ms
        if (pass == 5) {
            // The clock goes from 40 to 54 ms, past the deadline of 50. With the second arriving,
            // the next deadline becomes 64 instead of staying on the old grid at 60.
            clock.advance(14ms);  // past the deadline, and a simulator second arrives
            core::g_simSecondFlag.store(true);
        }
        if (pass == 7) core::g_stopRequested.store(true);
    };
    core::mainLoop(std::stop_token{});
    // Fixed rate: the overrun is made up without sleeping, then 5 ms, 10 ms; after the
    // second the deadline is now + 10 ms (10 ms, where the fixed rate would give 6 ms).
    EXPECT_EQ(clock.sleeps(), (std::vector<testsupport::DrivenClock::Duration>{5ms, 10ms, 10ms, 10ms}));
    // The stop request raised in pass 7 lets no eighth pass begin, and the loop takes itself off
    // the thread count when it returns.
    EXPECT_EQ(pass, 7);
    EXPECT_EQ(core::g_runningThreads.load(), 0);
}

// No simulator second arrives here, so the loop has to look at the exit flag between passes. An
// elapsed time of exactly 50 ms shows that it did not sleep again after the request.
TEST_F(MainLoop, EndsOnAnExitRequestWithoutSimulatorSeconds) {
    clock.onSleep = [&](auto elapsed) {
        if (elapsed >= 50ms) core::g_exitRequested.store(true);
    };
    core::mainLoop(std::stop_token{});
    EXPECT_EQ(clock.elapsed(), 50ms);
    EXPECT_TRUE(services.calls().size() > 5);
}

TEST_F(MainLoop, ALoopThatOutlivedItsRunEndsEvenWithTheFlagsClearAgain) {
    // A tick held up past the exit: the restart has reopened the flags for the next run.
    const core::RunTicket run;
    // Ending the current run makes the ticket taken above out of date but leaves no ending flag
    // set. The last check confirms this, so the ticket alone must have stopped the loop after its
    // single pass.
    services.onCall = [](const std::string& call) {
        if (call == "processSimEvents") core::gf_endCurrentRun();
    };
    core::mainLoop(std::stop_token{}, run);
    EXPECT_EQ(services.count("processSimEvents"), 1);
    EXPECT_FALSE(core::gf_runEnding());
}

// The same exception in a current run would show an error and start an exit. With an out-of-date
// ticket either of these would strike the run that followed, so the text goes to the log and only
// the thread count is settled.
TEST_F(MainLoop, AnExceptionOfALoopThatOutlivedItsRunIsOnlyLogged) {
    const core::RunTicket run;
    services.onCall = [](const std::string& call) {
        if (call == "processSimEvents") {
            core::gf_endCurrentRun();
            throw std::runtime_error("stale tick");
        }
    };
    core::mainLoop(std::stop_token{}, run);
    EXPECT_TRUE(startedExits().empty()) << "the next run goes on";
    EXPECT_TRUE(services.callsStartingWith({"showError"}).empty());
    EXPECT_NE(log.text().find("mainLoop of an ended run: stale tick"), std::string::npos);
    EXPECT_EQ(core::g_runningThreads.load(), 0);
}

// The error text joins the exception's number and message with a colon. The thread count must
// reach 0 on this path too, although the pass was left by a throw.
TEST_F(MainLoop, AnExceptionEndsTheRunInOrder) {
    core::g_flightRunning.store(true);
    services.onCall = [](const std::string& call) {
        if (call == "trafficSimTick") throw nwk::UserErrorException(81, "there are too many liveries that could not be created by MSFS!");
    };
    core::mainLoop(std::stop_token{});
    const auto calls = services.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "showError(81: there are too many liveries that could not be created by MSFS!)"),
              calls.end());
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{5, 0}})) << "the traffic must leave the simulator";
    EXPECT_EQ(core::g_runningThreads.load(), 0);
}

}  // namespace
