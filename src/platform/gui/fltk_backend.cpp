// The FLTK backend. FLTK is touched on the UI thread only: the shared layer
// reaches it from other threads through wake() (Fl::awake), never by locking.
#ifndef _WIN32  // Windows draws with its own controls and GDI (win32_backend_win.cpp)
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdlib>
#include <map>

#include "platform/gui/backend.h"
#include "platform/gui/detail/backend_interface.h"

namespace platform::gui {

namespace {

constexpr int kControlTextSize = 12;

void setColour(Colour c) { fl_color(c.r, c.g, c.b); }

class FltkPainter final : public Painter {
public:
    FltkPainter() { setFont(Font{}); }

    void fillRect(const Rect& rect, Colour colour) override {
        if (rect.empty()) return;
        setColour(colour);
        fl_rectf(rect.left, rect.top, rect.width(), rect.height());
    }
    void polyline(std::span<const Point> points, Colour colour) override {
        setColour(colour);
        fl_line_style(FL_SOLID, 1);
        for (std::size_t i = 1; i < points.size(); ++i) {
            Point from = points[i - 1];
            Point to = points[i];
            if (i + 1 == points.size()) {  // the end point is not drawn: pull it in by one pixel
                to.x -= (to.x > from.x) - (to.x < from.x);
                to.y -= (to.y > from.y) - (to.y < from.y);
            }
            fl_line(from.x, from.y, to.x, to.y);
        }
        fl_line_style(0);
    }
    void textOut(Point topLeft, std::string_view utf8, Colour colour) override {
        setColour(colour);
        fl_draw(utf8.data(), static_cast<int>(utf8.size()), topLeft.x, topLeft.y + fl_height() - fl_descent());
    }
    void setFont(const Font& font) override { fl_font(font.bold ? FL_HELVETICA_BOLD : FL_HELVETICA, font.size_px); }
    int textWidth(std::string_view utf8) override {
        return static_cast<int>(fl_width(utf8.data(), static_cast<int>(utf8.size())));
    }
};

class MainFlWindow final : public Fl_Double_Window {
public:
    MainFlWindow(int x, int y, int w, int h, Colour background)
        : Fl_Double_Window(x, y, w, h), background_(background), requested_{x, y} {}

    // How far the first placement on the screen landed from where the window was asked to
    // be (window managers, or their absence, shift it a little). Taken off the position
    // read back, so a stored and restored position does not drift from start to start.
    Point placementOffset() const { return offset_; }

    void resize(int x, int y, int w, int h) override {
        if (shown() && !placed_) {
            placed_ = true;
            offset_ = {x - requested_.x, y - requested_.y};
        }
        Fl_Double_Window::resize(x, y, w, h);
    }

protected:
    void draw() override {
        setColour(background_);
        fl_rectf(0, 0, w(), h());
        FltkPainter painter;
        detail::paintMainWindow(painter);
        draw_children();
    }

private:
    Colour background_;
    Point requested_;
    Point offset_;
    bool placed_ = false;
};

// A plain (not automatic) check box: a click reports, the program sets the state.
class CheckBoxWidget final : public Fl_Widget {
public:
    CheckBoxWidget(WindowHandle handle, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), handle_(handle) {}
    bool checked = false;

protected:
    void draw() override {
        draw_box(FL_DOWN_BOX, active_r() ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
        if (checked) {
            fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
            fl_line_style(FL_SOLID, 2);
            fl_line(x() + 2, y() + h() / 2, x() + w() / 2 - 1, y() + h() - 3, x() + w() - 3, y() + 2);
            fl_line_style(0);
        }
    }
    int handle(int event) override {
        switch (event) {
            case FL_PUSH:
                return active_r() ? 1 : 0;
            case FL_RELEASE:
                if (active_r() && Fl::event_inside(this)) detail::onControlClicked(handle_);
                return 1;
            default:
                return Fl_Widget::handle(event);
        }
    }

private:
    WindowHandle handle_;
};

// Enter goes to the field's procedure and is consumed; typing updates the layer's model.
class EditWidget final : public Fl_Input {
public:
    EditWidget(WindowHandle handle, int x, int y, int w, int h) : Fl_Input(x, y, w, h), handle_(handle) {
        when(FL_WHEN_CHANGED);
        callback([](Fl_Widget* w, void*) {
            auto* self = static_cast<EditWidget*>(w);
            detail::onEditTextChanged(self->handle_, self->value());
        });
    }

protected:
    // As the system's bordered edit field draws itself on Windows: a one-pixel grey frame, and
    // the background its parent chose whether enabled or not (disabled, only the text is greyed).
    void draw() override {
        if (damage() & FL_DAMAGE_ALL) {
            fl_color(color());
            fl_rectf(x(), y(), w(), h());
            fl_color(fl_rgb_color(160, 160, 160));
            fl_rect(x(), y(), w(), h());
        }
        const Fl_Boxtype b = box();
        drawtext(x() + Fl::box_dx(b), y() + Fl::box_dy(b), w() - Fl::box_dw(b), h() - Fl::box_dh(b));
    }
    int handle(int event) override {
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            if (active_r()) detail::onEditEnter(handle_);
            return 1;
        }
        return Fl_Input::handle(event);
    }

private:
    WindowHandle handle_;
};

class FltkBackend final : public detail::Backend {
public:
    FltkBackend() { Fl::lock(); }  // once, before any other thread starts: enables Fl::awake
    ~FltkBackend() override {
        if (window_) {
            window_->hide();
            delete window_;  // with its widgets
        }
    }

