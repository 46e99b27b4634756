/*
 * Settles which backend answers the SimConnect_* calls and keeps it in place while the session
 * object lives. The constructor without a kind reads the environment and delegates to the one that
 * does the building. After that exactly one of simulated_ and library_ is set, and the destructor
 * goes by which one it is.
 */
#include "platform/simconnect/simulator_choice.h"

#include <iostream>

#include "platform/os/dynamic_library.h"
#include "platform/os/environment.h"
#include "platform/simconnect/sim_scenario.h"
#include "platform/simconnect/simconnect_library.h"

namespace platform {
namespace {

SimulatorKind lf_kindFromEnvironment() {
    const auto setting = gf_environment(kSimulatorVariable);
    if (const auto kind = gf_simulatorKind(setting)) return *kind;
    // The program's log is not open yet; a wrong setting would otherwise go unnoticed.
    std::cerr << kSimulatorVariable << ": not understood: " << setting.value_or("")
              << " (library or simulated); the default is taken\n";
    return gf_defaultSimulatorKind();
}

}  // namespace

SimulatorKind gf_defaultSimulatorKind() {
#ifdef _WIN32
    return SimulatorKind::Library;
#else
    return SimulatorKind::Simulated;
#endif
}

std::optional<SimulatorKind> gf_simulatorKind(const std::optional<std::string>& setting) {
    // The matches below are exact: "Library" gives std::nullopt, and lf_kindFromEnvironment then
    // warns and takes the default.
    if (!setting || setting->empty()) return gf_defaultSimulatorKind();
    if (*setting == "library") return SimulatorKind::Library;
    if (*setting == "simulated") return SimulatorKind::Simulated;
    return std::nullopt;
}

SimulatorSession::SimulatorSession(const std::filesystem::path& workFolder)
    : SimulatorSession(lf_kindFromEnvironment(), workFolder) {}

SimulatorSession::SimulatorSession(SimulatorKind kind, const std::filesystem::path& workFolder) : kind_(kind) {
    if (kind == SimulatorKind::Simulated) {
        simulated_ = std::make_unique<SimulatedSimulatorSession>(workFolder);
        return;
    }
    library_ = std::make_shared<SimConnectLibrary>(gf_simConnectLibraryCandidates(gf_programFolder(), gf_environment));
    gf_installSimConnectBackend(library_);
}

SimulatorSession::~SimulatorSession() {
    // Only the library was installed here by hand; the simulated session is left to its own
    // destructor, which runs after this body.
    if (library_) gf_installSimConnectBackend(nullptr);
}

}  // namespace platform
