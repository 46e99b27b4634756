/*
 * Drives the window layer without a display: each test makes a window on the headless backend,
 * acts on it through the public calls or as the user through the recorder, and then checks what
 * arrived. Most tests share a fixture whose window procedure notes each message before acting on
 * it, so the list shows both content and order. Posted messages wait until a loop or a pump runs,
 * while clicks, painting and control changes show their effect at once. The backend has to be
 * chosen before a class is registered or a window made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/gui/window.h"

namespace gui = platform::gui;

namespace {

constexpr gui::UINT kStart = gui::WM_APP + 1;
constexpr gui::UINT kEnd = gui::WM_APP + 2;
constexpr int kBoxId = 0x8001, kButtonId = 0x8002, kEditId = 0x8003;

// A small window whose procedure records what reaches it.
struct Fixture {
    // Members are initialised in this order, which puts the backend in place and the list ready
    // before the constructor's body makes the window. The procedure already runs during
    // createWindow.
    gui::HeadlessRecorder& recorder = gui::gf_useHeadlessBackend();
    std::vector<gui::Message> received;
    gui::WindowHandle window = gui::kNoWindow;

    explicit Fixture(bool withControls = true) {
        gui::WindowClass wc;
        wc.name = "Test";
        // The procedure keeps a pointer to this fixture, so a fixture must stay where it was made.
        // During WM_CREATE the member window is still kNoWindow, which is why the controls are
        // made with the handle h.
        wc.procedure = [this, withControls](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) {
            received.push_back({h, m, w, l});
            if (m == gui::WM_CREATE && withControls) {
                gui::createCheckBox(h, kBoxId, {5, 121, 17, 133});
                gui::createButton(h, kButtonId, "Re-read", {758, 369, 848, 389});
                gui::createEdit(h, kEditId, {217, 231, 241, 247});
            }
            if (m == kEnd) gui::postQuitMessage(static_cast<int>(w));
            if (m == gui::WM_PAINT) {
                auto& p = gui::beginPaint(h);
                p.fillRect({0, 448, 880, 476}, gui::Colour::fromColorRef(0x32CD32));
                p.line({0, 28}, {880, 28}, {255, 255, 255});
                // The lowest byte of a colour number is red: 0x00FFFF has red 255, green 255 and
                // blue 0, so it is the yellow {255, 255, 0} that the paint test expects.
                p.textOut({3, 455}, "status", gui::Colour::fromColorRef(0x00FFFF));
                gui::endPaint(h);
            }
            // Each message gets 0 and none is handed to defWindowProc, so default handling, such
            // as that of WM_CLOSE, does not happen by itself.
            return gui::LRESULT{0};
        };
        EXPECT_TRUE(gui::registerClass(wc));
        window = gui::createWindow("Test", "Vurn", 400, 20, 880, 516);
    }

    std::vector<gui::UINT> messagesOfKind(gui::UINT kind) const {
        std::vector<gui::UINT> out;
        for (auto& m : received)
            if (m.message == kind) out.push_back(m.message);
        return out;
    }
};

TEST(GuiHeadless, CreationSendsCreateAndMakesControlsInTheirInitialStates) {
    Fixture f;
    ASSERT_NE(f.window, gui::kNoWindow);
    ASSERT_FALSE(f.received.empty());
    EXPECT_EQ(f.received.front().message, gui::WM_CREATE);
    EXPECT_EQ(f.recorder.windowTitle(), "Vurn");
    // The window is made from a position and a size but reported by its edges: 400 + 880 = 1280
    // and 20 + 516 = 536.
    EXPECT_EQ(f.recorder.windowRect(), (gui::Rect{400, 20, 1280, 536}));

    const auto controls = f.recorder.controls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].kind, gui::ControlSnapshot::Kind::CheckBox);
    EXPECT_TRUE(controls[0].enabled);
    EXPECT_FALSE(controls[0].checked);
    EXPECT_EQ(controls[1].text, "Re-read");
    EXPECT_FALSE(controls[1].enabled);
    EXPECT_EQ(controls[2].kind, gui::ControlSnapshot::Kind::Edit);
    EXPECT_FALSE(controls[2].enabled);
    EXPECT_EQ(controls[2].text, "");
    EXPECT_EQ(controls[2].background, std::nullopt);  // the procedure left WM_CTLCOLOREDIT to the layer
    EXPECT_EQ(gui::getDlgItem(f.window, kEditId), controls[2].handle);
    EXPECT_EQ(gui::getDlgItem(f.window, 0x8099), gui::kNoWindow);

    EXPECT_FALSE(f.recorder.windowVisible());
    EXPECT_TRUE(gui::showWindow(f.window));
    EXPECT_TRUE(f.recorder.windowVisible());
}

TEST(GuiHeadless, UnknownClassMakesNoWindow) {
    gui::gf_useHeadlessBackend();
    EXPECT_EQ(gui::createWindow("Nope", "x", 0, 0, 10, 40), gui::kNoWindow);
    // No window was made here, so the handle 1 belongs to nothing and the post must be refused.
    EXPECT_FALSE(gui::postMessage(1, kStart, 0, 0));
}

TEST(GuiHeadless, PostedMessagesFromManyThreadsArriveInOrderPerThreadAndEndTheLoop) {
    Fixture f(false);
    constexpr int kThreads = 4, kEach = 2000;  // more than a fixed-size wake queue would hold
    {
        // The threads are joined when this block ends, so the quit below is queued after all of
        // their 8000 messages.
        std::vector<std::jthread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) EXPECT_TRUE(gui::postMessage(f.window, kStart, t, i));
            });
    }
    gui::postMessage(f.window, kEnd, 7, 0);
    gui::postMessage(f.window, kStart, 99, 0);  // queued before the quit: still handled
    EXPECT_EQ(gui::runMessageLoop(), 7);
    ASSERT_EQ(f.received.back().message, kStart);
    EXPECT_EQ(f.received.back().wParam, 99u);
    // The marker is removed before counting, because its 99 is no thread number and would fail the
    // range check in the loop.
    f.received.pop_back();

    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (auto& m : f.received) {
        if (m.message != kStart) continue;
        ASSERT_LT(m.wParam, static_cast<gui::WPARAM>(kThreads));
        // next[t] is the number expected next from thread t. Messages of different threads may mix
        // freely, but a lost, doubled or swapped one within a thread breaks its sequence.
        EXPECT_EQ(m.lParam, next[m.wParam]++);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kEach);
}

TEST(GuiHeadless, LoopOnItsOwnThreadWakesForPostsFromOthers) {
    Fixture f(false);
    std::atomic<int> exitCode{-1};
    // The posts below may come before this loop has started or while it is already waiting; both
    // must work. The -1 cannot be mistaken for the expected 3.
    std::jthread ui([&] { exitCode = gui::runMessageLoop(); });
    gui::postMessage(f.window, kStart, 0, 0);
    gui::postMessage(f.window, kEnd, 3, 0);
    ui.join();
    EXPECT_EQ(exitCode.load(), 3);
    EXPECT_EQ(f.messagesOfKind(kStart).size(), 1u);
}

TEST(GuiHeadless, ControlChangesFromWorkerThreadsShowAtOnceAndMissingControlsAreIgnored) {
    Fixture f;
    const auto box = gui::getDlgItem(f.window, kBoxId);
    const auto edit = gui::getDlgItem(f.window, kEditId);
    std::jthread worker([&] {
        gui::setCheck(box, true);
        gui::enableWindow(edit, true);
        gui::setWindowText(edit, "300");
        gui::setWindowText(gui::kNoWindow, "ignored");
        gui::enableWindow(gui::getDlgItem(f.window, 0x8099), true);
        gui::setCheck(edit, true);  // not a check box: nothing
        // Read back in the worker itself, before any message is pumped, so the changes do not have
        // to wait for the window's thread.
        EXPECT_TRUE(gui::isChecked(box));
        EXPECT_EQ(gui::getWindowText(edit), "300");
    });
    worker.join();
    EXPECT_TRUE(f.recorder.pumpMessages());
    EXPECT_TRUE(f.recorder.control(kBoxId)->checked);
    EXPECT_TRUE(f.recorder.control(kEditId)->enabled);
    EXPECT_FALSE(f.recorder.control(kEditId)->checked);
    EXPECT_EQ(f.recorder.control(kEditId)->text, "300");
}

TEST(GuiHeadless, ClicksReachTheParentOnlyWhenEnabledAndLeaveTheBoxAlone) {
    Fixture f;
    // Drops what creation sent, so that the sizes below count clicks alone.
    f.received.clear();
    f.recorder.click(kBoxId);
    f.recorder.click(kButtonId);  // disabled at creation
    ASSERT_EQ(f.received.size(), 1u);
    EXPECT_EQ(f.received[0].message, gui::WM_COMMAND);
    EXPECT_EQ(gui::loWord(f.received[0].wParam), kBoxId);
    EXPECT_EQ(gui::hiWord(f.received[0].wParam), gui::BN_CLICKED);
    // A click is only reported to the parent. The tick changes when the procedure calls setCheck,
    // which this one does not.
    EXPECT_FALSE(f.recorder.control(kBoxId)->checked);

    gui::enableWindow(gui::getDlgItem(f.window, kButtonId), true);
    f.recorder.click(kButtonId);
    ASSERT_EQ(f.received.size(), 2u);
    EXPECT_EQ(gui::loWord(f.received[1].wParam), kButtonId);
}

TEST(GuiHeadless, EnterInASubclassedEditReachesItsProcedureWithTheTypedText) {
    Fixture f;
    const auto edit = gui::getDlgItem(f.window, kEditId);
    std::vector<std::string> entered;
    std::vector<gui::UINT> passedOn;
    // Declared before the call that fills it, because the new procedure refers to it and calls it
    // for everything except Enter.
    gui::WindowProc previous;
    previous = gui::setWindowProc(edit, [&](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) {
        if (m == gui::WM_CHAR && w == gui::kEnterKey) {
            entered.push_back(gui::getWindowText(h));
            return gui::LRESULT{0};
        }
        passedOn.push_back(m);
        return gui::callWindowProc(previous, h, m, w, l);
    });
    ASSERT_TRUE(previous);

    f.recorder.type(kEditId, "12");  // disabled: typing is refused
    f.recorder.pressEnter(kEditId);
    EXPECT_TRUE(entered.empty());

    gui::enableWindow(edit, true);
    f.recorder.type(kEditId, "12");
    f.recorder.pressEnter(kEditId);
    gui::sendMessage(edit, gui::WM_CHAR, 'x', 0);
    EXPECT_EQ(entered, std::vector<std::string>{"12"});
    // Exactly one message was passed on, the 'x' sent directly. The typed "12" reached the edit's
    // text without going through this procedure as characters.
    EXPECT_EQ(passedOn, std::vector<gui::UINT>{gui::WM_CHAR});
}

TEST(GuiHeadless, PaintRecordsWhatTheProcedureDraws) {
    Fixture f;
    const auto calls = f.recorder.paint();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, gui::PaintCall::Kind::Fill);
    EXPECT_EQ(calls[0].rect, (gui::Rect{0, 448, 880, 476}));
    EXPECT_EQ(calls[0].colour, (gui::Colour{50, 205, 50}));
    EXPECT_EQ(calls[1].points, (std::vector<gui::Point>{{0, 28}, {880, 28}}));
    EXPECT_EQ(calls[2].text, "status");
    EXPECT_EQ(calls[2].at, (gui::Point{3, 455}));
    EXPECT_EQ(calls[2].colour, (gui::Colour{255, 255, 0}));
    // Outside a paint the painter draws nothing.
    gui::beginPaint(f.window).fillRect({0, 0, 1, 1}, {});
    // Each paint gives its own list: again three calls, neither added to the earlier three nor
    // joined by the stray fill above.
    EXPECT_EQ(f.recorder.paint().size(), 3u);
}

TEST(GuiHeadless, InvalidationsFromAnyThreadAreRecorded) {
    Fixture f;
    // Creation may have left invalidations of its own, which would shift the positions checked
    // below.
    f.recorder.clearInvalidations();
    std::jthread worker([&] {
        gui::invalidateRect(f.window, gui::Rect{0, 448, 880, 476}, true);
        gui::invalidateRect(f.window, std::nullopt, true);
    });
    worker.join();
    const auto list = f.recorder.invalidations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (gui::Rect{0, 448, 880, 476}));
    // An invalidation without a rectangle is kept as an empty optional and not turned into the
    // window's own rectangle.
    EXPECT_FALSE(list[1].has_value());
}

TEST(GuiHeadless, CloseButtonOnlyAsksUnlessTheProcedureLetsItThrough) {
    Fixture f;
    gui::showWindow(f.window);
    f.recorder.pressCloseButton();
    EXPECT_EQ(f.received.back().message, gui::WM_CLOSE);
    EXPECT_TRUE(f.recorder.windowVisible());  // the procedure handled it: nothing else happens

    // Called directly, as the fixture's procedure does not pass WM_CLOSE on. The default handling
    // is what hides the window and sends WM_DESTROY.
    gui::defWindowProc(f.window, gui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(f.recorder.windowVisible());
    EXPECT_EQ(f.received.back().message, gui::WM_DESTROY);
}

TEST(GuiHeadless, WindowRectFollowsTheUserAndTopmostIsRecorded) {
    Fixture f;
    // 40000 does not fit a signed 16-bit number, so a position squeezed into half a message
    // parameter would come back wrong. The size is kept: 40000 + 880 = 40880 and -5 + 516 = 511.
    f.recorder.moveWindow(40000, -5);
    EXPECT_EQ(gui::getWindowRect(f.window), (gui::Rect{40000, -5, 40880, 511}));
    gui::setTopmost(f.window, true);
    EXPECT_TRUE(f.recorder.topmost());
}

}  // namespace