    bool createMainWindow(const detail::MainWindowInfo& info) override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return false;
        const int clientHeight = info.outer.height() - kCaptionHeight_px;
        window_ = new MainFlWindow(info.outer.left, info.outer.top, info.outer.width(), clientHeight, info.background);
        window_->end();
        window_->copy_label(info.title.c_str());
        window_->size_range(info.outer.width(), clientHeight, info.outer.width(), clientHeight);
        window_->callback([](Fl_Widget*, void*) {
            // The close button asks; the program decides. Escape does nothing.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            detail::onCloseButton();
        });
        return true;
    }

    void createControl(WindowHandle handle, const detail::ControlState& state) override {
        if (!window_) return;
        const Rect& r = state.rect;
        Fl_Widget* widget = nullptr;
        switch (state.kind) {
            case detail::ControlKind::CheckBox:
                widget = new CheckBoxWidget(handle, r.left, r.top, r.width(), r.height());
                break;
            case detail::ControlKind::Button: {
                auto* button = new Fl_Button(r.left, r.top, r.width(), r.height());
                button->labelsize(kControlTextSize);
                button->callback([](Fl_Widget*, void* h) {
                    detail::onControlClicked(static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(h)));
                }, reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle)));
                widget = button;
                break;
            }
            case detail::ControlKind::Edit: {
                auto* edit = new EditWidget(handle, r.left, r.top, r.width(), r.height());
                edit->box(FL_BORDER_BOX);  // its frame's width; draw() paints it
                edit->textsize(kControlTextSize);
                if (state.background) edit->color(fl_rgb_color(state.background->r, state.background->g, state.background->b));
                widget = edit;
                break;
            }
        }
        window_->add(widget);
        widgets_[handle] = widget;
        syncControl(handle, state);
    }

    void syncControl(WindowHandle handle, const detail::ControlState& state) override {
        auto it = widgets_.find(handle);
        if (it == widgets_.end()) return;
        Fl_Widget* widget = it->second;
        if (state.enabled) {
            widget->activate();
        } else {
            widget->deactivate();
        }
        switch (state.kind) {
            case detail::ControlKind::CheckBox:
                static_cast<CheckBoxWidget*>(widget)->checked = state.checked;
                break;
            case detail::ControlKind::Button:
                widget->copy_label(state.text.c_str());
                break;
            case detail::ControlKind::Edit: {
                auto* edit = static_cast<Fl_Input*>(widget);
                if (state.text != edit->value()) edit->value(state.text.c_str());
                break;
            }
        }
        widget->redraw();
    }

    void setTitle(const std::string& title) override {
        if (window_) window_->copy_label(title.c_str());
    }
    bool show() override {
        if (!window_) return false;
        window_->show();
        if (topmost_) applyTopmost();
        return window_->shown();
    }
    void hide() override {
        if (window_) window_->hide();
    }
    bool paintNow() override {
        if (!window_) return false;
        // A window just shown is drawn only once the display has mapped it.
        if (window_->shown()) window_->wait_for_expose();
        window_->redraw();
        Fl::flush();
        return true;
    }
    void repaint(const Rect&) override {
        // The window is double-buffered and small: repaint it whole, without flicker.
        if (window_) window_->redraw();
    }
    void setTopmost(bool onTop) override {
        topmost_ = onTop;
        if (window_ && window_->shown()) applyTopmost();
    }
    std::optional<Point> position() override {
        if (!window_) return std::nullopt;
        const Point offset = window_->placementOffset();
        return Point{window_->x() - offset.x, window_->y() - offset.y};
    }
    void waitForEvents() override { Fl::wait(1e20); }
    void wake() override { Fl::awake(); }

private:
    // The window manager's "above" state (no portable FLTK call exists for it).
    void applyTopmost() {
        if (!fl_display) return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = fl_xid(window_);
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = topmost_ ? 1 : 0;  // add or remove
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
        event.xclient.data.l[3] = 1;
        XSendEvent(fl_display, DefaultRootWindow(fl_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(fl_display);
    }

    MainFlWindow* window_ = nullptr;  // owned by FLTK for the life of the process
    std::map<WindowHandle, Fl_Widget*> widgets_;
    bool topmost_ = false;
};

}  // namespace

void gf_useFltkBackend() { detail::resetWindowSystem(std::make_unique<FltkBackend>()); }

void gf_useBackendFromEnvironment() {
    const char* headless = std::getenv("VURN_HEADLESS");
    if (headless && std::string_view(headless) == "1") {
        gf_useHeadlessBackend();
    } else {
        gf_useFltkBackend();
    }
}

}  // namespace platform::gui

#endif
