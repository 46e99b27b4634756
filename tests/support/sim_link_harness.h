#pragma once
// The simulator link connected to a simulated simulator, for tests of the link and of the
// traffic manager above it. Header-only: a test program that uses it links vurn_simlink.
//
//   testsupport::SimLinkHarness link;    // installs a simulator, captures window and exit
//   link.connect();                      // open + registrations, as the connection thread does
//   simlink::gf_queueCreateRequest(...);
//   link.stepFrames(1);                  // one simulator frame, dispatched on this thread
//   link.sim->aiObjects()                // every AI object with its track of positions
//
// Nothing runs on its own: the simulator's clock moves only by stepFrames/advanceMs, and
// messages arrive only by dispatch().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_window.h"
#include "platform/simconnect/simulated_simulator.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"

namespace testsupport {

struct ExitRequest {
    std::uint32_t reason = 0;
    int seconds = 0;
    bool operator==(const ExitRequest&) const = default;
};

class SimLinkHarness {
public:
    // The user stands at 50 N, 8.5 E, 364 ft, on ground of 356 ft; the zulu time is 2025, day 1, 00:00.
    SimLinkHarness() {
        simlink::gf_resetLinkHost();
        simlink::LinkHost& host = simlink::gf_linkHost();
        host.setStatusLine = [this](std::string_view text) { statusLines.emplace_back(text); };
        host.showError = [this](std::string_view text) { errors.emplace_back(text); };
        host.repaintSources = [] {};
        host.repaintStatus = [] {};
        host.requestExit = [this](std::uint32_t reason, int seconds) { exits.push_back({reason, seconds}); };
        host.exitRequested = [] { return false; };
        host.stopRequested = [] { return false; };
        host.raiseSimSecond = [this] { ++simSeconds; };
        host.setFlightRunning = [](bool) {};
        host.msfs2020Selected = [this] { return msfs2020; };
        host.nearestStandName = [this](double, double) { return stand; };
        host.countThread = [this](int delta) { runningThreads += delta; };
        host.storeUserStand = [](const std::string&) {};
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

    ~SimLinkHarness() {
        platform::gf_installSimulator(nullptr);
        simlink::g_simConnect = nullptr;
        simlink::gf_resetLinkHost();
    }

    SimLinkHarness(const SimLinkHarness&) = delete;
    SimLinkHarness& operator=(const SimLinkHarness&) = delete;

    // Opens and registers as the connection thread does, and delivers the first messages.
    // False when the simulator refused the connection.
    bool connect(bool flightRunning = true) {
        sim->start();
        sim->setFlightRunning(flightRunning);
        if (SimConnect_Open(&simlink::g_simConnect, "Vurn", nullptr, 0, nullptr, 0) != S_OK) return false;
        simlink::lf_setupSimConnect();
        dispatch();
        return true;
    }

    // Delivers every message queued so far, on this thread.
    void dispatch() { SimConnect_CallDispatch(simlink::g_simConnect, simlink::lf_dispatch, nullptr); }

    // One simulator frame at a time, each dispatched (the frame handler sends the queues).
    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            sim->stepFrames(1);
            dispatch();
        }
    }

    // Asks for the user state and delivers the answer (the user's object id becomes 1).
    void pollUser() {
        simlink::gf_requestUserPosition();
        dispatch();
    }

    // The traffic tick's in-range request, answered at once.
    void askInRange(std::uint32_t radius_m = 40 * 1852 + 10000) {
        {
            std::lock_guard lock(simlink::g_simQueueMutex);
            SimConnect_RequestDataOnSimObjectType(simlink::g_simConnect, simlink::kReqAircraftInRange,
                                                  simlink::kDefInRange, radius_m, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
        }
        dispatch();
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
};

}  // namespace testsupport
