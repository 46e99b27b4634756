#include "app/exit.h"

#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "core/product.h"
#include "core/request_flags.h"
#include "app/main_loop.h"
#include "app/run_context.h"
#include "app/run_ticket.h"
#include "app/thread_report.h"
#include "core/run_flags.h"
#include "core/week_slot.h"

namespace core {

using namespace std::chrono_literals;

namespace {

// Step 13 when the run ends: settings that must not survive the program.
void lf_settleSettingsForEnd(RunServices& s) {
    BLOCK_CALLSIGN.setValue("");
    BLOCK_CALLSIGN.save();
    g_timeShiftActive.store(false);
    if (!KEEP_SIM_TIME_PAR.value()) {
        SIM_TIME.setValue(false);
        SIM_TIME.save();
        lf_resetTimeShift();
    } else if (SIM_TIME.value()) {
        lf_resetTimeShift();
    }
    s.liveryMatchSummary();
    s.logUnmatched();
}

// After a failure (a system error) the program closes by itself this long after the exit began;
// the window counts the seconds down, so that the user knows it will and when.
constexpr auto kCloseAfterFailure = 8s;

class ClosingCountdown {
public:
    ClosingCountdown(RunServices& s, RunClock& clock, bool shown)
        : s_(s), clock_(clock), shown_(shown), closesAt_(clock.steadyNow() + kCloseAfterFailure) {
        show();
    }
    // Shows the whole seconds left, when they changed.
    void show() {
        if (!shown_) return;
        const int left = secondsLeft();
        if (left == lastShown_) return;
        lastShown_ = left;
        s_.showClosingCountdown(left);
    }
    // Waits until the closing time, a second at a time on the countdown's whole seconds. A close
    // of the window ends the wait: the user wants the program gone now, not at the countdown's end.
    void waitUntilDue() {
        if (!shown_) return;
        for (auto now = clock_.steadyNow(); now < closesAt_ && !g_stopRequested.load(); now = clock_.steadyNow()) {
            const auto left = closesAt_ - now;
            const auto toNextSecond = left - std::chrono::duration_cast<std::chrono::seconds>(left - 1ns);
            clock_.sleepUntil(now + toNextSecond);
            show();
        }
    }

private:
    int secondsLeft() const {
        const auto left = closesAt_ - clock_.steadyNow();
        if (left <= RunClock::SteadyTime::duration::zero()) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
    }

    RunServices& s_;
    RunClock& clock_;
    bool shown_;
    RunClock::SteadyTime closesAt_;
    int lastShown_ = -1;
};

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
    for (IntFieldParameter* field : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS}) {
        field->setValue(gf_zeroWithinRange(field->minValue, field->maxValue));
        field->save();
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
    // The feed's data time too: the next orchestrator waits for it to become non-zero.
    g_feedDataTime.store(0.0);
    if (code == kExitRestart) {
        SCAN_LIVERIES.setValue(false);
        SCAN_LIVERIES.save();
        SCAN_AIRPORTS.setValue(false);
        SCAN_AIRPORTS.save();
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
    // The query uses the value as it stood; the field shows it clamped.
    const std::int32_t range_nm = LATERAL_RANGE.value();
    LATERAL_RANGE.setValue(LATERAL_RANGE.clamp(range_nm));
    gf_setTrafficRange(range_nm);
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
        ClosingCountdown countdown(s, clock, code == kExitSystemError);
        // The readers stop whether or not a session is open: one may still be logging in.
        s.stopReaders();
        if (s.hasServiceSession()) {
            // The logout waits until the readers have left their requests (they end within
            // about a second of the stop), at most three seconds.
            for (int i = 0; i < 30 && s.readersRunning(); ++i) {
                clock.sleepFor(100ms);
                countdown.show();
            }
            s.deauthenticate();
            // The last visit to the traffic service: the next start holds until 2 s have passed.
            LAST_EPOCH_TIME.setValue(static_cast<std::int32_t>(gf_wallClockSeconds()));
            LAST_EPOCH_TIME.save();
        }
        clock.sleepFor(500ms);
        countdown.show();
        s.takeTrafficOutOfSimulator();
        clock.sleepFor(1s);  // the simulator thread sends the removals meanwhile
        countdown.show();
        countdown.waitUntilDue();
        if (code == kExitUserClosedSim) {
            g_logger.logf("User closed {}", kProductShortName);
            g_stopRequested.store(true);
        }
        s.stopSimClient();
        s.clearMatchMemo();
        s.removeFlightPlanFolder();
        bool restart = gf_isRestartCode(code) && !g_stopRequested.load();
        if (restart) {
            if (SIM_TIME.value()) lf_resetTimeShift();
        } else {
            lf_settleSettingsForEnd(s);
        }
        lf_waitForOtherThreads(clock);
        // The learned data is saved once the ticks have stopped: the save changes the stands.
        s.stopParkAirport();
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
        if (restart) {
            gf_endCurrentRun();  // a thread of this run that was held up will not carry on into the next
            g_exitRequested.store(false);
        }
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
