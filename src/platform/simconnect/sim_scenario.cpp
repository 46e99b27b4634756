/*
 * Reads "key = value" text into a SimScenario, applies it to a simulator and keeps that simulator
 * running for the life of a session. Lines that are not understood are collected instead of
 * stopping the parse, and settings not given keep their defaults. The session's constructor loads,
 * configures, starts and installs the simulator before it creates the clock. Its destructor drops
 * the clock first, then writes the requested reports, quits the simulator and uninstalls it.
 */
#include "platform/simconnect/sim_scenario.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>

#include "platform/simconnect/sim_object_report.h"
#include "platform/simconnect/simulated_simulator.h"
#include "platform/simconnect/simulator_clock.h"

namespace platform {
namespace {

// Carriage returns are stripped too, because getline splits at the line feed only and would leave
// them on files with Windows line ends.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text must be a number, so "12ft" and an empty text fail. from_chars ignores the
// locale, so the decimal separator is always a point.
bool parseNumber(std::string_view text, double& out) {
    text = trimmed(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// "a, b" or "a b c": the numbers separated by commas or blanks.
bool parseNumbers(std::string_view text, std::vector<double>& out) {
    std::string normalised(text);
    for (char& c : normalised)
        if (c == ',') c = ' ';
    // Extraction skips runs of blanks, so the comma and blank in "a, b" act as one separator.
    std::istringstream words(normalised);
    for (std::string word; words >> word;) {
        double value = 0;
        if (!parseNumber(word, value)) return false;
        out.push_back(value);
    }
    // Empty text also succeeds, with no numbers added, so callers must check the count as well.
    return true;
}

// The current UTC time split into year, day and seconds. Days count from 1, so 1 January gives 1
// and 1 February gives 32; the seconds keep their fraction.
ZuluTime wallClockZulu() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const auto newYear = sys_days{date.year() / January / 1};
    ZuluTime zulu;
    zulu.year = static_cast<int>(date.year());
    zulu.dayOfYear = static_cast<int>((today - newYear).count()) + 1;
    zulu.secondsOfDay = duration<double>(now - today).count();
    return zulu;
}

}  // namespace

SimScenario gf_parseSimScenario(std::string_view text) {
    SimScenario scenario;
    std::istringstream lines{std::string(text)};
    for (std::string rawLine; std::getline(lines, rawLine);) {
        std::string_view line = rawLine;
        // The cut applies anywhere in the line, so a value such as a title cannot contain "#".
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty()) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            scenario.problems.push_back(rawLine);
            continue;
        }
        // Only the first "=" separates; later ones stay in the value.
        const std::string key(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        std::vector<double> numbers;
        // Tried on every value. For text keys the result is simply not used, so a title that is no
        // number causes no problem entry.
        const bool numeric = parseNumbers(value, numbers);
        // Takes exactly one number; otherwise the target keeps its previous value and the line is
        // reported.
        auto one = [&](double& target) {
            if (numeric && numbers.size() == 1) target = numbers[0];
            else scenario.problems.push_back(rawLine);
        };
        if (key == "generation") {
            if (value == "2020") scenario.generation = gf_msfs2020Generation();
            else if (value == "2024") scenario.generation = gf_msfs2024Generation();
            else scenario.problems.push_back(rawLine);
        } else if (key == "user_position" && numeric && numbers.size() == 2) {
            scenario.userLat_deg = numbers[0];
            scenario.userLon_deg = numbers[1];
        } else if (key == "user_altitude_ft") {
            one(scenario.userAlt_ft);
        } else if (key == "user_heading_deg") {
            one(scenario.userHeading_deg);
        } else if (key == "ground_elevation_ft") {
            one(scenario.groundElevation_ft);
        } else if (key == "frame_rate") {
            one(scenario.frameRate);
        } else if (key == "user_title") {
            scenario.userTitle = value;
        } else if (key == "user_model") {
            scenario.userModel = value;
        } else if (key == "flight_running") {
            // Other values, including "True" in another case, count as false and are not reported.
            scenario.flightRunning = value == "true" || value == "1" || value == "yes";
        } else if (key == "zulu" && numeric && numbers.size() == 3) {
            scenario.zulu = ZuluTime{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), numbers[2]};
        } else if (key == "installed_title") {
            // Repeated lines add titles, whereas a repeated single-valued key replaces the earlier
            // value.
            scenario.installedTitles.emplace_back(value);
        } else if (key == "refused_title") {
            scenario.refusedTitles.emplace_back(value);
        } else if (key == "object_report") {
            scenario.objectReport = value;
        } else if (key == "track_log") {
            scenario.trackLog = value;
        } else {
            // Also catches user_position and zulu with a wrong count of numbers, since the count
            // is part of their conditions.
            scenario.problems.push_back(rawLine);
        }
    }
    return scenario;
}

