/*
 * Sets up the process-wide main window for tests that inspect what is drawn. The constructor
 * selects the headless backend, resets the window state and registers a class whose procedure
 * paints through g_mainWindow; it creates no window itself. The recorder gives access to the paint
 * calls, which findText() searches. State is reset on destruction too, so nothing shown in one
 * test reaches the next.
 */
#include "support/headless_main_window.h"

#include "core/main_window.h"
#include "platform/gui/window.h"

namespace testsupport {

namespace gui = platform::gui;

void resetMainWindow() {
    core::g_mainWindow.clearError();
    core::g_mainWindow.showProgress({}, false);  // no work under way
    core::g_mainWindow.showWarning({}, false);  // empties the status line, a warning held there too
    core::g_mainWindow.statusTicks = 0;
    core::g_mainWindow.statusSetAt = 0;
    core::g_mainWindow.resetDisplayValues();
    core::g_mainWindow.hwnd = gui::kNoWindow;
}

// The recorder is initialised before the body runs, so the headless backend is in place when the
// class is registered.
HeadlessMainWindow::HeadlessMainWindow() : recorder(gui::gf_useHeadlessBackend()) {
    resetMainWindow();
    gui::WindowClass wc;
    wc.name = "Vurn";
    wc.procedure = [](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) -> gui::LRESULT {
        if (m == gui::WM_PAINT) {
            core::g_mainWindow.paint(gui::beginPaint(h));
            gui::endPaint(h);
            return 0;
        }
        return gui::defWindowProc(h, m, w, l);
    };
    gui::registerClass(wc);
}

HeadlessMainWindow::~HeadlessMainWindow() { resetMainWindow(); }

std::optional<gui::PaintCall> findText(const std::vector<gui::PaintCall>& calls, const std::string& text) {
    for (const gui::PaintCall& c : calls)
        if (c.kind == gui::PaintCall::Kind::Text && c.text == text) return c;
    return std::nullopt;
}

}  // namespace testsupport
