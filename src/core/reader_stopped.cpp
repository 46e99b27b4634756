#include "core/reader_stopped.h"

#include <fmt/format.h>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/run_flags.h"

namespace core {

void gf_reportReaderStopped(std::string_view readerName, std::string_view reason, bool unauthorised) {
    const std::string text = fmt::format("The {} has stopped: {}", readerName, reason);
    g_mainWindow.serviceFault = true;
    g_mainWindow.invalidateBand(kSourcesBand);
    if (unauthorised) {
        // A routine line: the restart's own lines ("Restarting after {} seconds") follow it, and
        // an error line would outlive the restart.
        g_mainWindow.setStatusLine(text, true);
        gf_requestExit(kExitRestart, 15);  // the session must be authenticated again
    } else {
        g_mainWindow.showError(text);  // before the flag: whoever ends the run finds it shown
        g_readerStopped.store(true);
    }
}

}  // namespace core
