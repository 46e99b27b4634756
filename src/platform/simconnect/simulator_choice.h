#pragma once
// Which simulator the program's run reaches: the simulator's own client library (the default
// on Windows) or the simulated simulator of the working folder's scenario (the default
// elsewhere, where the library cannot run). The environment variable VURN_SIMULATOR chooses:
// "library" or "simulated"; the demo and the tests that start the program set "simulated".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SimulatedSimulatorSession;
class SimConnectLibrary;

inline constexpr const char* kSimulatorVariable = "VURN_SIMULATOR";

enum class SimulatorKind { Library, Simulated };

// Pure: the kind a setting names; unset or empty: the platform's default; std::nullopt for a
// value that names neither.
std::optional<SimulatorKind> gf_simulatorKind(const std::optional<std::string>& setting);
SimulatorKind gf_defaultSimulatorKind();

// The simulator of a program run, installed behind the SimConnect_* functions for the
// session's lifetime: the library (searched beside the program and in the SDK folders) or the
// simulated simulator (SimulatedSimulatorSession, run in real time).
class SimulatorSession {
public:
    // The kind VURN_SIMULATOR names (a value not understood is told on stderr, and the
    // default is taken).
    explicit SimulatorSession(const std::filesystem::path& workFolder);
    SimulatorSession(SimulatorKind kind, const std::filesystem::path& workFolder);
    ~SimulatorSession();
    SimulatorSession(const SimulatorSession&) = delete;
    SimulatorSession& operator=(const SimulatorSession&) = delete;

    SimulatorKind kind() const { return kind_; }

private:
    SimulatorKind kind_;
    std::unique_ptr<SimulatedSimulatorSession> simulated_;
    std::shared_ptr<SimConnectLibrary> library_;
};

}  // namespace platform
