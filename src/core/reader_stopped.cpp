#include "core/reader_stopped.h"

#include <fmt/format.h>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/run_flags.h"

namespace core {

void gf_reportReaderStopped(std::string_view readerName, bool unauthorised) {
    g_mainWindow.setStatusLine(fmt::format("The {} has stopped with an error", readerName), true);
    if (unauthorised)
        gf_requestExit(kExitRestart, 15);  // the session must be authenticated again
    else
        g_readerStopped.store(true);
}

}  // namespace core
