// The Win32 backend: the main window, its child controls and its painting are the system's
// own. Every window here belongs to the thread that chose the backend and runs the loop (the
// UI thread); other threads reach it only through wake(), a PostMessageW that never blocks.
#ifdef _WIN32
#include <map>
#include <memory>
#include <string>

// The layer's names first: <windows.h> makes macros of the same message names.
#include "platform/gui/backend.h"
#include "platform/gui/detail/backend_interface.h"
#include "platform/gui/gdi_painter_win.h"
#include "platform/os/wide_text.h"

#include <windows.h>

namespace platform::gui {

namespace {

constexpr wchar_t kMainClassName[] = L"Vurn";
// Caption and system menu, no sizing border, no minimise or maximise box; the children are
// clipped so that a repaint of a band does not paint over the controls in it.
constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | BS_CHECKBOX;  // a click does not change the box
// A push button whose face the window draws (WM_DRAWITEM): the system's own drawing of a
// disabled caption (Wine's, from a bitmap as wide as the text's measured extent) cuts the
// caption's last pixels off ("Re-reac").
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
// Posted to the message-only window to end a wait; handled by nobody.
constexpr UINT kWakeMessage = WM_APP + 0x3FFF;
constexpr Font kControlFont{12, false};

struct NativeControl {
    WindowHandle handle = kNoWindow;
    detail::ControlKind kind = detail::ControlKind::Button;
    HWND hwnd = nullptr;
    WNDPROC previous = nullptr;  // an edit field's own procedure, which the Enter procedure replaced
    std::optional<Colour> background;
};

std::string lf_windowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return gf_fromWide(text);
}

NativeControl* lf_controlOf(HWND hwnd) {
    return hwnd ? reinterpret_cast<NativeControl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

// Enter runs the field's command through the layer and goes no further; the rest is the field's own.
LRESULT CALLBACK lf_editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    NativeControl* control = lf_controlOf(hwnd);
    if (!control) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_CHAR && wParam == VK_RETURN) {
        if (::IsWindowEnabled(hwnd)) detail::onEditEnter(control->handle);
        return 0;
    }
    return ::CallWindowProcW(control->previous, hwnd, message, wParam, lParam);
}

class Win32Backend final : public detail::Backend {
public:
    Win32Backend() : instance_(::GetModuleHandleW(nullptr)) {
        wakeWindow_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
    }

    ~Win32Backend() override {
        if (main_) {
            ::SetWindowLongPtrW(main_, GWLP_USERDATA, 0);  // the layer has moved on: tell it nothing more
            ::DestroyWindow(main_);                         // and its controls
        }
        if (classRegistered_) ::UnregisterClassW(kMainClassName, instance_);
        if (background_) ::DeleteObject(background_);
        if (wakeWindow_) ::DestroyWindow(wakeWindow_);
    }

    bool createMainWindow(const detail::MainWindowInfo& info) override {
        background_ = ::CreateSolidBrush(detail::toColorRef(info.background));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Win32Backend::mainProc;
        wc.hInstance = instance_;
        wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background_;  // erases each invalidated band
        wc.lpszClassName = kMainClassName;
        if (!::RegisterClassExW(&wc)) return false;
        classRegistered_ = true;

        // The layer's client area is the outer size less a caption of kCaptionHeight_px; the
        // frame is made around that area, so that every control and band lands where it does
        // in the other backends.
        RECT outer{0, 0, info.outer.width(), info.outer.height() - kCaptionHeight_px};
        ::AdjustWindowRectEx(&outer, kMainStyle, FALSE, 0);
        main_ = ::CreateWindowExW(0, kMainClassName, gf_toWide(info.title).c_str(), kMainStyle, info.outer.left,
                                  info.outer.top, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  instance_, this);
        return main_ != nullptr;
    }

