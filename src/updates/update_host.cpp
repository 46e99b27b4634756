/*
 * Keeps a single UpdateHost, built at first use, whose default members are lambdas that ask the
 * program's services at each call and store no answer. gf_resetUpdateHost puts those defaults
 * back.
 */
#include "updates/update_host.h"

#include <optional>

#include "catalogue/dbase.h"
#include "core/main_window.h"
#include "core/run_flags.h"
#include "platform/os/environment.h"

namespace updates {

namespace {

constexpr std::string_view kMakersServer = "https://downloads.vurn.example";

UpdateHost lf_defaultHost() {
    UpdateHost host;
    host.workFolder = [] { return std::filesystem::current_path(); };
    host.serverBase = [] { return gf_defaultUpdateServer(); };
    host.setStatusLine = [](std::string_view text, bool alsoLog) { core::g_mainWindow.setStatusLine(text, alsoLog); };
    host.findPublisher = [](std::string_view path) { return catalogue::gf_findPublisher(path); };
    host.cancelled = [] { return core::gf_runEnding(); };
    return host;
}

}  // namespace

std::mutex g_updateMutex;

UpdateHost& gf_updateHost() {
    static UpdateHost host = lf_defaultHost();
    return host;
}

// Assigns into the same object, so references taken from gf_updateHost stay valid; both timeouts
// return to their defaults as well.
void gf_resetUpdateHost() { gf_updateHost() = lf_defaultHost(); }

std::string gf_defaultUpdateServer() {
    const std::optional<std::string> fromEnvironment = platform::gf_environment("VURN_UPDATE_HOST");
    // A variable set to an empty text counts as not set.
    return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : std::string(kMakersServer);
}

}  // namespace updates
