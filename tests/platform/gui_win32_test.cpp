// The Win32 backend with the system's own windows (under Wine in the tests, with a display:
// scripts/test-windows runs under Xvfb). The user's clicks and keys are the controls' own
// messages, posted to them and pumped by the layer's loop as a user's would be.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// The layer's names first: <windows.h> makes macros of the same message names.
#include "platform/gui/backend.h"
#include "platform/gui/window.h"

#include <windows.h>

namespace gui = platform::gui;

namespace {

constexpr int kBoxId = 0x8001, kButtonId = 0x8002, kEditId = 0x8003;
constexpr gui::UINT kFromWorker = WM_APP + 1, kLastFromWorker = WM_APP + 2;
constexpr gui::Colour kFieldColour = gui::Colour::fromColorRef(0xFFCC99);
constexpr gui::Colour kStatusGreen = gui::Colour::fromColorRef(0x32CD32);
constexpr gui::Rect kStatusBand{0, 448, 880, 476};
constexpr int kLoopTimeoutCode = -99;

// Ends the loop under test if what should end it never comes.
class LoopGuard {
public:
    LoopGuard()
        : thread_([this](std::stop_token stop) {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, stop, std::chrono::seconds(20), [] { return false; }))
                  if (!stop.stop_requested()) gui::postQuitMessage(kLoopTimeoutCode);
          }) {}

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;  // last: stopped and joined first
};

int lf_runLoop() {
    LoopGuard guard;
    return gui::runMessageLoop();
}

COLORREF lf_colorRef(gui::Colour c) { return RGB(c.r, c.g, c.b); }

COLORREF lf_pixel(HWND hwnd, int x, int y) {
    HDC dc = ::GetDC(hwnd);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(hwnd, dc);
    return colour;
}

// Where a control's face shows its caption: inside its 4-pixel edge, every pixel that differs
// from the face (the colour left of the caption) by more than a third of the strongest
// difference, so that a grey caption and a black one of the same glyphs give the same mask.
struct CaptionMask {
    int width = 0;
    std::vector<bool> ink;
    int left = -1, right = -1;  // the columns of the first and the last ink

    double overlapWith(const CaptionMask& other) const {
        int both = 0, either = 0;
        for (std::size_t i = 0; i < ink.size() && i < other.ink.size(); ++i) {
            both += ink[i] && other.ink[i];
            either += ink[i] || other.ink[i];
        }
        return either == 0 ? 0.0 : static_cast<double>(both) / either;
    }
};

CaptionMask lf_captionMask(HWND control) {
    RECT r{};
    ::GetClientRect(control, &r);
    HDC dc = ::GetDC(control);
    const COLORREF face = ::GetPixel(dc, 4, r.bottom / 2);
    const auto difference = [face](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(face)) + std::abs(GetGValue(c) - GetGValue(face)) +
               std::abs(GetBValue(c) - GetBValue(face));
    };
    std::vector<int> differences(static_cast<std::size_t>(r.right * r.bottom), 0);
    int strongest = 0;
    for (int y = 4; y < r.bottom - 4; ++y)
        for (int x = 4; x < r.right - 4; ++x)
            strongest = std::max(strongest, differences[y * r.right + x] = difference(::GetPixel(dc, x, y)));
    ::ReleaseDC(control, dc);
    CaptionMask mask{r.right, std::vector<bool>(differences.size(), false)};
    for (std::size_t i = 0; i < differences.size(); ++i) {
        if (strongest == 0 || differences[i] * 3 <= strongest) continue;
        mask.ink[i] = true;
        const int x = static_cast<int>(i) % r.right;
        if (mask.left < 0 || x < mask.left) mask.left = x;
        mask.right = std::max(mask.right, x);
    }
    return mask;
}

// The main window with a check box, a button and an edit field whose Enter procedure records.
struct Win32Window {
    std::vector<gui::Message> received;
    std::vector<std::string> entered;  // the field's text at each Enter
    std::vector<std::thread::id> workerMessageThreads;
    std::vector<gui::WPARAM> workerMessages;
    bool toggleOnClick = true;  // the procedure sets the box, as the program's does
    int paints = 0;
    int statusWidth = 0;
    gui::WindowHandle window = gui::kNoWindow;
    gui::WindowProc editPrevious;
    HWND hwnd = nullptr;