    void createControl(WindowHandle handle, const detail::ControlState& state) override {
        if (!main_) return;
        const wchar_t* className = state.kind == detail::ControlKind::Edit ? L"Edit" : L"button";
        const DWORD style = state.kind == detail::ControlKind::CheckBox ? kCheckBoxStyle
                            : state.kind == detail::ControlKind::Button ? kButtonStyle
                                                                         : kEditStyle;
        const Rect& r = state.rect;
        HWND hwnd = ::CreateWindowExW(0, className, gf_toWide(state.text).c_str(), style, r.left, r.top, r.width(),
                                      r.height(), main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(state.id)),
                                      instance_, nullptr);
        if (!hwnd) return;
        auto control = std::make_unique<NativeControl>(NativeControl{handle, state.kind, hwnd, nullptr, state.background});
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(kControlFont)), FALSE);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
        if (state.kind == detail::ControlKind::Edit) {
            control->previous = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&lf_editProc)));
        }
        controls_[handle] = std::move(control);
        syncControl(handle, state);
    }

    void syncControl(WindowHandle handle, const detail::ControlState& state) override {
        auto it = controls_.find(handle);
        if (it == controls_.end()) return;
        HWND hwnd = it->second->hwnd;
        ::EnableWindow(hwnd, state.enabled);
        switch (state.kind) {
            case detail::ControlKind::CheckBox:
                ::SendMessageW(hwnd, BM_SETCHECK, state.checked ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case detail::ControlKind::Button:
            case detail::ControlKind::Edit:
                // Setting an edit field's own text again would move its caret to the start.
                if (lf_windowText(hwnd) != state.text) {
                    // The field reports the change (EN_CHANGE) at once; it is the layer's own text,
                    // and reading it back could undo a newer one that a worker set meanwhile.
                    settingText_ = true;
                    ::SetWindowTextW(hwnd, gf_toWide(state.text).c_str());
                    settingText_ = false;
                }
                break;
        }
    }

    void setTitle(const std::string& title) override {
        if (main_) ::SetWindowTextW(main_, gf_toWide(title).c_str());
    }
    bool show() override {
        if (!main_) return false;
        ::ShowWindow(main_, SW_SHOWNORMAL);
        return ::IsWindowVisible(main_) != FALSE;
    }
    void hide() override {
        if (main_) ::ShowWindow(main_, SW_HIDE);
    }
    bool paintNow() override { return main_ && ::UpdateWindow(main_) != FALSE; }
    void repaint(const Rect& area) override {
        if (!main_) return;
        const RECT r{area.left, area.top, area.right, area.bottom};
        ::InvalidateRect(main_, &r, TRUE);
    }
    void setTopmost(bool onTop) override {
        if (main_)
            ::SetWindowPos(main_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    std::optional<Point> position() override {
        RECT r{};
        if (!main_ || !::GetWindowRect(main_, &r)) return std::nullopt;
        return Point{r.left, r.top};
    }

    // One message (waiting for it), then whatever else is queued, user input and paints alike.
    void waitForEvents() override {
        MSG message{};
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) return;
        handle(message);
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) break;  // nobody posts it here; the layer has its own
            handle(message);
        }
    }
    void wake() override {
        if (wakeWindow_) ::PostMessageW(wakeWindow_, kWakeMessage, 0, 0);
    }

private:
    void handle(const MSG& message) {
        if (message.hwnd == wakeWindow_ && message.message == kWakeMessage) return;
        ::TranslateMessage(&message);  // key presses become WM_CHAR, Enter among them
        ::DispatchMessageW(&message);
    }

    static LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        return self->onMainMessage(hwnd, message, wParam, lParam);
    }

    LRESULT onMainMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint{};
                HDC dc = ::BeginPaint(hwnd, &paint);
                {
                    detail::GdiPainter painter(dc, fonts_);
                    detail::paintMainWindow(painter);
                }
                ::EndPaint(hwnd, &paint);
                return 0;
            }
            case WM_COMMAND: {
                NativeControl* control = ownControl(reinterpret_cast<HWND>(lParam));
                if (!control) break;
                const UINT code = HIWORD(wParam);
                if (control->kind == detail::ControlKind::Edit) {
                    if (code == EN_CHANGE && !settingText_)
                        detail::onEditTextChanged(control->handle, lf_windowText(control->hwnd));
                } else if (code == BN_CLICKED) {
                    detail::onControlClicked(control->handle);
                }
                return 0;
            }
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC: {
                // The colour the window's procedure chose for the control when it was made.
                NativeControl* control = ownControl(reinterpret_cast<HWND>(lParam));
                if (!control || !control->background) break;
                HDC dc = reinterpret_cast<HDC>(wParam);
                const COLORREF colour = detail::toColorRef(*control->background);
                ::SetBkMode(dc, OPAQUE);
                ::SetBkColor(dc, colour);
                ::SetDCBrushColor(dc, colour);
                return reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
            }
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                NativeControl* control = ownControl(item->hwndItem);
                if (!control || control->kind != detail::ControlKind::Button) break;
                drawButton(*item);
                return TRUE;
            }
            case WM_CLOSE:
                detail::onCloseButton();  // the program decides whether and when the window goes
                return 0;
            default:
                break;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // The system's push-button face, and the caption centred in the whole face: grey while the
    // button is disabled, one pixel down and right while it is pressed.
    void drawButton(const DRAWITEMSTRUCT& item) {
        HDC dc = item.hDC;
        const bool pressed = (item.itemState & ODS_SELECTED) != 0;
        RECT face = item.rcItem;
        ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        const int saved = ::SaveDC(dc);
        ::SelectObject(dc, fonts_.get(kControlFont));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        RECT caption = item.rcItem;
        if (pressed) ::OffsetRect(&caption, 1, 1);
        const std::wstring text = gf_toWide(lf_windowText(item.hwndItem));
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (item.itemState & ODS_FOCUS) {
            RECT focus = item.rcItem;
            ::InflateRect(&focus, -3, -3);
            ::DrawFocusRect(dc, &focus);
        }
        ::RestoreDC(dc, saved);
    }

    NativeControl* ownControl(HWND hwnd) {
        NativeControl* control = lf_controlOf(hwnd);
        if (!control || ::GetParent(hwnd) != main_) return nullptr;
        return control;
    }

    HINSTANCE instance_;
    HWND wakeWindow_ = nullptr;  // message-only, owned by the UI thread
    HWND main_ = nullptr;
    bool classRegistered_ = false;
    bool settingText_ = false;  // the layer sets a control's text: not the user's typing
    HBRUSH background_ = nullptr;
    detail::GdiFonts fonts_;
    std::map<WindowHandle, std::unique_ptr<NativeControl>> controls_;
};

}  // namespace

void gf_useWin32Backend() { detail::resetWindowSystem(std::make_unique<Win32Backend>()); }

}  // namespace platform::gui
#endif
