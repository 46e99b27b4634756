#include "app/orchestrator.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <string>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/request_flags.h"
#include "app/main_loop.h"
#include "app/query_range_rule.h"
#include "app/run_context.h"
#include "app/run_entry.h"
#include "core/run_flags.h"
#include "core/week_slot.h"

namespace core {

using namespace std::chrono_literals;

namespace {

// Up to `times` waits of `period` on absolute deadlines while `pending()` holds;
// `afterEach` runs after every wait. False when the run is ending.
template <typename Pending, typename AfterEach>
bool lf_boundedWait(const RunTicket& run, RunClock& clock, int times, std::chrono::milliseconds period,
                    Pending pending, AfterEach afterEach) {
    auto deadline = clock.steadyNow();
    for (int i = 0; i < times && pending(); ++i) {
        if (run.over()) return false;
        deadline += period;
        clock.sleepUntil(deadline);
        afterEach();
    }
    return !run.over();
}

bool lf_isRealPosition(const UserAircraftState& user) {
    return user.dataReceived && gf_outsideTolerance(user.position);
}

// No main loop for a run whose reader already failed: the exit takes over. The reader has
// put its own error (which request failed, and how) on the window; "Reader error" is only
// for a window that shows none.
bool lf_endRunOfStoppedReader(RunServices& s) {
    if (!g_readerStopped.load()) return false;
    if (!s.errorShown()) s.showError("Reader error");
    gf_requestExit(kExitSystemError, 0);
    return true;
}

// An empty region only when the service said so: a service that did not answer (an outage,
// a request that failed) is no region without traffic.
void lf_logMissingTraffic(RunServices& s) {
    if (s.trafficAnswered())
        g_logger.log("No traffic in this region?");
    else
        g_logger.log("No traffic yet: the traffic service has not answered a traffic request");
}

}  // namespace

void lf_handleRereadRequest() {
    RunServices& s = gf_runServices();
    if (!g_rereadRequested.load() || s.staticParkingBusy()) return;
    std::string message;
    if (s.checkReservedStand(true, message)) s.setStatusLine(message, true);
    s.enableControl(REREAD_BUTTON, true);
    g_rereadRequested.store(false);
}

bool lf_waitForUserAircraft() { return lf_waitForUserAircraft(RunTicket()); }

bool lf_waitForUserAircraft(const RunTicket& run) {
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    while (!g_flightRunning.load()) {
        if (run.over()) return false;
        clock.sleepFor(100ms);
    }
    if (!s.requestUserDataEverySecond()) s.reportSimRequestError("SimConnect request ac gnd/air fails");
    UserAircraftState user = s.userAircraft();
    while (!lf_isRealPosition(user)) {
        if (run.over()) return false;
        user = s.requestUserPosition();
        clock.sleepFor(500ms);
    }
    s.requestUserTitleAndModel();
    while (!gf_outsideTolerance(user.position)) {
        if (run.over()) return false;
        user = s.requestUserPosition();
        clock.sleepFor(200ms);
    }
    return !run.over();
}

void lf_runTraffic() { lf_runTraffic(RunTicket()); }

void lf_runTraffic(const RunTicket& run) {
    RunServices& s = gf_runServices();
    RunClock& clock = gf_runClock();
    try {
        s.setTopmost(ALWAYS_ON_TOP.value());
        s.initTrafficState();
        s.createFlightPlanFolder();
        s.setServiceOn(false);
        s.repaint(WindowBand::Sources);
        s.setSimConnected(false);
        s.repaint(WindowBand::Sources);
        s.startSimClient();
        if (!lf_waitForUserAircraft(run)) return;
        s.readParkAirports(false);
        s.enableControl(REREAD_BUTTON, true);
        g_logger.flush();
        if (AUTO_RANGE.value()) {
            gf_computeQueryRange();
            s.enableControl(LATERAL_RANGE, false);
        }
        if (run.over()) return;
        s.setServiceIdle(false);
        s.repaint(WindowBand::Sources);
        g_logger.flush();
        if (run.over()) return;
        s.setTrafficBuffering(false);
        s.updateQueryBox();
        s.loginToRt();
        s.setReaderLamps(2, 2);
        s.repaint(WindowBand::Sources);
        s.enableTimeShiftControls(true);
        if (!lf_boundedWait(run, clock, 10, 300ms, [&] { return !s.hasServiceSession(); }, [] {})) return;
        s.startWeatherReader();
        if (!lf_boundedWait(run, clock, 10, 300ms, [&] { return !s.weatherAnswered(); }, [] { lf_handleRereadRequest(); }))
            return;
        // The first answer of a local service beats the main loop's start: its oldest
        // snapshot (delay 0) must find the buffer open.
        s.setTrafficBuffering(true);
        s.startTrafficReader();
        if (lf_endRunOfStoppedReader(s)) return;
        const auto noTraffic = [] { return std::trunc(g_feedDataTime.load()) == 0.0; };
        // A reader that stops meanwhile ends the wait: its error is no empty region.
        const auto waitingForTraffic = [&] { return noTraffic() && !g_readerStopped.load(); };
        if (!lf_boundedWait(run, clock, 150, 100ms, waitingForTraffic, [] {})) return;
        if (lf_endRunOfStoppedReader(s)) return;
        if (noTraffic()) lf_logMissingTraffic(s);
        gf_refreshCurrentWeekSlot();
        s.parkingTick(true);
        g_logger.flush();
        if (run.over()) return;
        gf_startMainLoopThread(run);
    } catch (const std::exception& e) {
        if (run.replaced()) {  // a login cancelled by the exit that ended this run, say
            g_logger.logErrorf("lf_runTraffic of an ended run: {}", e.what());
            return;
        }
        // A user error (a refused key, say) is the user's to mend: it goes on the error line.
        if (dynamic_cast<const nwk::UserErrorException*>(&e) != nullptr)
            s.showError(e.what());
        else
            s.setStatusLine(e.what(), true);
        s.setServiceOn(false);
        s.repaint(WindowBand::Sources);
        gf_requestExit(kExitSystemError, 0);
    }
}

}  // namespace core