    Win32Window() {
        gui::gf_useWin32Backend();
        gui::WindowClass wc;
        wc.name = "Test";
        wc.procedure = [this](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) {
            return procedure(h, m, w, l);
        };
        EXPECT_TRUE(gui::registerClass(wc));
        // The process id in the title: other test programs under the same Wine make the same window.
        const std::string title = "Vurn test " + std::to_string(::GetCurrentProcessId());
        window = gui::createWindow("Test", title, 400, 20, 880, 516);
        if (window == gui::kNoWindow) return;
        hwnd = ::FindWindowW(L"Vurn", std::wstring(title.begin(), title.end()).c_str());
        const auto edit = gui::getDlgItem(window, kEditId);
        editPrevious = gui::setWindowProc(edit, [this](gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) {
            if (m == WM_CHAR && w == gui::kEnterKey) {
                entered.push_back(gui::getWindowText(h));
                gui::postQuitMessage(0);
                return gui::LRESULT{0};
            }
            return gui::callWindowProc(editPrevious, h, m, w, l);
        });
    }

    // The windows go while the test still runs, not with the process.
    ~Win32Window() { gui::gf_useHeadlessBackend(); }
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    gui::LRESULT procedure(gui::WindowHandle h, gui::UINT m, gui::WPARAM w, gui::LPARAM l) {
        received.push_back({h, m, w, l});
        switch (m) {
            case WM_CREATE:
                gui::createCheckBox(h, kBoxId, {5, 121, 17, 133});
                gui::createButton(h, kButtonId, "Re-read", {758, 369, 848, 389});
                gui::createEdit(h, kEditId, {217, 231, 317, 247});
                return 0;
            case WM_CTLCOLOREDIT:
                return gui::controlColourResult(kFieldColour);
            case WM_COMMAND:
                if (gui::loWord(w) == kBoxId && toggleOnClick)
                    gui::setCheck(gui::getDlgItem(h, kBoxId), !gui::isChecked(gui::getDlgItem(h, kBoxId)));
                gui::postQuitMessage(gui::loWord(w));
                return 0;
            case kFromWorker:
                workerMessages.push_back(w);
                workerMessageThreads.push_back(std::this_thread::get_id());
                return 0;
            case kLastFromWorker:
                gui::postQuitMessage(static_cast<int>(w));
                return 0;
            case WM_PAINT: {
                auto& painter = gui::beginPaint(h);
                painter.fillRect(kStatusBand, kStatusGreen);
                painter.setFont({13, true});
                painter.textOut({3, 455}, "Status: Zürich", gui::Colour::fromColorRef(0x00FFFF));
                statusWidth = painter.textWidth("Status: Zürich");
                gui::endPaint(h);
                ++paints;
                return 0;
            }
            default:
                return gui::defWindowProc(h, m, w, l);
        }
    }

    HWND native(int id) const { return ::GetDlgItem(hwnd, id); }
    std::wstring nativeText(int id) const {
        wchar_t text[256] = {};
        ::GetWindowTextW(native(id), text, 256);
        return text;
    }
};

#define SKIP_WITHOUT_WINDOW(f) \
    if ((f).window == gui::kNoWindow) GTEST_SKIP() << "no window could be made (Wine needs a display)"

