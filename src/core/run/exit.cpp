#include "core/run/exit.h"

#include <chrono>
#include <thread>

#include "core/log.h"
#include "core/product.h"
#include "core/query_range.h"
#include "core/request_flags.h"
#include "core/run/main_loop.h"
#include "core/run/query_range_rule.h"
#include "core/run/run_context.h"
#include "core/run/thread_report.h"
#include "core/run_flags.h"

namespace core {

using namespace std::chrono_literals;

namespace {

// Step 13 when the run ends: settings that must not survive the program.
void lf_settleSettingsForEnd(RunServices& s) {
    s.setTextSetting("BLOCK_CALLSIGN", "", true);
    s.clearTimeShiftActive();
    if (!s.boolSetting("KEEP_SIM_TIME_PAR")) {
        s.setBoolSetting("SIM_TIME", false, true);
        lf_resetTimeShift();
    } else if (s.boolSetting("SIM_TIME")) {
        lf_resetTimeShift();
    }
    s.liveryMatchSummary();
    s.logUnmatched();
}

// Waits up to 61 × 100 ms for every other counted thread to end.
void lf_waitForOtherThreads(RunClock& clock) {
    for (int i = 0; i < 61 && g_runningThreads.load() > 1; ++i) clock.sleepFor(100ms);
}

}  // namespace

int gf_zeroWithinRange(int min, int max) {
    if (min >= 1) return min;
    if (max < 0) return max;
    return 0;
}

void lf_resetTimeShift() {
    RunServices& s = gf_runServices();
    for (std::string_view key : {"TIME_SHIFT_DAYS", "TIME_SHIFT_HOURS", "TIME_SHIFT_MINS"}) {
        const IntRange range = s.intRange(key);
        s.setIntSetting(key, gf_zeroWithinRange(range.min, range.max), true);
    }
}

void lf_restartCountdown(int seconds) {
    if (seconds < 1) return;
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    g_logger.logf("Restarting after {} seconds\n", seconds);
    for (int i = 0; i < 4; ++i) g_logger.log("");
    g_logger.flush();
    // The exit guard stays set through the countdown, so a close arrives as a stop.
    for (int n = seconds; n >= 1; --n) {
        if (g_stopRequested.load()) return;
        s.setStatusLine(fmt::format("Restarting after {} second{}", n, n == 1 ? "" : "s"), false);
        clock.sleepUntil(clock.steadyNow() + 1s);
    }
}

void lf_resetRunState(ExitCode code) {
    RunServices& s = gf_runServices();
    s.clearStatusLine();
    s.resetTrafficFeed();
    if (code == kExitRestart) {
        s.setBoolSetting("SCAN_LIVERIES", false, true);
        s.setBoolSetting("SCAN_AIRPORTS", false, true);
    }
    // g_exitRequested stays set until the restart message is posted, and a pending
    // g_stopRequested (a close during the exit) is kept so that the program ends.
    g_simSecondFlag.store(false);
    g_readerStopped.store(false);
    g_flightRunning.store(false);
    g_parkingAdjustRequested.store(false);
    g_parkingAdjustRunning.store(false);
    g_blockCallsignRequested.store(false);
    g_callsignQueryRequested.store(false);
    gf_resetMainLoopState();
    s.resetSimLink();
    gf_setQueryRange(s.intSetting("LATERAL_RANGE"));
    s.resetTrafficState();
    s.resetDisplayState();
}

void FinalExit(int seconds) {
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    const ExitCode code = g_exitCode.load();
    try {
        g_logger.logf("Exiting: {}", gf_exitText(code));
        if (code == kExitRestart) s.setStatusLine("Prepare for a restart ...", true);
        // The readers stop whether or not a session is open: one may still be logging in.
        s.stopReaders();
        if (s.hasServiceSession()) {
            clock.sleepFor(3s);
            s.deauthenticate();
        }
        clock.sleepFor(500ms);
        s.takeTrafficOutOfSimulator();
        clock.sleepFor(1s);  // the simulator thread sends the removals meanwhile
        if (code == kExitSystemError) clock.sleepFor(5s);
        if (code == kExitUserClosedSim) {
            g_logger.logf("User closed {}", kProductShortName);
            g_stopRequested.store(true);
        }
        s.stopSimClient();
        s.clearMatchMemo();
        s.removeFlightPlanFolder();
        bool restart = gf_isRestartCode(code) && !g_stopRequested.load();
        if (restart) {
            if (s.boolSetting("SIM_TIME")) lf_resetTimeShift();
        } else {
            lf_settleSettingsForEnd(s);
        }
        s.stopParkAirport();
        lf_waitForOtherThreads(clock);
        if (restart) {
            lf_resetRunState(code);
            g_exitCode.store(kExitNotYetSet);
            lf_restartCountdown(seconds);
            if (g_stopRequested.load()) {  // closed while the restart was prepared
                restart = false;
                lf_settleSettingsForEnd(s);
            }
        }
        if (!restart) s.clearListTexts();
        g_logger.flush();
        // A restart reopens the guard for the next run; at the end it stays closed,
        // so no thread that outlived the wait starts another exit.
        if (restart) g_exitRequested.store(false);
        s.postAppMessage(restart ? kStartRunMessage : kEndProgramMessage);
    } catch (...) {
        lf_reportThreadException("FinalExit");
        // The run cannot be trusted to restart; end the program so that it can close.
        s.postAppMessage(kEndProgramMessage);
    }
    g_logger.flush();
}

void gf_installExitSequence() {
    gf_setExitSequence([](int seconds) {
        g_runningThreads.fetch_add(1);  // counted before it starts, so no wait misses it
        std::thread([seconds] {
            FinalExit(seconds);
            g_runningThreads.fetch_sub(1);
        }).detach();
    });
}

}  // namespace core
