#pragma once
// The scenario of the simulated simulator that the program and the demo run: defaults,
// optionally changed by the file "SimScenario.txt" in the working folder. One setting a line,
// "key = value"; "#" starts a comment. For example:
//
//   generation = 2024
//   user_position = 50.0333, 8.5706
//   user_altitude_ft = 364
//   ground_elevation_ft = 356
//   installed_title = Airliner 737-800 Blue     (one line per title; none: every title)
//   object_report = ../sim-objects.txt          (written at the end: the aircraft created)
//   track_log = ../sim-tracks.txt               (written at the end: every position they received)
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simconnect/sim_world.h"

namespace platform {

class SimulatedSimulator;
class SimulatorClock;

inline constexpr std::string_view kSimScenarioFileName = "SimScenario.txt";

struct SimScenario {
    SimGeneration generation = gf_msfs2020Generation();
    double userLat_deg = 50.0333;  // a stand at a large airport
    double userLon_deg = 8.5706;
    double userAlt_ft = 364;
    double userHeading_deg = 250;
    double groundElevation_ft = 356;
    std::string userTitle = "Airliner 737-800 Simulated";
    std::string userModel = "TT:ATCCOM.AC_MODEL_B738.0.text";
    double frameRate = 30;
    bool flightRunning = true;
    std::optional<ZuluTime> zulu;  // none: the wall clock's UTC
    std::vector<std::string> installedTitles;  // empty: every title
    std::vector<std::string> refusedTitles;
    std::string objectReport;  // file, relative to the working folder, for the end-of-run object report
    std::string trackLog;      // file, relative to the working folder, for every position received
    std::vector<std::string> problems;  // lines that were not understood; the session tells them on stderr
};

// Pure: the scenario a text describes, on top of the defaults.
SimScenario gf_parseSimScenario(std::string_view text);
void gf_applySimScenario(SimulatedSimulator& simulator, const SimScenario& scenario);

// The simulated simulator of a program run: built from the scenario, installed behind the
// SimConnect_* functions, started and advanced in real time; uninstalled on destruction.
class SimulatedSimulatorSession {
public:
    explicit SimulatedSimulatorSession(const std::filesystem::path& workFolder);
    ~SimulatedSimulatorSession();
    SimulatedSimulatorSession(const SimulatedSimulatorSession&) = delete;
    SimulatedSimulatorSession& operator=(const SimulatedSimulatorSession&) = delete;

    SimulatedSimulator& simulator() { return *simulator_; }
    const SimScenario& scenario() const { return scenario_; }

private:
    std::filesystem::path workFolder_;
    SimScenario scenario_;
    std::shared_ptr<SimulatedSimulator> simulator_;
    std::unique_ptr<SimulatorClock> clock_;
};

}  // namespace platform