TEST(GuiWin32, ControlsAreTheSystemsOwnInTheirPlacesAndInitialStates) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_NE(f.hwnd, nullptr);
    ASSERT_EQ(f.received.front().message, static_cast<gui::UINT>(WM_CREATE));
    EXPECT_EQ(::IsWindowVisible(f.hwnd), FALSE);  // until shown
    ASSERT_TRUE(gui::showWindow(f.window));
    EXPECT_NE(::IsWindowVisible(f.hwnd), FALSE);

    // The client area is the layer's: the outer size less the caption.
    RECT client{};
    ::GetClientRect(f.hwnd, &client);
    EXPECT_EQ(client.right, 880);
    EXPECT_EQ(client.bottom, 516 - gui::kCaptionHeight_px);
    EXPECT_EQ(gui::getWindowRect(f.window), (gui::Rect{400, 20, 1280, 536}));

    struct Expected {
        int id;
        const wchar_t* className;
        RECT place;
        bool enabled;
    };
    for (const Expected& e : {Expected{kBoxId, L"Button", {5, 121, 17, 133}, true},
                              Expected{kButtonId, L"Button", {758, 369, 848, 389}, false},
                              Expected{kEditId, L"Edit", {217, 231, 317, 247}, false}}) {
        SCOPED_TRACE(e.id);
        HWND control = f.native(e.id);
        ASSERT_NE(control, nullptr);
        wchar_t className[32] = {};
        ::GetClassNameW(control, className, 32);
        EXPECT_EQ(::lstrcmpiW(className, e.className), 0);
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(HWND_DESKTOP, f.hwnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, e.place.left);
        EXPECT_EQ(r.top, e.place.top);
        EXPECT_EQ(r.right, e.place.right);
        EXPECT_EQ(r.bottom, e.place.bottom);
        EXPECT_EQ(::IsWindowEnabled(control) != FALSE, e.enabled);
    }
    EXPECT_EQ(f.nativeText(kButtonId), L"Re-read");
    EXPECT_EQ(::SendMessageW(f.native(kBoxId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST(GuiWin32, ACheckBoxClickReachesTheProcedureOnceAndTheBoxTogglesOnce) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    // The box itself does not change on a click: with a procedure that leaves it, it stays clear.
    f.toggleOnClick = false;
    ::PostMessageW(f.native(kBoxId), BM_CLICK, 0, 0);
    EXPECT_EQ(lf_runLoop(), kBoxId);
    EXPECT_EQ(::SendMessageW(f.native(kBoxId), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    f.toggleOnClick = true;
    f.received.clear();
    ::PostMessageW(f.native(kButtonId), BM_CLICK, 0, 0);  // disabled: nothing
    ::PostMessageW(f.native(kBoxId), BM_CLICK, 0, 0);
    EXPECT_EQ(lf_runLoop(), kBoxId);

    int commands = 0;
    for (const auto& m : f.received)
        if (m.message == WM_COMMAND) ++commands;
    EXPECT_EQ(commands, 1);
    EXPECT_TRUE(gui::isChecked(gui::getDlgItem(f.window, kBoxId)));
    EXPECT_EQ(::SendMessageW(f.native(kBoxId), BM_GETCHECK, 0, 0), BST_CHECKED);  // not toggled back by the box
}

TEST(GuiWin32, TypingAndEnterInAnEditRunItsCommandAndEnterGoesNoFurther) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    const auto edit = gui::getDlgItem(f.window, kEditId);

    // Disabled: Enter runs nothing; the click after it ends the loop.
    ::PostMessageW(f.native(kEditId), WM_CHAR, VK_RETURN, 1);
    ::PostMessageW(f.native(kBoxId), BM_CLICK, 0, 0);
    EXPECT_EQ(lf_runLoop(), kBoxId);
    EXPECT_TRUE(f.entered.empty());

    gui::enableWindow(edit, true);
    EXPECT_NE(::IsWindowEnabled(f.native(kEditId)), FALSE);
    for (wchar_t c : std::wstring(L"Zü 150")) ::PostMessageW(f.native(kEditId), WM_CHAR, c, 1);
    // Enter as the keyboard sends it: the loop's translation makes the WM_CHAR.
    const LPARAM enterScan = static_cast<LPARAM>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(f.native(kEditId), WM_KEYDOWN, VK_RETURN, enterScan | 1);
    ::PostMessageW(f.native(kEditId), WM_KEYUP, VK_RETURN, enterScan | 1 | (3LL << 30));
    EXPECT_EQ(lf_runLoop(), 0);
    EXPECT_EQ(f.entered, std::vector<std::string>{"Z\xC3\xBC 150"});
    EXPECT_EQ(gui::getWindowText(edit), "Z\xC3\xBC 150");
    EXPECT_EQ(f.nativeText(kEditId), L"Zü 150");  // no line break or carriage return got in
}

TEST(GuiWin32, WorkerThreadsPostMessagesAndChangeControlsWithoutWaitingForTheWindow) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    constexpr int kMessages = 2000;
    const auto box = gui::getDlgItem(f.window, kBoxId);
    const auto edit = gui::getDlgItem(f.window, kEditId);
    const auto button = gui::getDlgItem(f.window, kButtonId);
    {
        // Joined before the loop runs: the posts and changes must not wait for the window thread.
        std::jthread worker([&] {
            for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(gui::postMessage(f.window, kFromWorker, i, 0));
            gui::setCheck(box, true);
            gui::enableWindow(edit, true);
            gui::setWindowText(edit, "Zürich");
            gui::enableWindow(button, true);
            gui::setWindowText(f.window, "Vurn — worker");
            gui::setTopmost(f.window, true);
            gui::postMessage(f.window, kLastFromWorker, 5, 0);
        });
    }
    EXPECT_EQ(lf_runLoop(), 5);
    ASSERT_EQ(f.workerMessages.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(f.workerMessages[i], static_cast<gui::WPARAM>(i));
    for (auto id : f.workerMessageThreads) EXPECT_EQ(id, std::this_thread::get_id());

    EXPECT_EQ(::SendMessageW(f.native(kBoxId), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_NE(::IsWindowEnabled(f.native(kEditId)), FALSE);
    EXPECT_NE(::IsWindowEnabled(f.native(kButtonId)), FALSE);
    EXPECT_EQ(f.nativeText(kEditId), L"Zürich");
    wchar_t title[64] = {};
    ::GetWindowTextW(f.hwnd, title, 64);
    EXPECT_STREQ(title, L"Vurn — worker");
    EXPECT_NE(::GetWindowLongW(f.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    gui::setTopmost(f.window, false);  // on the window thread: at once
    EXPECT_EQ(::GetWindowLongW(f.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST(GuiWin32, TextsSetByAWorkerWhileTheLoopRunsEndWithTheLastOne) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    const auto edit = gui::getDlgItem(f.window, kEditId);
    gui::enableWindow(edit, true);
    constexpr int kTexts = 3000;
    std::jthread worker([&] {
        for (int i = 0; i < kTexts; ++i) {
            gui::setWindowText(edit, std::to_string(i));
            gui::postMessage(f.window, kFromWorker, i, 0);
        }
        gui::postMessage(f.window, kLastFromWorker, 6, 0);
    });
    EXPECT_EQ(lf_runLoop(), 6);
    worker.join();
    // The field's own reports of the layer's texts never bring back an older one.
    const std::string last = std::to_string(kTexts - 1);
    EXPECT_EQ(gui::getWindowText(edit), last);
    EXPECT_EQ(f.nativeText(kEditId), std::wstring(last.begin(), last.end()));
}

TEST(GuiWin32, AnInvalidatedBandIsPaintedByTheProcedureThroughGdi) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    ASSERT_TRUE(gui::updateWindow(f.window));
    const int paintsAfterShow = f.paints;
    EXPECT_GE(paintsAfterShow, 1);

    gui::invalidateRect(f.window, kStatusBand, true);
    ASSERT_TRUE(gui::updateWindow(f.window));
    EXPECT_EQ(f.paints, paintsAfterShow + 1);
    EXPECT_GT(f.statusWidth, 50);  // measured in the real font
    EXPECT_LT(f.statusWidth, 200);
    EXPECT_EQ(lf_pixel(f.hwnd, 870, 470), lf_colorRef(kStatusGreen));  // the band, right of the text
    EXPECT_EQ(lf_pixel(f.hwnd, 870, 400), RGB(0, 0, 0));               // the class background elsewhere

    ASSERT_TRUE(gui::updateWindow(f.window));  // nothing invalid: nothing painted
    EXPECT_EQ(f.paints, paintsAfterShow + 1);

    // The parent's colour for the edit field is its background.
    gui::enableWindow(gui::getDlgItem(f.window, kEditId), true);
    ::UpdateWindow(f.native(kEditId));
    EXPECT_EQ(lf_pixel(f.native(kEditId), 90, 8), lf_colorRef(kFieldColour));
}

// A disabled button's caption is the enabled one's in grey, whole: the system's drawing of a
// disabled caption under Wine cut its last pixels off ("Re-reac").
TEST(GuiWin32, ADisabledButtonShowsItsWholeCaption) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    ASSERT_TRUE(gui::updateWindow(f.window));
    HWND button = f.native(kButtonId);
    ASSERT_EQ(::IsWindowEnabled(button), FALSE);
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const CaptionMask disabled = lf_captionMask(button);

    gui::enableWindow(gui::getDlgItem(f.window, kButtonId), true);
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const CaptionMask enabled = lf_captionMask(button);

    // The caption as measured in the button's own font, centred, fits inside the edges.
    HDC dc = ::GetDC(button);
    const HGDIOBJ original = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, L"Re-read", 7, &extent);
    ::SelectObject(dc, original);
    ::ReleaseDC(button, dc);
    EXPECT_GT(extent.cx, 20);
    EXPECT_LE(extent.cx + 8, enabled.width) << "the button is narrower than its caption";
    ASSERT_GE(enabled.left, 0) << "no caption drawn";
    EXPECT_GE(enabled.right - enabled.left + 1, extent.cx - 4);

    EXPECT_GE(disabled.overlapWith(enabled), 0.9)
        << "disabled caption columns " << disabled.left << ".." << disabled.right << ", enabled " << enabled.left
        << ".." << enabled.right;
    EXPECT_NEAR(disabled.left, enabled.left, 1);
    EXPECT_NEAR(disabled.right, enabled.right, 1);
}

TEST(GuiWin32, TheCloseButtonAsksTheProcedureWhichDecides) {
    Win32Window f;
    SKIP_WITHOUT_WINDOW(f);
    ASSERT_TRUE(gui::showWindow(f.window));
    f.received.clear();
    ::SendMessageW(f.hwnd, WM_CLOSE, 0, 0);
    // The procedure passed it on: the layer hid the window and sent WM_DESTROY.
    ASSERT_EQ(f.received.size(), 2u);
    EXPECT_EQ(f.received[0].message, static_cast<gui::UINT>(WM_CLOSE));
    EXPECT_EQ(f.received[1].message, static_cast<gui::UINT>(WM_DESTROY));
    EXPECT_EQ(::IsWindowVisible(f.hwnd), FALSE);
}

}  // namespace
#endif
