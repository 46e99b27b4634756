/*
 * Arbitrates what the status band shows: a fixed order of error, held warning, work under way and
 * routine text decides which string the painter finds. The status calls change the strings under
 * guiMutex and then ask for a repaint; nothing is drawn here. countStatusTick drives everything
 * that depends on time, so without it warnings stay held and old lines never expire. initInstance
 * must run before the window handle is valid, and it relies on the constructor having set the
 * ready flag.
 */
#include "core/main_window.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameters_xml.h"
#include "core/product.h"
#include "platform/gui/window.h"

namespace core {

namespace gui = platform::gui;

MainWindow g_mainWindow;

namespace {
constexpr std::uint32_t kStatusLifetime_ticks = 25;
}

MainWindow::MainWindow() { ready.exchange(true); }

MainWindow::~MainWindow() = default;

// The limit is exclusive: a warning shown at tick 100 is held up to tick 109 and gives way at 110.
// One held until ended ignores the tick count.
bool MainWindow::warningHeld() const {
    return warningShown_ && (warningUntilEnded_ || statusTicks.load() < warningHeldUntil_);
}

// The caller must hold guiMutex, which is not recursive. The test for equal texts keeps the tick
// from repainting the band and restarting the line's age on each pass.
void MainWindow::showPendingProgress() {
    if (progressText_.empty() || warningHeld() || !errorText_.empty() || statusText_ == progressText_) return;
    warningShown_ = false;
    statusText_ = progressText_;
    // Tick 0 is stored as 1, because 0 in statusSetAt means that there is nothing to expire.
    statusSetAt.store(std::max<std::uint32_t>(1, statusTicks.load()));
    invalidateBand(kStatusBand);
}

void MainWindow::setStatusLine(std::string_view text, bool alsoLog) {
    std::lock_guard lock(guiMutex);
    if (!errorText_.empty()) return;  // an error line stays until it is cleared
    if (warningHeld() || !progressText_.empty()) {
        // The warning or the work under way stays in front of the user; the routine line still
        // reaches the log.
        if (alsoLog && !text.empty()) gf_logLine(std::string(text));
        // If the warning has lapsed but the work still runs, the progress line comes up here
        // without waiting for the next tick.
        showPendingProgress();
        return;
    }
    warningShown_ = false;
    statusText_ = std::string(text);
    statusSetAt.store(text.empty() ? 0 : std::max<std::uint32_t>(1, statusTicks.load()));
    if (alsoLog && !text.empty()) gf_logLine(statusText_);
    invalidateBand(kStatusBand);
}

void MainWindow::showWarning(std::string_view text, bool alsoLog, WarningHold hold) {
    std::lock_guard lock(guiMutex);
    // Logged ahead of the error check, so a warning that an error line hides still reaches the
    // log; setStatusLine drops its text entirely in that case.
    if (alsoLog && !text.empty()) g_logger.logWarning(text);
    if (!errorText_.empty()) return;
    statusText_ = std::string(text);
    const std::uint32_t now = statusTicks.load();
    statusSetAt.store(text.empty() ? 0 : std::max<std::uint32_t>(1, now));
    warningShown_ = !text.empty();
    warningUntilEnded_ = hold == WarningHold::UntilEnded;
    warningHeldUntil_ = now + kWarningHold_ticks;
    invalidateBand(kStatusBand);
}

// Only the hold is lifted; the text stays until another line replaces it or it expires. A
// differing text means that something newer is on the line, whose hold must not be cut short.
void MainWindow::endWarning(std::string_view text) {
    std::lock_guard lock(guiMutex);
    if (!warningShown_ || statusText_ != text) return;
    warningUntilEnded_ = false;
    warningHeldUntil_ = 0;
}

void MainWindow::showProgress(std::string_view text, bool alsoLog) {
    std::lock_guard lock(guiMutex);
    if (alsoLog && !text.empty()) gf_logLine(std::string(text));
    progressText_ = std::string(text);
    showPendingProgress();
}

// The status line keeps showing the finished work until a routine line or the tick replaces it. A
// call with the text of earlier work leaves newer progress alone.
void MainWindow::endProgress(std::string_view text) {
    std::lock_guard lock(guiMutex);
    if (progressText_ == text) progressText_.clear();
}

// progressText_ is left as it is, so once clearError has run the next tick brings the work under
// way back by itself.
void MainWindow::showError(std::string_view text) {
    std::lock_guard lock(guiMutex);
    statusText_.clear();
    statusSetAt.store(0);
    warningShown_ = false;
    errorText_ = std::string(text);
    g_logger.logWarning(fmt::format("Error {}", errorText_));
    invalidateBand(kStatusBand);
}

void MainWindow::clearError() {
    std::lock_guard lock(guiMutex);
    errorText_.clear();
    errorHint_.clear();
    invalidateBand(kStatusBand);
}

void MainWindow::setErrorHint(std::string_view text) {
    {
        std::lock_guard lock(guiMutex);
        errorHint_ = std::string(text);
    }
    invalidateBand(kStatusBand);
}

std::string MainWindow::errorHint() const {
    std::lock_guard lock(guiMutex);
    return errorHint_;
}

void MainWindow::setClosingCountdown(std::int32_t seconds) {
    closingIn_s.store(std::max(0, seconds));
    invalidateBand(kStatusBand);
}

// Takes guiMutex through errorHint, so a caller that already holds it would deadlock.
std::string MainWindow::secondStatusLine() const {
    std::string line = errorHint();
    if (const std::int32_t seconds = closingIn_s.load(); seconds > 0) {
        if (!line.empty()) line += "  ";
        line += fmt::format("{} closes in {} s", kProductShortName, seconds);
    }
    return line;
}

std::string MainWindow::statusText() const {
    std::lock_guard lock(guiMutex);
    return statusText_;
}

std::string MainWindow::errorText() const {
    std::lock_guard lock(guiMutex);
    return errorText_;
}

// The inner block must end before clearStatusLine, since setStatusLine locks guiMutex again.
void MainWindow::countStatusTick() {
    const std::uint32_t ticks = statusTicks.fetch_add(1) + 1;
    {
        // A warning whose time is over gives way to the work under way.
        std::lock_guard lock(guiMutex);
        showPendingProgress();
        if (!progressText_.empty()) return;  // shown as long as the work runs
    }
    const std::uint32_t setAt = statusSetAt.load();
    // A line set at tick 100 goes at 125; the unsigned difference stays right when the counter
    // wraps. A warning held until ended survives this, because setStatusLine refuses to replace
    // it.
    if (setAt >= 1 && ticks - setAt >= kStatusLifetime_ticks) clearStatusLine();
}

// statusTicks and statusSetAt are left out, as the status line that stays still needs its age. No
// repaint is requested, and a paint running meanwhile can see old and new values mixed.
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
    closingIn_s = 0;
    for (auto* flag : {&helipadFlag, &serviceOn, &serviceFault, &parkAirportOk, &simConnected, &simReady, &simLibraryMissing, &stubFlag,
                       &reservedStandOk, &timeShiftShown})
        flag->store(false);
    for (auto* flag : {&serviceIdle, &userAircraftOk, &simaddonOk, &controlsEnabled, &parkingOk}) flag->store(true);
    trafficLamp = 3;
    weatherLamp = 3;
}

void MainWindow::invalidateBand(const std::optional<Rect>& band) const {
    gui::invalidateRect(hwnd.load(), band, true);
}

// If the earlier position was itself on a limit, that value is saved again, and initInstance then
// puts the default in its place at the next start.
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
        // Gives up after 18 waits of 50 ms, about 0.9 s.
        if (test == 18) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        pugi::xml_document document;
        // When the file cannot be loaded, both parameters keep the values they already have.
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
    // Stored before the window is shown, so that invalidateBand already has the handle when the
    // first paint is due.
    g_mainWindow.hwnd.store(window);
    gui::showWindow(window);
    return gui::updateWindow(window);
}

}  // namespace core
