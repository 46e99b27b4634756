#include "core/main_window.h"

#include <algorithm>
#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameters_xml.h"
#include "core/version.h"
#include "platform/gui/window.h"

namespace core {

namespace gui = platform::gui;

MainWindow g_mainWindow;

MainWindow::MainWindow() { ready.store(true); }

MainWindow::~MainWindow() = default;

void MainWindow::setStatusLine(std::string_view text, bool alsoLog) {
    std::lock_guard lock(guiMutex);
    if (!errorText_.empty()) return;  // an error line stays until it is cleared
    statusText_ = std::string(text);
    statusSetAt = statusText_.empty() ? 0u : std::max(1u, statusTicks.load());
    if (alsoLog && !statusText_.empty()) gf_logLine(statusText_);
    invalidateBand(kStatusBand);
}

void MainWindow::showError(std::string_view text) {
    std::lock_guard lock(guiMutex);
    statusText_.clear();
    statusSetAt = 0;
    errorText_ = std::string(text);
    gf_logLine(fmt::format("Error {}", errorText_));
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

void MainWindow::storeWindowPosition(std::int32_t x, std::int32_t y) {
    for (auto [parameter, previous] : {std::pair{&MAIN_WINDOW_X, x}, std::pair{&MAIN_WINDOW_Y, y}}) {
        const auto v = parameter->value();
        if (v != parameter->minValue && v != parameter->maxValue) continue;
        parameter->setValue(std::clamp(previous, parameter->minValue, parameter->maxValue));
        parameter->save();
    }
}

void MainWindow::invalidateBand(const std::optional<Rect>& band) const {
    gui::invalidateRect(hwnd.load(), band, true);
}

void MainWindow::paint(gui::Painter& dc) {
    // Title and status bands; the panels between them come with the window's own painter.
    dc.fillRect(kTitleBand, kBlack);
    dc.textOut({3, 7}, fmt::format("Version {}", gf_versionToText(g_programVersion)), kGreen);
    dc.textOut({390, 7}, "Vurn", kGreen);
    std::lock_guard lock(guiMutex);
    dc.fillRect(kStatusBand, errorText_.empty() ? kGreen : kRed);
    const std::string& line = errorText_.empty() ? statusText_ : errorText_;
    if (!line.empty()) dc.textOut({3, 455}, line, kYellow);
}

bool initInstance(std::string_view name) {
    if (!g_mainWindow.ready.load()) return false;  // built before main runs: always ready here
    pugi::xml_document document;
    if (document.load_file(gf_parametersXmlPath().c_str())) {
        MAIN_WINDOW_X.read(document, false);
        MAIN_WINDOW_Y.read(document, false);
    }
    // A window last left on a limit (dragged off the screen) comes back at its default place.
    for (IntParameter* parameter : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        const auto v = parameter->value();
        if (v != parameter->minValue && v != parameter->maxValue) continue;
        parameter->setValue(std::clamp(parameter->defaultValue, parameter->minValue, parameter->maxValue));
        parameter->save();
    }
    const gui::WindowHandle window = gui::createWindow(name, name, MAIN_WINDOW_X.value(), MAIN_WINDOW_Y.value(),
                                                       kMainWindowWidth_px, kMainWindowHeight_px);
    if (window == gui::kNoWindow) return false;
    g_mainWindow.hwnd = window;
    gui::showWindow(window);
    return gui::updateWindow(window);
}

}  // namespace core
