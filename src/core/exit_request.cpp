#include "core/exit_request.h"

#include <array>
#include <mutex>
#include <stdexcept>

#include "core/log.h"
#include "core/product.h"
#include "core/run_flags.h"

namespace core {

std::atomic<ExitCode> g_exitCode{kExitNotYetSet};

namespace {

constexpr std::array<std::string_view, 6> kExitTexts{
    "NOT_YET_SET", "SIM WAS CLOSED", "RESTART", "RESTART_IPP", "USER CLOSED SIM", "SYSTEM ERROR"};

std::mutex g_exitSequenceMutex;
std::function<void(int)> g_exitSequence;

}  // namespace

std::string_view gf_exitText(ExitCode code) {
    if (code >= kExitTexts.size()) throw std::out_of_range("exit code " + std::to_string(code) + " unknown");
    return kExitTexts[code];
}

void gf_setExitSequence(std::function<void(int)> startExitSequence) {
    std::lock_guard lock(g_exitSequenceMutex);
    g_exitSequence = std::move(startExitSequence);
}

namespace {

// The winner of the exit guard starts the exit; false when an exit was already under way.
bool lf_startExit(ExitCode code, int seconds) {
    if (code >= kExitTexts.size()) {
        g_logger.logErrorf("Exit code {} unknown, exiting with {}", code, kExitTexts[kExitSystemError]);
        code = kExitSystemError;
    }
    if (g_exitRequested.exchange(true)) return false;
    g_exitCode.store(code);
    std::function<void(int)> start;
    {
        std::lock_guard lock(g_exitSequenceMutex);
        start = g_exitSequence;
    }
    if (start) start(seconds);
    return true;
}

}  // namespace

void gf_requestExit(ExitCode code, int seconds) { lf_startExit(code, seconds); }

void gf_requestClose() {
    if (lf_startExit(kExitUserClosedSim, 0)) return;
    // Another exit is under way: its reason stays, but it waits for nothing more (no countdown,
    // no restart). The log says who ended the program; a second close says nothing new.
    if (g_stopRequested.exchange(true) || g_exitCode.load() == kExitUserClosedSim) return;
    g_logger.logf("User closed {} during the exit under way: it ends now", kProductShortName);
    g_logger.flush();
}

}  // namespace core
