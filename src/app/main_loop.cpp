/*
 * Does the recurring work of a run on one thread, in passes about 10 ms apart, until the run is
 * over or a stop is requested. While a flight runs, each pass moves the traffic, but counters,
 * user requests and timed jobs wait for g_simSecondFlag and so keep the simulator's pace. Without
 * a flight, a pass handles simulator events and, once in 100 passes, a few refreshes. Other
 * threads ask for work by setting atomic flags, which are polled here, so a request waits for the
 * next pass or timed job that looks at it. gf_resetMainLoopState clears the counters between runs.
 */
#include "app/main_loop.h"

#include <chrono>
#include <cmath>

#include "core/exit_request.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/request_flags.h"
#include "app/orchestrator.h"
#include "app/query_range_rule.h"
#include "core/time_text.h"
#include "app/run_context.h"
#include "app/thread_report.h"
#include "app/timed_jobs.h"
#include "core/run_flags.h"
#include "core/sim_second.h"
#include "platform/os/system.h"

namespace core {

using namespace std::chrono_literals;

// Counts simulator seconds with a flight running, not wall-clock seconds, so the timed jobs pause
// with the flight.
std::atomic<std::int32_t> g_secondCounter{0};
std::atomic<bool> g_flightStoppedNoted{false};
std::atomic<std::int32_t> g_idleRounds{100};

namespace {

// The simulator's epoch time at the previous simulator second (SIM_TIME following).
// Reset by FinalExit, on its own thread.
std::atomic<double> g_previousSimTime_s{0.0};

void lf_tickFlightNotRunning(RunServices& s) {
    // This block runs once per stop; the flag also tells lf_tickFlightRunning that there is a
    // resume to handle.
    if (!g_flightStoppedNoted.load()) {
        s.setTrafficBuffering(false);
        g_flightStoppedNoted.store(true);
        g_idleRounds.store(100);
        s.discardPositionUpdates();
        g_logger.logf("{} Flight not running", gf_nowText());
    }
    s.processSimEvents();
    // fetch_sub returns the old value, hence the - 1. From 100 the count reaches 0 on the 100th
    // pass, about a second later, when both blocks below run and the count starts again.
    const std::int32_t rounds = g_idleRounds.fetch_sub(1) - 1;
    if (rounds % 100 == 0) {
        lf_handleRereadRequest();
        s.updateQueryBox();
    }
    if (rounds <= 0) {
        g_idleRounds.store(100);
        s.updateLiveCounters();
        gf_refreshCurrentWeekSlot();
    }
}

// A jump of the simulator clock by 30 s or more shifts the traffic time to it.
void lf_followSimulatorClock(RunServices& s) {
    const double simTime_s = s.simulatorEpochTime();
    // Normal running differs by about 1 s and is ignored. After a reset the reference is 0, so the
    // first second counts as a jump and sets the shift.
    if (SIM_TIME.value() && std::fabs(simTime_s - g_previousSimTime_s.load()) >= 30.0) {
        const double now_s = static_cast<double>(gf_wallClockSeconds());
        // A simulator 7230 s behind the wall clock gives 120.5, cut to 120 minutes; one ahead
        // gives a negative value and so a shift of 0.
        const double minutes = std::trunc((now_s - simTime_s) / 60.0);
        s.applyTimeShift(minutes > 0.0 ? static_cast<int>(minutes) : 0, false);
    }
    // Stored even with SIM_TIME off, so that switching it on later does not take the time passed
    // meanwhile for a jump.
    g_previousSimTime_s.store(simTime_s);
}

void lf_serveRequests(RunServices& s) {
    s.serveCoupledSearch();
    if (g_callsignQueryRequested.load()) {
        s.reportCallsignQuery();
        g_callsignQueryRequested.store(false);
    }
    if (g_removeAllParkedRequested.load()) {
        s.removeAllStaticParked();
        g_removeAllParkedRequested.store(false);
        // Otherwise the 1200-second job would request a parking adjustment again; with this on it
        // does so only under RT_PARKTRAFFIC_ONLY.
        if (!INITIAL_LOAD_ONLY.value()) gf_showBoolParameter(INITIAL_LOAD_ONLY, true);  // not saved
    }
    const UserAircraftState user = s.userAircraft();
    if (user.onGround && COLLISION_USER_GND.value()) s.avoidUserCollision();
    if (!user.onGround && COLLISION_USER_AIR.value()) s.avoidAirborneUserCollision();
    if (COLLISION_LIVE_PARKED_GND.value()) s.avoidLiveParkedCollisions();
    if (g_blockCallsignRequested.load()) {
        const std::string callsign = BLOCK_CALLSIGN.value();
        if (!callsign.empty()) s.blockCallsign(callsign);
        g_blockCallsignRequested.store(false);
    }
}

// A parking adjustment runs in two steps 15 seconds apart.
void lf_stepParkingAdjustment(RunServices& s) {
    if (!g_parkingAdjustRequested.load()) return;
    // The first step only asks for the calculation; the request flag stays set, so the next
    // 15-second job comes back for the second step.
    if (!g_parkingAdjustRunning.load()) {
        g_parkingAdjustRunning.store(true);
        s.disableParkingControls();
        s.requestParkingCalculation();
        return;
    }
    g_parkingAdjustRunning.store(false);
    s.clearStatusLine();
    if (s.parkAirportHasStands()) {
        s.adjustParking(g_parkingAdjustArg.load());
        g_parkingAdjustArg.store(0);
    }
    g_parkingAdjustRequested.store(false);
}

// The tests are independent: several jobs can fall due in one second and then run in this order.
void lf_runTimedJobs(RunServices& s, const TimedJobs& jobs) {
    if (jobs.every5) {
        s.updateReaderLamps();
        s.centreRangeOnUser();
        s.updateQueryBox();
        s.clearReservedStand();
        lf_handleRereadRequest();
    }
    if (jobs.every15) lf_stepParkingAdjustment(s);
    if (jobs.every30) {
        // The exchange takes the request and clears it in one step, so one that arrives during the
        // work is kept for the next time.
        if (g_noMatchClearRequested.exchange(false)) {
            if (const std::size_t entries = s.noMatchCount(); entries > 0) {
                s.logUnmatched();
                g_logger.logf("{} No-matches cleared because of matching parameter change\n", entries);
                s.clearNoMatchList();
            }
        }
        if (AUTO_RANGE.value()) gf_computeQueryRange();
        if (g_readerStopped.load()) {
            if (!s.errorShown()) s.showError("1001: RT error");  // else the reader's own error stays
            gf_requestExit(kExitSystemError, 0);
        }
        g_logger.flush();
    }
    if (jobs.every60) {
        s.setMinutesToNextLoad(gf_minutesToNextLoad(g_secondCounter.load()));
        s.repaint(WindowBand::Options);
    }
    if (jobs.every1200) {
        s.logUnmatched();
        if (s.parkAirportActive() &&
            (!INITIAL_LOAD_ONLY.value() || RT_PARKTRAFFIC_ONLY.value()) &&
            !g_parkingAdjustRequested.load())
            g_parkingAdjustRequested.store(true);
    }
    if (jobs.every86400) {
        g_secondCounter.store(jobs.counterAfter);
        s.liveryMatchSummary();
        s.clearMatchMemo();
    }
    // Comes after the adjustment step, so a first step taken in this same second already holds the
    // parking tick back.
    if (jobs.every16 && !g_parkingAdjustRunning.load()) s.parkingTick(false);
    if (jobs.every61 && !s.staticParkedListEmpty()) s.removeParkedTwinsOfLiveAircraft();
}

void lf_tickFlightRunning(RunServices& s) {
    s.trafficSimTick();
    bool raised = true;
    // Takes and clears the flag in one step. Seconds raised since the last pass count as one.
    if (!g_simSecondFlag.compare_exchange_strong(raised, false)) return;
    if (g_flightStoppedNoted.exchange(false)) {
        g_logger.logf("{} Flight resumed", gf_nowText());
        s.setTrafficBuffering(true);
    }
    s.countStatusSecond();
    s.updateLiveCounters();
    gf_refreshCurrentWeekSlot();
    lf_followSimulatorClock(s);
    const std::int32_t second = g_secondCounter.fetch_add(1) + 1;
    lf_serveRequests(s);
    lf_runTimedJobs(s, gf_timedJobsDue(second));
}

}  // namespace

void lf_logLine(const std::string& text) { g_logger.log(text); }

void gf_resetMainLoopState() {
    g_secondCounter.store(0);
    g_flightStoppedNoted.store(false);
    g_idleRounds.store(100);
    g_previousSimTime_s.store(0.0);
}

// Sets the time the next second is compared with, so that a known change of the clock is not taken
// for a jump.
void gf_setSimTimeReference(double simTime_s) { g_previousSimTime_s.store(simTime_s); }

void lf_tickOnce() {
    RunServices& s = gf_runServices();
    if (g_flightRunning.load())
        lf_tickFlightRunning(s);
    else
        lf_tickFlightNotRunning(s);
}

void mainLoop(std::stop_token stop) { mainLoop(stop, RunTicket()); }

void mainLoop(std::stop_token stop, const RunTicket& run) {
    // Declared outside the try block, so it still exists while the handler below reports and
    // requests the exit.
    CountedThread counted;
    const MainLoopCountsSeconds countsSeconds;  // the simulator link no longer counts them
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    try {
        s.updateReaderLamps();
        g_logger.flush();
        g_secondCounter.store(0);
        auto deadline = clock.steadyNow() + 10ms;
        gf_refreshCurrentWeekSlot();
        s.setTrafficBuffering(true);
        s.enableControl(CALLSIGN_2_OBJECTID, true);
        // The usual Windows timer step of about 15.6 ms is longer than a pass, so sleeps of 10 ms
        // need the finer resolution.
        const platform::TimerResolutionGuard timerResolution(1);
        // The exit flags are tested after every pass, so the loop ends even while
        // the simulator sends no seconds.
        while (!run.over() && !stop.stop_requested()) {
            lf_tickOnce();
            // The cast drops fractions, so with less than 1 ms left the loop does not sleep.
            if (std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.steadyNow()).count() > 0)
                clock.sleepUntil(deadline);
            if (!g_simSecondFlag.load())
                deadline += 10ms;  // fixed rate, no drift
            else
                deadline = clock.steadyNow() + 10ms;  // resynchronised on the simulator's second
        }
    } catch (...) {
        // An exception from a run that has already been replaced is only logged; an exit request
        // here would end the new run.
        if (run.replaced()) {
            lf_logExceptionOfEndedRun("mainLoop");
        } else {
            lf_reportThreadException("mainLoop");
            // The loop is gone: end the run in order, so the traffic leaves the simulator.
            gf_requestExit(kExitSystemError, 0);
        }
    }
}

}  // namespace core
