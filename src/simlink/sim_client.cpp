/*
 * Keeps the link's interface answering without a connection: the thread sleeps until it is
 * stopped, and the user-data calls return at once with default values. Reported request errors are
 * still logged and counted, until gf_resetSimLink sets the count back to zero.
 */
#include "simlink/sim_client.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/exit_request.h"
#include "core/log.h"
#include "core/run_flags.h"

namespace simlink {

namespace {

std::atomic<int> g_simRequestErrors{0};

}  // namespace

void SimClient(std::stop_token stop) {
    core::CountedThread counted;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // No simulator to serve: wait for the stop (an exit stops this thread by its token).
    wake.wait(lock, stop, [] { return core::gf_runEnding(); });
}

bool gf_requestUserDataEverySecond() { return true; }
UserAircraft gf_requestUserPosition() { return {}; }
UserAircraft gf_userAircraft() { return {}; }
void gf_requestUserTitleAndModel() {}

void gf_reportSimRequestError(std::string_view text) {
    core::g_logger.logError(text);
    // fetch_add returns the count before the addition, so a previous 2 gives 3 and requests the
    // exit. A fourth error gives 4 and does not request it again.
    if (g_simRequestErrors.fetch_add(1) + 1 == 3) core::gf_requestExit(core::kExitRestart, 10);
}

double gf_simulatorEpochTime() { return 0.0; }
void gf_discardPositionUpdates() {}
void gf_resetSimLink() { g_simRequestErrors.store(0); }
void gf_createFlightPlanFolder() {}
void gf_removeFlightPlanFolder() {}

}  // namespace simlink
