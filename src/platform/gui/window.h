#pragma once
// The window layer: one main window with child controls, a window procedure on
// the window (UI) thread, posted messages and a message loop, shaped after the
// original platform's window API.
//
// Threads:
//  - The UI thread is the one that creates the main window and runs the loop.
//    Window procedures, edit procedures and painting run there only.
//  - postMessage, postQuitMessage, invalidateRect, enableWindow, setCheck,
//    setWindowText and setTopmost may be called from any thread. They never
//    block on the UI thread: they update the layer's model of the control at
//    once (so isChecked/isEnabled/getWindowText see the change when the call
//    returns) and the screen follows on the UI thread, in call order.
//  - The backend (FLTK, Win32 or headless) is chosen once at start, before any window
//    exists: see backend.h.
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/painter.h"
#include "platform/gui/types.h"

namespace platform::gui {

struct WindowClass {
    std::string name;
    WindowProc procedure;
    Colour background{0, 0, 0};  // erases the client area before each paint
};

struct Message {
    WindowHandle window = kNoWindow;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// ---- Main window ---------------------------------------------------------

bool registerClass(const WindowClass& windowClass);

// Creates the main window of a registered class (hidden until showWindow).
// Sends WM_CREATE to the class's procedure before it returns, so controls made
// there exist afterwards. (x, y) is the window's position, width x height its
// outer size with the caption; the client area is width x (height - kCaptionHeight_px).
// The window has a fixed size. kNoWindow when the class is unknown or the
// window cannot be made.
WindowHandle createWindow(std::string_view className, std::string_view title, int x, int y, int width, int height);
inline constexpr int kCaptionHeight_px = 29;

bool showWindow(WindowHandle window);
// Paints the window now (WM_PAINT) when it is visible; true on success.
bool updateWindow(WindowHandle window);
// Hides the window and sends it WM_DESTROY.
void destroyWindow(WindowHandle window);
// Outer rectangle in screen coordinates (left and top as given to createWindow or moved by the user).
Rect getWindowRect(WindowHandle window);
// Keeps the window above the others (or not). Any thread.
void setTopmost(WindowHandle window, bool onTop);

// ---- Messages --------------------------------------------------------------

// Queues a message for the window's procedure (FIFO with the other posted
// messages). Any thread; never blocks. False when the window does not exist.
bool postMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the message loop after the messages posted before it; getMessage then gives `exitCode`.
void postQuitMessage(int exitCode);
// UI thread: calls the window's procedure at once and returns its result.
// From another thread it is posted instead and gives 0.
LRESULT sendMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the next message, meanwhile handling user input and repainting.
// False for the quit message, whose wParam is the exit code.
bool getMessage(Message& message);
LRESULT dispatchMessage(const Message& message);
// getMessage/dispatchMessage until the quit message; returns its exit code.
int runMessageLoop();
// What a procedure returns for messages it does not handle. WM_CLOSE destroys the window.
LRESULT defWindowProc(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Child controls (created on the UI thread, normally in WM_CREATE) ----------

// A plain check box: a click sends WM_COMMAND(id, BN_CLICKED) to the parent and
// does not change the box; the program sets the state with setCheck. Enabled.
WindowHandle createCheckBox(WindowHandle parent, int id, const Rect& rect);
// A push button: a click sends WM_COMMAND(id, BN_CLICKED). Enter never presses it. Disabled at creation.
WindowHandle createButton(WindowHandle parent, int id, std::string_view caption, const Rect& rect);
// A one-line edit field with a border; it scrolls sideways. Enter sends
// WM_CHAR(kEnterKey) to the field's procedure (see setWindowProc). Disabled and empty at creation.
WindowHandle createEdit(WindowHandle parent, int id, const Rect& rect);

// The child of `parent` with the control id; kNoWindow when there is none.
WindowHandle getDlgItem(WindowHandle parent, int id);
// Replaces a control's procedure and returns the previous one (pass on what you
// do not handle with callWindowProc).
WindowProc setWindowProc(WindowHandle control, WindowProc procedure);
LRESULT callWindowProc(const WindowProc& procedure, WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

// Any thread; a missing control (kNoWindow or unknown) is a harmless no-op.
void enableWindow(WindowHandle control, bool enable);
void setCheck(WindowHandle checkBox, bool checked);
void setWindowText(WindowHandle window, std::string_view utf8);

// Any thread: the layer's current state of a control (false/empty for a missing one).
bool isEnabled(WindowHandle control);
bool isChecked(WindowHandle checkBox);
std::string getWindowText(WindowHandle window);

// ---- Painting ----------------------------------------------------------------

// Any thread, never blocks: the area (the whole client area when empty) is
// repainted later on the UI thread. `erase` is accepted for the original's shape;
// every paint erases with the class background.
void invalidateRect(WindowHandle window, std::optional<Rect> area, bool erase);

// Inside WM_PAINT: the painter of the paint in progress (outside a paint, one that draws nothing).
Painter& beginPaint(WindowHandle window);
void endPaint(WindowHandle window);

}  // namespace platform::gui
