#pragma once
// The run cycle on the headless window: the program's window procedure, a working folder,
// its own settings and log; services recorded, or bound to the simulated simulator and the
// traffic service's stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "app/run_context.h"
#include "app/main_loop.h"
#include "app/run_entry.h"
#include "core/run_flags.h"
#include "platform/gui/headless.h"
#include "platform/gui/window.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "platform/simconnect/simulated_simulator.h"
#include "rt_standin.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "app/driven_clock.h"
#include "app/run_fixture.h"
#include "app/recording_services.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "ui/window_procedure.h"

namespace uitest {

namespace gui = platform::gui;

// The recorded services, with the run's messages posted to the real window.
class WindowedServices : public testsupport::RecordingServices {
public:
    void postAppMessage(unsigned message) override {
        RecordingServices::postAppMessage(message);
        gui::postMessage(core::g_mainWindow.hwnd.load(), message, 0, 0);
    }
    void setStatusLine(std::string_view text, bool alsoLog) override {
        RecordingServices::setStatusLine(text, alsoLog);
        core::g_mainWindow.setStatusLine(text, alsoLog);
    }
    void showError(std::string_view text) override {
        RecordingServices::showError(text);
        core::g_mainWindow.showError(text);
    }
    bool errorShown() override { return !core::g_mainWindow.errorText().empty(); }
    void showClosingCountdown(int seconds) override {
        RecordingServices::showClosingCountdown(seconds);
        core::g_mainWindow.setClosingCountdown(seconds);
    }
    // The RT lamp as in the program.
    void setServiceIdle(bool idle) override {
        RecordingServices::setServiceIdle(idle);
        core::g_mainWindow.serviceIdle = idle;
    }
    void setServiceOn(bool on) override {
        RecordingServices::setServiceOn(on);
        core::g_mainWindow.serviceOn = on;
    }
    // The window's status line counts the simulator's seconds as in the program.
    void countStatusSecond() override {
        RecordingServices::countStatusSecond();
        core::g_mainWindow.countStatusTick();
    }
};

// Pumps the window's messages until `done` holds or the loop ended; false when it ended
// first. A run that never gets there fails the test instead of hanging it.
template <typename Done>
inline bool pumpUntil(gui::HeadlessRecorder& recorder, Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (!recorder.pumpMessages()) return false;
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the run cycle did not get there";
            return true;
        }
        std::this_thread::yield();
    }
    return true;
}

// The program's main window on the headless backend with the program's window procedure,
// a working folder to run from, its own settings and log, and the run's flags at their start.
class RunCycle : public ::testing::Test {
protected:
    RunCycle() : recorder(gui::gf_useHeadlessBackend()) {
        testsupport::resetRunFlags();  // earlier tests of this program may have ended their runs
        testsupport::resetMainWindow();
        std::filesystem::create_directory(parameters.folder() / "docs");
        core::MSFS_INSTALL_PATH.setValue("/packages/Community");
    }
    ~RunCycle() override {
        core::gf_setExitSequence({});
        testsupport::resetRunFlags();
        testsupport::resetMainWindow();
    }
    void SetUp() override {
        gui::WindowClass wc;
        wc.name = "Vurn";
        wc.procedure = ui::gf_wndProc;
        ASSERT_TRUE(gui::registerClass(wc));
        ASSERT_TRUE(core::initInstance("Vurn"));
    }
    // Binds the run to `clock` and `services`, which work in the test's folder.
    void bindRun(core::RunClock& clock, testsupport::RecordingServices& services) {
        services.work = parameters.folder();
        core::gf_setRunContext(clock, services);
    }

    testsupport::ParameterSandbox parameters;
    testsupport::LogCapture log;
    gui::HeadlessRecorder& recorder;
};

// A steady clock whose sleeps end at once (the main loop sleeps every 10 ms, so nothing is kept).
class InstantClock final : public core::RunClock {
public:
    SteadyTime steadyNow() override { return SteadyTime(std::chrono::nanoseconds(now_ns_.load())); }
    void sleepUntil(SteadyTime deadline) override {
        const auto target = deadline.time_since_epoch().count();
        auto now = now_ns_.load();
        while (now < target && !now_ns_.compare_exchange_weak(now, target)) {
        }
        std::this_thread::yield();
    }

private:
    std::atomic<SteadyTime::rep> now_ns_{std::chrono::nanoseconds(std::chrono::hours(1000)).count()};
};

