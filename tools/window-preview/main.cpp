// Opens the main window with its controls and a status panel filled with sample values, runs
// the window for the given seconds (default 5) and ends. With "commands" as second argument,
// a user's clicks and typing reach the window one second after it opened: the check boxes for
// the livery priority and "Stay on top", a blocked callsign, a time shift of one hour and a live
// limit of 150. Settings go to the roaming folder ($VURN_ROAMING_DIR), so run it with a
// throw-away one.
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "platform/gui/backend.h"
#include "platform/gui/window.h"
#include "core/control_groups.h"
#include "ui/application.h"
#include "ui/window_controls.h"
#include "ui/window_procedure.h"

namespace gui = platform::gui;

namespace {

// What the user's mouse and keyboard send: a click, or text typed and Enter.
void lf_click(const core::WindowControl& control) {
    gui::postMessage(core::g_mainWindow.hwnd.load(), gui::WM_COMMAND, control.controlId, 0);
}
void lf_typeAndEnter(const core::WindowControl& field, std::string_view text) {
    gui::setWindowText(field.hwnd.load(), text);
    gui::postMessage(field.hwnd.load(), gui::WM_CHAR, gui::kEnterKey, 0);
}

void lf_runSampleCommands() {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    lf_click(core::LIG_PRIORITIZE);
    lf_typeAndEnter(core::BLOCK_CALLSIGN, "klm1234");
    lf_typeAndEnter(core::TIME_SHIFT_HOURS, "1");
    lf_typeAndEnter(core::MAX_LIVE, "150");
    lf_click(core::ALWAYS_ON_TOP);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const bool sampleCommands = argc > 2 && std::string_view(argv[2]) == "commands";
    gui::gf_useBackendFromEnvironment();
    gui::WindowClass wc;
    wc.name = "Vurn";
    wc.procedure = ui::gf_wndProc;
    if (!gui::registerClass(wc) || !core::initInstance("Vurn")) return 1;
    core::gf_readParameters(core::gf_makeParameterRegistry());
    ui::gf_installWindowCommands();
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
    w.parkAirportActive = true;  // its stands are read: the band shows its counters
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

    std::jthread user;
    if (sampleCommands) user = std::jthread(lf_runSampleCommands);
    std::jthread timer([seconds](std::stop_token stop) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gui::postQuitMessage(0);
    });
    return gui::runMessageLoop();
}
