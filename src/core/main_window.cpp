#include "core/main_window.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameters_xml.h"
#include "platform/gui/window.h"

namespace core {

namespace gui = platform::gui;

MainWindow g_mainWindow;

namespace {
constexpr std::uint32_t kStatusLifetime_ticks = 25;
}

MainWindow::MainWindow() { ready.exchange(true); }

MainWindow::~MainWindow() = default;

void MainWindow::setStatusLine(std::string_view text, bool alsoLog) {
    std::lock_guard lock(guiMutex);
    if (!errorText_.empty()) return;  // an error line stays until it is cleared
    statusText_ = std::string(text);
    statusSetAt.store(text.empty() ? 0 : std::max<std::uint32_t>(1, statusTicks.load()));
    if (alsoLog && !text.empty()) gf_logLine(statusText_);
    invalidateBand(kStatusBand);
}

void MainWindow::showError(std::string_view text) {
    std::lock_guard lock(guiMutex);
    statusText_.clear();
    statusSetAt.store(0);
    errorText_ = std::string(text);
    gf_logLine(fmt::format("Error {}", errorText_));
    invalidateBand(kStatusBand);
}

void MainWindow::clearError() {
    std::lock_guard lock(guiMutex);
    errorText_.clear();
    invalidateBand(kStatusBand);
}

std::string MainWindow::statusText() const {
    std::lock_guard lock(guiMutex);
    return statusText_;
}

std::string MainWindow::errorText() const {
    std::lock_guard lock(guiMutex);
    return errorText_;
}

void MainWindow::countStatusTick() {
    const std::uint32_t ticks = statusTicks.fetch_add(1) + 1;
    const std::uint32_t setAt = statusSetAt.load();
    if (setAt >= 1 && ticks - setAt >= kStatusLifetime_ticks) clearStatusLine();
}

void MainWindow::resetDisplayValues() {
    for (DisplayText* t : {&userAircraftText, &parkingTextA, &parkingTextB, &parkingQfText, &simulatorText, &serviceText,
                           &userStandText, &callsignQueryText, &parkAirportText, &reservedStandText})
        t->set({});
    parkingBusy = false;
    parkAirportActive = false;
    tbloAirportCount = 0;
    staticAverageFit = -1.0F;
    liveAverageFit = -1.0F;
    liveryCount = -1;
    parkingRowY = 399;
    for (auto* counter : {&parkingUpdates, &liveCount, &simaddonCount, &thirdpCount, &maxPark, &parkedLive, &parkedStatic,
                          &qnh, &standCount, &minutesToNextLoad})
        counter->store(0);
    for (auto* flag : {&helipadFlag, &serviceOn, &parkAirportOk, &simConnected, &simReady, &simLibraryMissing, &stubFlag,
                       &reservedStandOk, &timeShiftShown})
        flag->store(false);
    for (auto* flag : {&serviceIdle, &userAircraftOk, &simaddonOk, &controlsEnabled, &parkingOk}) flag->store(true);
    trafficLamp = 3;
    weatherLamp = 3;
}

void MainWindow::invalidateBand(const std::optional<Rect>& band) const {
    gui::invalidateRect(hwnd.load(), band, true);
}

void MainWindow::storeWindowPosition(std::int32_t x, std::int32_t y) {
    for (auto [parameter, previous] : {std::pair{&MAIN_WINDOW_X, x}, std::pair{&MAIN_WINDOW_Y, y}}) {
        const std::int32_t v = parameter->value();
        if (v == parameter->minValue || v == parameter->maxValue) {
            parameter->setValue(parameter->clamp(previous));
            parameter->save();
        }
    }
}

bool initInstance(std::string_view name) {
    // The object is built before main(); this only guards against a call during static start-up.
    for (int test = 0; !g_mainWindow.ready.load(); ++test) {
        if (test == 18) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        pugi::xml_document document;
        if (document.load_file(gf_parametersXmlPath().c_str())) {
            MAIN_WINDOW_X.read(document, false);
            MAIN_WINDOW_Y.read(document, false);
        }
    }
    // A window last left on a limit (dragged off the screen) comes back at the default.
    for (IntParameter* p : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        if (p->value() == p->minValue || p->value() == p->maxValue) {
            p->setValue(p->clamp(p->defaultValue));
            p->save();
        }
    }
    const gui::WindowHandle window = gui::createWindow(name, name, MAIN_WINDOW_X.value(), MAIN_WINDOW_Y.value(),
                                                       kMainWindowWidth_px, kMainWindowHeight_px);
    if (window == gui::kNoWindow) return false;
    g_mainWindow.hwnd.store(window);
    gui::showWindow(window);
    return gui::updateWindow(window);
}

}  // namespace core
