/*
 * Sorts the exception in flight by its type and reports it without letting anything out of the
 * thread body. Both functions rethrow it inside their own try block to regain its type. One shows
 * the text through the run's services and may request an exit; the other touches only the log.
 */
#include "app/thread_report.h"

#include <exception>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/exit_request.h"
#include "core/log.h"
#include "app/run_context.h"

namespace core {

namespace {

// The thread's name goes in front because what() alone does not tell which thread failed.
void lf_failRun(RunServices& s, std::string_view threadName, const std::exception& e) {
    s.showError(fmt::format("{}: {}", threadName, e.what()));
    gf_requestExit(kExitSystemError, 0);
}

}  // namespace

void lf_reportThreadException(std::string_view threadName) noexcept {
    try {
        RunServices& s = gf_runServices();
        try {
            // A bare throw needs an exception being handled; called outside a catch handler it
            // ends the process, noexcept or not.
            throw;
        } catch (const nwk::UserErrorException& e) {
            s.showError(e.what());
        } catch (const fmt::format_error& e) {  // before std::runtime_error, from which it derives
            s.showError(fmt::format("std::format error: {}", e.what()));
        } catch (const std::bad_alloc& e) {
            lf_failRun(s, threadName, e);
        } catch (const std::out_of_range& e) {
            lf_failRun(s, threadName, e);
        } catch (const std::runtime_error& e) {
            lf_failRun(s, threadName, e);
        } catch (const std::exception& e) {
            lf_failRun(s, threadName, e);
        } catch (...) {
            // Anything not derived from std::exception has no text to show, and no exit is
            // requested for it.
            s.showError("Unknown exception");
        }
    } catch (...) {
        // Showing the error failed as well; the log is all that is left.
        g_logger.logErrorf("{}: exception while reporting an exception", threadName);
    }
}

void lf_logExceptionOfEndedRun(std::string_view threadName) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            g_logger.logErrorf("{} of an ended run: {}", threadName, e.what());
        } catch (...) {
            g_logger.logErrorf("{} of an ended run: Unknown exception", threadName);
        }
    } catch (...) {
    }
}

}  // namespace core