// The window's services with the real simulator link: the connection thread, the user
// aircraft and its requests reach the simulated simulator; the feed and the traffic
// manager stay recorded. The traffic tick and the idle events, called on every pass of
// the main loop, are only counted.
class SimulatedLinkServices : public WindowedServices {
public:
    void startSimClient() override {
        record("startSimClient");
        live().startSimClient();
    }
    void stopSimClient() override {
        record("stopSimClient");
        live().stopSimClient();
    }
    bool requestUserDataEverySecond() override { return live().requestUserDataEverySecond(); }
    void reportSimRequestError(std::string_view text) override { live().reportSimRequestError(text); }
    core::UserAircraftState requestUserPosition() override { return live().requestUserPosition(); }
    core::UserAircraftState userAircraft() override { return live().userAircraft(); }
    void requestUserTitleAndModel() override { live().requestUserTitleAndModel(); }
    void discardPositionUpdates() override { live().discardPositionUpdates(); }
    double simulatorEpochTime() override { return live().simulatorEpochTime(); }
    void resetSimLink() override { live().resetSimLink(); }
    void trafficSimTick() override { ++trafficTicks; }
    void processSimEvents() override { ++idleTicks; }

    std::atomic<long> trafficTicks{0};
    std::atomic<long> idleTicks{0};

private:
    static core::RunServices& live() { return core::gf_liveRunServices(); }
};

// A flight runs in the simulated simulator with the user parked at 50 N, 8.5 E; the simulator
// link starts from scratch and lets go of the simulator at the end.
class SimulatedRunCycle : public RunCycle {
protected:
    SimulatedRunCycle() : sim(std::make_shared<platform::SimulatedSimulator>()) {
        simlink::gf_resetLinkHost();
        simlink::gf_resetSimConnection();
        simlink::gf_resetUserAircraft();
        simlink::gf_clearSimQueues();
        sim->setZuluTime({2025, 1, 0});
        sim->updateUser([](platform::SimObjectState& user) {
            user.lat_deg = 50.0;
            user.lon_deg = 8.5;
            user.alt_ft = 364;
        });
        sim->setGroundElevation(356);
        sim->start();
        sim->setFlightRunning(true);
        platform::gf_installSimulator(sim);
    }
    ~SimulatedRunCycle() override {
        platform::gf_installSimulator(nullptr);
        simlink::g_simConnect = nullptr;
        simlink::gf_resetLinkHost();
    }
    // Pumps the window's messages while the simulator's time runs: its once-a-second user
    // data is the main loop's simulator second.
    template <typename Done>
    bool simulatorRunsUntil(Done done) {
        return pumpUntil(recorder, [&] {
            sim->stepFrames(3);
            return done();
        });
    }

    std::shared_ptr<platform::SimulatedSimulator> sim;
};

// The simulated simulator's services plus the real traffic feed: the login, both readers and
// the logout reach the service's stand-in; the traffic manager stays recorded.
class SimulatedLinkAndFeedServices : public SimulatedLinkServices {
public:
    void loginToRt() override {
        record("loginToRt");
        feed().loginToRt();
    }
    bool hasServiceSession() override { return feed().hasServiceSession(); }
    bool weatherAnswered() override { return feed().weatherAnswered(); }
    bool trafficAnswered() override { return feed().trafficAnswered(); }
    void startWeatherReader() override {
        record("startWeatherReader");
        feed().startWeatherReader();
    }
    void startTrafficReader() override {
        record("startTrafficReader");
        feed().startTrafficReader();
    }
    void stopReaders() override { feed().stopReaders(); }
    bool readersRunning() override { return feed().readersRunning(); }
    void deauthenticate() override {
        record("deauthenticate");
        feed().deauthenticate();
    }
    void updateQueryBox() override { feed().updateQueryBox(); }
    void centreRangeOnUser() override { feed().centreRangeOnUser(); }
    void resetTrafficFeed() override { feed().resetTrafficFeed(); }

private:
    static core::RunServices& feed() { return core::gf_liveRunServices(); }
};

}  // namespace uitest
