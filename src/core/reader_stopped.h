#pragma once
#include <string_view>

namespace core {

// Called by a traffic-service reader that left with an error, after raising the other
// reader's stop flag. Shows "The {} has stopped: {}" with the reason (which request failed and
// how) and turns the RT lamp red. An unauthorised reader (401) shows it on the status line and
// restarts the run after 15 seconds; any other failure shows it as the error line and raises
// g_readerStopped, which the orchestrator or the main loop's 30-second job turns into exit code 5.
void gf_reportReaderStopped(std::string_view readerName, std::string_view reason, bool unauthorised);

}  // namespace core
