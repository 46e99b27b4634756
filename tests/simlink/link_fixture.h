#pragma once
// A connected simulator link against a simulated simulator, with the window, exit and log
// captured. Messages are delivered by dispatch(); the clock moves only by step()/advance().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/main_window.h"
#include "platform/simconnect/simulated_simulator.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "support/temp_folder.h"

namespace linktest {

struct ExitRequest {
    std::uint32_t reason;
    int seconds;
    bool operator==(const ExitRequest&) const = default;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::g_logger.open(logFolder_ / "Log.txt");
        simlink::gf_resetLinkHost();
        simlink::LinkHost& host = simlink::gf_linkHost();
        host.setStatusLine = [this](std::string_view text) { statusLines.emplace_back(text); };
        host.showError = [this](std::string_view text) { errors.emplace_back(text); };
        host.requestExit = [this](std::uint32_t reason, int seconds) { exits.push_back({reason, seconds}); };
        host.raiseSimSecond = [this] { ++simSeconds; };
        host.msfs2020Selected = [this] { return msfs2020; };
        host.nearestStandName = [this](double, double) { return stand; };
        host.countThread = [this](int delta) { runningThreads += delta; };
        simlink::gf_resetSimConnection();
        simlink::gf_resetUserAircraft();
        simlink::gf_resetPendingObjects();
        simlink::gf_clearSimQueues();
        simlink::gf_takeSimEvents();
        simlink::g_simConnect = nullptr;
        core::g_mainWindow.simulatorText.set("");
        core::g_mainWindow.userAircraftText.set("");
        core::g_mainWindow.userStandText.set("");

        sim = std::make_shared<platform::SimulatedSimulator>();
        sim->setZuluTime({2025, 1, 0});
        sim->updateUser([](platform::SimObjectState& user) {
            user.lat_deg = 50.0;
            user.lon_deg = 8.5;
            user.alt_ft = 364;
        });
        sim->setGroundElevation(364 - 8);
        platform::gf_installSimulator(sim);
    }

    void TearDown() override {
        platform::gf_installSimulator(nullptr);
        simlink::g_simConnect = nullptr;
        simlink::gf_resetLinkHost();
        core::g_logger.close();
    }

    // Opens and registers as the connection thread does, without the thread.
    void connect(bool flightRunning = true) {
        sim->start();
        sim->setFlightRunning(flightRunning);
        ASSERT_EQ(SimConnect_Open(&simlink::g_simConnect, "Vurn", nullptr, 0, nullptr, 0), S_OK);
        simlink::lf_setupSimConnect();
        dispatch();
    }

    void dispatch() { SimConnect_CallDispatch(simlink::g_simConnect, simlink::lf_dispatch, nullptr); }

    // Steps the simulator one frame at a time, dispatching after each.
    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            sim->stepFrames(1);
            dispatch();
        }
    }

    // Asks for the user state and delivers the answer.
    void pollUser() {
        simlink::gf_requestUserPosition();
        dispatch();
    }

    std::string logText() {
        core::g_logger.flush();
        return testsupport::readFile(logFolder_ / "Log.txt");
    }

    std::vector<simlink::SimEvent> events() { return simlink::gf_takeSimEvents(); }

    std::shared_ptr<platform::SimulatedSimulator> sim;
    std::vector<std::string> statusLines;
    std::vector<std::string> errors;
    std::vector<ExitRequest> exits;
    int simSeconds = 0;
    int runningThreads = 0;
    bool msfs2020 = true;
    std::string stand;

private:
    testsupport::TempFolder logFolder_;
};

}  // namespace linktest
