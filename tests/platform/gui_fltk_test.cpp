// The FLTK backend on a real display (the tests run under Xvfb); skipped without one.
#ifndef _WIN32  // no FLTK in the Windows build yet
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/gui/window.h"

namespace gui = platform::gui;

namespace {

TEST(GuiFltk, WorkerThreadsDriveTheWindowAndEndTheLoop) {
    // Checked before the backend is chosen, so that nothing of FLTK is touched without a display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    gui::gf_useFltkBackend();
    constexpr int kBox = 0x8001, kEdit = 0x8002;
    constexpr int kMessages = 3000;  // far more than FLTK's own wake queue holds
    std::vector<gui::WPARAM> received;
    int paints = 0;
    gui::WindowClass wc;
    wc.name = "Vurn";
    // The procedure fills the list and the paint count without a lock. The test reads them only
    // after the loop has returned and the worker has been joined.
    wc.procedure = [&](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM) -> gui::LRESULT {
        if (m == gui::WM_CREATE) {
            gui::createCheckBox(h, kBox, {5, 121, 17, 133});
            gui::createEdit(h, kEdit, {217, 231, 251, 247});
        } else if (m == gui::WM_APP + 1) {
            received.push_back(w);
        } else if (m == gui::WM_APP + 2) {
            gui::postQuitMessage(static_cast<int>(w));
        } else if (m == gui::WM_PAINT) {
            auto& dc = gui::beginPaint(h);
            dc.fillRect({0, 448, 880, 476}, {50, 205, 50});
            dc.textOut({3, 455}, "status", {255, 255, 0});
            dc.line({0, 28}, {880, 28}, {255, 255, 255});
            gui::endPaint(h);
            ++paints;
        }
        return 0;
    };
    ASSERT_TRUE(gui::registerClass(wc));
    const gui::WindowHandle window = gui::createWindow("Vurn", "Vurn", 100, 50, 880, 516);
    ASSERT_NE(window, gui::kNoWindow);
    ASSERT_TRUE(gui::showWindow(window));
    ASSERT_TRUE(gui::updateWindow(window));

    const auto box = gui::getDlgItem(window, kBox);
    const auto edit = gui::getDlgItem(window, kEdit);
    std::jthread worker([&] {
        for (int i = 0; i < kMessages; ++i) {
            ASSERT_TRUE(gui::postMessage(window, gui::WM_APP + 1, i, 0));
            // Control changes are mixed in between the posts. The last round that gets here is
            // 2900, as i ends at 2999, which is why the edit must show "2900" at the end.
            if (i % 100 == 0) {
                gui::setCheck(box, (i / 100) % 2 == 0);
                gui::enableWindow(edit, true);
                gui::setWindowText(edit, std::to_string(i));
                gui::invalidateRect(window, gui::Rect{0, 448, 880, 476}, true);
            }
        }
        // Posted last and by the same thread, so all the numbered messages come before it. Its 9
        // becomes the result of the loop.
        gui::postMessage(window, gui::WM_APP + 2, 9, 0);
    });
    EXPECT_EQ(gui::runMessageLoop(), 9);
    worker.join();

    ASSERT_EQ(received.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) EXPECT_EQ(received[i], static_cast<gui::WPARAM>(i));
    // Only a lower bound, because several invalidations may be served by one paint.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(gui::getWindowText(edit), "2900");
    EXPECT_TRUE(gui::isEnabled(edit));
    EXPECT_FALSE(gui::isChecked(box));  // 2900 / 100 = 29: odd
    const gui::Rect where = gui::getWindowRect(window);
    // Only the width is compared; a window manager may place the window elsewhere than at 100, 50.
    EXPECT_EQ(where.width(), 880);
}

}  // namespace

#endif
