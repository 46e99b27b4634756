// Opens the main window with its controls and a status panel filled with sample values, runs
// the window for the given seconds (default 5) and ends. Settings go to the roaming folder
// ($VURN_ROAMING_DIR), so run it with a throw-away one.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "platform/gui/backend.h"
#include "platform/gui/window.h"
#include "core/control_groups.h"
#include "ui/window_controls.h"
#include "ui/window_procedure.h"

namespace gui = platform::gui;

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    gui::gf_useBackendFromEnvironment();
    gui::WindowClass wc;
    wc.name = "Vurn";
    wc.procedure = ui::gf_wndProc;
    if (!gui::registerClass(wc) || !core::initInstance("Vurn")) return 1;
    core::gf_readParameters(core::gf_makeParameterRegistry());
    core::gf_enableControlGroups();

    core::MainWindow& w = core::g_mainWindow;
    w.simConnected = true;
    w.simReady = true;
    w.simulatorText.set("MSFS 2020 connected");
    w.userStandText.set("GATE A 12");
    w.userAircraftText.set("Airbus A320 Neo (user aircraft)");
    w.serviceIdle = false;
    w.serviceOn = true;
    w.serviceText.set("Traffic service: 1 req/2 s");
    w.weatherLamp = 1;
    w.trafficLamp = 1;
    w.qnh = 1013;
    w.liveCount = 42;
    w.liveryCount = 1234;
    w.simaddonCount = 12;
    w.thirdpCount = 3;
    w.parkAirportText.set("EDDF");
    w.parkAirportOk = true;
    w.parkingTextA.set("260 stands");
    w.parkingTextB.set("112 learned");
    w.parkingQfText.set("0.85");
    w.standCount = 260;
    w.parkedLive = 7;
    w.liveAverageFit = 1.5F;
    w.maxPark = 78;
    w.parkedStatic = 71;
    w.staticAverageFit = 2.0F;
    w.parkingUpdates = 3;
    w.setStatusLine("Status line: sample values, nothing is connected", false);
    w.invalidateBand(std::nullopt);

    std::jthread timer([seconds](std::stop_token stop) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gui::postQuitMessage(0);
    });
    return gui::runMessageLoop();
}