// Without a zulu setting the clock is read here, at application time. A track log raises the limit
// to 360,000 positions, about an hour at 100 a second.
void gf_applySimScenario(SimulatedSimulator& simulator, const SimScenario& scenario) {
    simulator.setGeneration(scenario.generation);
    simulator.setFrameRate(scenario.frameRate);
    simulator.setGroundElevation(scenario.groundElevation_ft);
    simulator.setZuluTime(scenario.zulu.value_or(wallClockZulu()));
    // An empty list is not passed on, as it means that every title is accepted rather than none.
    if (!scenario.installedTitles.empty()) simulator.setInstalledTitles(scenario.installedTitles);
    for (const auto& title : scenario.refusedTitles) simulator.refuseTitle(title);
    // Every position of a run is kept for its track log (about 100 a second per aircraft).
    if (!scenario.trackLog.empty()) simulator.setTrackLimit(100 * 3600);
    simulator.updateUser([&](SimObjectState& user) {
        user.lat_deg = scenario.userLat_deg;
        user.lon_deg = scenario.userLon_deg;
        user.alt_ft = scenario.userAlt_ft;
        // The scenario holds degrees, the object radians: 250 becomes about 4.363.
        user.heading_rad = scenario.userHeading_deg * std::numbers::pi / 180.0;
        user.title = scenario.userTitle;
        user.atcModel = scenario.userModel;
    });
}

SimulatedSimulatorSession::SimulatedSimulatorSession(const std::filesystem::path& workFolder)
    : workFolder_(workFolder), simulator_(std::make_shared<SimulatedSimulator>()) {
    std::ifstream file(workFolder / kSimScenarioFileName);
    // A file that cannot be opened is no error; the defaults then apply.
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        scenario_ = gf_parseSimScenario(text.str());
    }
    // The program's log is the program's own; a scenario line that was not understood would
    // otherwise go unnoticed.
    for (const std::string& line : scenario_.problems)
        std::cerr << kSimScenarioFileName << ": not understood: " << line << '\n';
    // Generation, time, ground and user position are set before start(), while the running state
    // of the flight follows after it.
    gf_applySimScenario(*simulator_, scenario_);
    simulator_->start();
    simulator_->setFlightRunning(scenario_.flightRunning);
    gf_installSimulator(simulator_);
    // Created last, when the simulator is configured, started and installed.
    clock_ = std::make_unique<SimulatorClock>(simulator_);
}

SimulatedSimulatorSession::~SimulatedSimulatorSession() {
    // Destroyed before the reports are made, so they are read after the session has let go of its
    // clock.
    clock_.reset();
    if (!scenario_.objectReport.empty()) {
        // Joining with an absolute path yields that path, so a report may lie outside the work
        // folder. If the file cannot be opened, nothing is written and no exception is thrown.
        std::ofstream report(workFolder_ / scenario_.objectReport);
        report << gf_simObjectReport(*simulator_);
    }
    if (!scenario_.trackLog.empty()) {
        std::ofstream log(workFolder_ / scenario_.trackLog);
        log << gf_simTrackLog(*simulator_);
    }
    // Comes after both reports, which still read the simulator's objects.
    simulator_->quit();
    gf_installSimulator(nullptr);
}

}  // namespace platform
