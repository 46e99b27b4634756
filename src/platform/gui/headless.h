#pragma once
// The headless backend: nothing reaches a screen, and everything a user would
// see is recorded so that tests can check it. The test thread acts as the UI
// thread: it pumps the posted messages, clicks, types and paints.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/gui/types.h"
#include "platform/gui/window.h"

namespace platform::gui {

struct ControlSnapshot {
    enum class Kind { CheckBox, Button, Edit };
    WindowHandle handle = kNoWindow;
    Kind kind = Kind::Button;
    int id = 0;
    Rect rect;
    std::string text;
    bool enabled = false;
    bool checked = false;
    std::optional<Colour> background;
};

struct PaintCall {
    enum class Kind { Fill, Line, Text };
    Kind kind = Kind::Fill;
    Colour colour;
    Rect rect;                  // Fill
    std::vector<Point> points;  // Line (a polyline)
    Point at;                   // Text: top-left
    std::string text;           // Text
    Font font;                  // Text
};

class HeadlessRecorder {
public:
    // ---- What the user sees
    bool windowExists() const;
    bool windowVisible() const;
    std::string windowTitle() const;
    Rect windowRect() const;
    bool topmost() const;
    // The controls in creation order, with their current state.
    std::vector<ControlSnapshot> controls() const;
    std::optional<ControlSnapshot> control(int id) const;
    // Runs WM_PAINT now and returns what it drew.
    std::vector<PaintCall> paint();
    // Every invalidateRect since the start (nullopt = the whole window).
    std::vector<std::optional<Rect>> invalidations() const;
    void clearInvalidations();
    // Every message posted since the start, in order (also those already handled).
    std::vector<Message> postedMessages() const;

    // ---- What the user does (on the calling thread, which is the UI thread)
    // Dispatches the messages posted so far (not those posted while it runs);
    // false once the quit message was met, whose code quitCode() then gives.
    bool pumpMessages();
    std::optional<int> quitCode() const;
    // A click on a check box or button: WM_COMMAND when it is enabled.
    void click(int controlId);
    // Typing into an enabled edit field replaces its text; Enter then reaches its procedure.
    void type(int controlId, std::string_view utf8);
    void pressEnter(int controlId);
    void pressCloseButton();
    // The user drags the window.
    void moveWindow(int x, int y);

private:
    friend class HeadlessBackend;
    mutable std::mutex mutex_;
    bool visible_ = false;
    bool topmost_ = false;
    std::optional<Point> movedTo_;
    std::vector<std::optional<Rect>> invalidations_;
    std::vector<Message> posted_;
    std::optional<int> quitCode_;
    std::vector<WindowHandle> order_;
};

}  // namespace platform::gui
