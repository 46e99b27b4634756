#pragma once
#include <string_view>

namespace core {

// Called by a traffic-service reader that left with an error, after raising its own
// stop flag. Shows "The {} has stopped with an error"; an unauthorised reader (401)
// restarts the run after 15 seconds, any other failure raises g_readerStopped, which
// the orchestrator or the main loop's 30-second job turns into exit code 5.
void gf_reportReaderStopped(std::string_view readerName, bool unauthorised);

}  // namespace core
