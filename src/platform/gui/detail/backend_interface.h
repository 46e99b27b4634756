#pragma once
// What the shared window layer asks of a backend. Every call but wake() and
// noteInvalidation() is made on the UI thread without the layer's lock held.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/painter.h"
#include "platform/gui/types.h"
#include "platform/gui/window.h"

namespace platform::gui::detail {

enum class ControlKind { CheckBox, Button, Edit };

struct ControlState {
    ControlKind kind = ControlKind::Button;
    int id = 0;
    Rect rect;
    std::string text;  // caption of a button, contents of an edit field
    bool enabled = true;
    bool checked = false;
    std::optional<Colour> background;  // the parent's answer to WM_CTLCOLOREDIT/STATIC
};

struct MainWindowInfo {
    std::string title;
    Rect outer;       // screen position and outer size
    Colour background;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool createMainWindow(const MainWindowInfo& info) = 0;
    virtual void createControl(WindowHandle handle, const ControlState& state) = 0;
    virtual void syncControl(WindowHandle handle, const ControlState& state) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual bool show() = 0;
    virtual void hide() = 0;
    // Paint now, when visible (updateWindow).
    virtual bool paintNow() = 0;
    // Schedule a repaint of the area (client coordinates).
    virtual void repaint(const Rect& area) = 0;
    virtual void setTopmost(bool onTop) = 0;
    // Current top-left of the window on the screen, when the backend knows better than the layer.
    virtual std::optional<Point> position() = 0;
    // Blocks until wake() was called or user input was handled.
    virtual void waitForEvents() = 0;
    // Any thread, never blocks: makes waitForEvents return.
    virtual void wake() = 0;
    // Any thread: an area was invalidated (the headless recorder keeps a list).
    virtual void noteInvalidation(const std::optional<Rect>& area) { (void)area; }
    // Any thread: a message was posted (the headless recorder keeps a list).
    virtual void notePosted(const Message& message) { (void)message; }
};

// Shared layer entry points for backends (UI thread).
void resetWindowSystem(std::unique_ptr<Backend> backend);
// Runs WM_PAINT on the main window's procedure with this painter.
void paintMainWindow(Painter& painter);
// User input, as the backend sees it.
void onControlClicked(WindowHandle control);
void onEditTextChanged(WindowHandle control, const std::string& text);
void onEditEnter(WindowHandle control);
void onCloseButton();
// Applies the queued control changes and invalidations to the backend now.
void applyPendingUpdates();
WindowHandle mainWindowHandle();
std::optional<ControlState> controlState(WindowHandle control);
// Empties the posted-message queue (headless pumping).
std::vector<Message> takePostedMessages();
Colour mainWindowBackground();

}  // namespace platform::gui::detail
