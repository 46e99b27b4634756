// The shared part of the window layer: classes, the main window, the model of
// the child controls, the posted-message queue and the loop. Backends only draw
// and report user input.
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/gui/detail/backend_interface.h"
#include "platform/gui/window.h"

namespace platform::gui {

// An empty rectangle adds nothing, so the other comes back unchanged and a pending area is not
// stretched towards it. Otherwise the result is the smallest rectangle around both: {0, 0, 10, 10}
// and {20, 5, 30, 15} give {0, 0, 30, 15}, which also covers ground that lies in neither.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

namespace {

using detail::ControlKind;
using detail::ControlState;

// The main window's handle is fixed at 1 and control handles count up from 2, so the two cannot
// collide.
constexpr WindowHandle kMainHandle = 1;

// A painter that draws nothing, for beginPaint outside a paint.
class NullPainter final : public Painter {
public:
    void fillRect(const Rect&, Colour) override {}
    void polyline(std::span<const Point>, Colour) override {}
    void textOut(Point, std::string_view, Colour) override {}
    void setFont(const Font&) override {}
    int textWidth(std::string_view) override { return 0; }
};

// Set by paintMainWindow for the length of one WM_PAINT and read by beginPaint. As it is per
// thread, a beginPaint on another thread finds null and gets the painter that draws nothing.
thread_local Painter* t_currentPainter = nullptr;

struct Control {
    ControlState state;
    WindowProc procedure;  // for edit fields: what Enter reaches
    bool dirty = false;    // state changed since the backend last saw it
};

// The whole model of the layer, guarded by one mutex that is not recursive. Functions copy what
// they need under it, release it, and only then call a window procedure or the backend. Calling a
// procedure with the mutex held would deadlock as soon as that procedure used the layer, for
// example through getWindowText.
class WindowSystem {
public:
    std::mutex mutex;
    std::unique_ptr<detail::Backend> backend;
    std::map<std::string, WindowClass, std::less<>> classes;

    // Main window (there is one).
    bool mainExists = false;
    bool mainVisible = false;
    std::string title;
    Rect outer;
    WindowProc mainProcedure;
    Colour background;

    std::map<WindowHandle, Control> controls;
    std::map<int, WindowHandle> controlById;
    WindowHandle nextHandle = kMainHandle + 1;
    // A set, so several changes to one control between two drains lead to a single sync with its
    // latest state.
    std::set<WindowHandle> dirtyControls;
    // Union of the invalidated areas not yet handed to the backend; nullopt when no repaint is
    // pending.
    std::optional<Rect> dirtyArea;
    bool titleDirty = false;
    // nullopt means no request is pending, which differs from a request for false. The last
    // request before a drain wins.
    std::optional<bool> topmostRequest;

    std::deque<Message> queue;
    std::atomic<bool> wakePending{false};
    // Set by the thread that creates the window and runs the loop; read by every poster.
    std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};

    bool onUiThread() const { return std::this_thread::get_id() == uiThread.load(); }

    // Called with the mutex NOT held; wakes the UI thread at most once per drain.
    void wakeUi() {
        // exchange gives the old value, so of several posters only the first finds false and wakes
        // the backend. The rest rely on that wake until the UI thread clears the flag.
        if (!wakePending.exchange(true) && backend) backend->wake();
    }
};

WindowSystem& sys() {
    static WindowSystem* instance = new WindowSystem;  // outlives every thread that may still post
    return *instance;
}

// Call with the mutex held: it reads mainExists and the control map without locking.
bool exists(const WindowSystem& s, WindowHandle h) {
    return (h == kMainHandle && s.mainExists) || s.controls.count(h) != 0;
}

// Marks a control changed; the backend is brought up to date on the UI thread.
void touchControl(WindowHandle h) {
    // On the UI thread the backend is updated before the call returns; another thread only wakes
    // the loop, which does the same work later. The handle plays no part, so the main window's
    // title and topmost changes can come through here too.
    auto& s = sys();
    if (s.onUiThread()) {
        detail::applyPendingUpdates();
    } else {
        s.wakeUi();
    }
    (void)h;
}

// `change` runs with the mutex held, so it may only edit the state it is given and must not call
// back into the layer. An unknown handle returns before anything is marked or woken.
template <typename Change>
void changeControl(WindowHandle h, Change change) {
    auto& s = sys();
    {
        std::lock_guard lock(s.mutex);
        auto it = s.controls.find(h);
        if (it == s.controls.end()) return;
        change(it->second.state);
        s.dirtyControls.insert(h);
    }
    // Outside the lock, because on the UI thread this runs applyPendingUpdates, which takes the
    // same mutex.
    touchControl(h);
}

// Works in a fixed order: reserve the handle and id, ask the parent for a background colour, store
// the control, then have the backend build the widget. Only the main window is accepted as parent,
// and only once it exists.
WindowHandle addControl(WindowHandle parent, ControlKind kind, int id, std::string_view text, const Rect& rect,
                        bool enabled) {
    auto& s = sys();
    ControlState state{kind, id, rect, std::string(text), enabled, false};
    WindowHandle h;
    {
        std::lock_guard lock(s.mutex);
        if (parent != kMainHandle || !s.mainExists) return kNoWindow;
        h = s.nextHandle++;
        // Entered before the colour question below, so that the parent's handler can already match
        // the handle in lParam with getDlgItem. A second control with the same id takes over the
        // lookup; the earlier one is then reached by its handle only.
        s.controlById[id] = h;
    }
    // As on the original platform, the parent chooses the background of its edit fields and boxes.
    if (kind == ControlKind::Edit || kind == ControlKind::CheckBox) {
        const UINT ask = kind == ControlKind::Edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
        // The mutex must be free here since the parent's procedure runs. The control is not in
        // `controls` yet, so a setCheck or setWindowText on it from that handler has no effect.
        state.background = controlColourOf(dispatchMessage({parent, ask, 0, static_cast<LPARAM>(h)}));
    }
    {
        std::lock_guard lock(s.mutex);
        s.controls[h] = Control{state, {}, false};
    }
    s.backend->createControl(h, state);
    return h;
}

}  // namespace

// ---- Backend-facing entry points ----------------------------------------------

namespace detail {

// Installs a backend and empties the model, making the calling thread the UI thread. Handles start
// again at 2, so one kept from before the reset may name a different control afterwards.
void resetWindowSystem(std::unique_ptr<Backend> backend) {
    auto& s = sys();
    std::unique_ptr<Backend> old;
    {
        std::lock_guard lock(s.mutex);
        old = std::move(s.backend);
        s.backend = std::move(backend);
        s.classes.clear();
        s.mainExists = s.mainVisible = false;
        s.title.clear();
        s.outer = {};
        s.mainProcedure = nullptr;
        s.controls.clear();
        s.controlById.clear();
        s.nextHandle = kMainHandle + 1;
        s.dirtyControls.clear();
        s.dirtyArea.reset();
        s.titleDirty = false;
        s.topmostRequest.reset();
        s.queue.clear();
        s.wakePending = false;
        s.uiThread.store(std::this_thread::get_id());
    }
    // Destroyed after the lock is released, so that a backend's destructor can still call into the
    // layer without deadlocking.
    old.reset();
}

// Must run on the UI thread: from elsewhere sendMessage would only post WM_PAINT, and the painter
// would be withdrawn before the message was handled. The previous painter is put back rather than
// null, so a paint nested in another leaves the outer one working.
void paintMainWindow(Painter& painter) {
    Painter* previous = t_currentPainter;
    t_currentPainter = &painter;
    sendMessage(kMainHandle, WM_PAINT, 0, 0);
    t_currentPainter = previous;
}

void onControlClicked(WindowHandle control) {
    int id;
    {
        auto& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.controls.find(control);
        // The model decides, not the widget: a click on a control that has been disabled since the
        // last sync is dropped here.
        if (it == s.controls.end() || !it->second.state.enabled || it->second.state.kind == ControlKind::Edit) return;
        id = it->second.state.id;
    }
    // The id travels in 16 bits, so 65537 would arrive as 1. The handle goes along in lParam.
    sendMessage(kMainHandle, WM_COMMAND, makeWParam(static_cast<std::uint16_t>(id), BN_CLICKED),
                static_cast<LPARAM>(control));
}

void onEditTextChanged(WindowHandle control, const std::string& text) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.controls.find(control);
    if (it != s.controls.end()) it->second.state.text = text;  // the widget has it already: not dirty
}

// Reaches the field's own procedure, not the parent's. Until setWindowProc gives the field one,
// dispatchMessage falls through to defWindowProc and Enter does nothing.
void onEditEnter(WindowHandle control) { sendMessage(control, WM_CHAR, kEnterKey, 0); }

// Only a request: the window goes away when the procedure passes WM_CLOSE on to defWindowProc, and
// stays when it handles the message itself.
void onCloseButton() { sendMessage(kMainHandle, WM_CLOSE, 0, 0); }

// Moves all pending changes from the model to the backend, and must run on the UI thread. It
// copies them under the lock and makes the backend calls after releasing it, so other threads can
// go on changing the model. Whatever they change meanwhile is marked again and goes out with the
// next call.
void applyPendingUpdates() {
    auto& s = sys();
    std::vector<std::pair<WindowHandle, ControlState>> changed;
    std::optional<Rect> area;
    std::optional<std::string> newTitle;
    std::optional<bool> topmost;
    {
        std::lock_guard lock(s.mutex);
        // Without a backend nothing is taken, so the changes stay pending.
        if (!s.backend) return;
        for (WindowHandle h : s.dirtyControls) {
            if (auto it = s.controls.find(h); it != s.controls.end()) changed.emplace_back(h, it->second.state);
        }
        s.dirtyControls.clear();
        // exchange reads and clears in one step, so a request is handed over once.
        area = std::exchange(s.dirtyArea, std::nullopt);
        if (std::exchange(s.titleDirty, false)) newTitle = s.title;
        topmost = std::exchange(s.topmostRequest, std::nullopt);
    }
    for (const auto& [h, state] : changed) s.backend->syncControl(h, state);
    if (newTitle) s.backend->setTitle(*newTitle);
    if (topmost) s.backend->setTopmost(*topmost);
    if (area) s.backend->repaint(*area);
}

WindowHandle mainWindowHandle() {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    return s.mainExists ? kMainHandle : kNoWindow;
}

std::optional<ControlState> controlState(WindowHandle control) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.controls.find(control);
    if (it == s.controls.end()) return std::nullopt;
    return it->second.state;
}

// Drains the whole queue at once, where getMessage takes one message. WM_QUIT comes out like the
// others, so the caller has to look for it. The calling thread becomes the UI thread.
std::vector<Message> takePostedMessages() {
    auto& s = sys();
    // Cleared before the queue is taken. In the reverse order, a message queued between the two
    // steps would find the flag still set, wake nobody and lie there until the next post.
    s.wakePending = false;
    std::lock_guard lock(s.mutex);
    s.uiThread.store(std::this_thread::get_id());
    std::vector<Message> out(s.queue.begin(), s.queue.end());
    s.queue.clear();
    return out;
}

Colour mainWindowBackground() {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    return s.background;
}

}  // namespace detail

// ---- Main window ---------------------------------------------------------------

bool registerClass(const WindowClass& windowClass) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    if (windowClass.name.empty() || !windowClass.procedure) return false;
    // emplace keeps an existing entry, so registering a name twice returns false and leaves the
    // first class in force.
    return s.classes.emplace(windowClass.name, windowClass).second;
}

WindowHandle createWindow(std::string_view className, std::string_view title, int x, int y, int width, int height) {
    auto& s = sys();
    detail::MainWindowInfo info;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.classes.find(className);
        if (it == s.classes.end() || s.mainExists || !s.backend) return kNoWindow;
        // Set before WM_CREATE is sent; otherwise sendMessage could take this thread for a foreign
        // one and post the message instead of running the procedure.
        s.uiThread.store(std::this_thread::get_id());
        s.title = std::string(title);
        // Stored as edges, not sizes: position (100, 50) with 400 x 300 becomes {100, 50, 500,
        // 350}.
        s.outer = {x, y, x + width, y + height};
        s.mainProcedure = it->second.procedure;
        s.background = it->second.background;
        info = {s.title, s.outer, s.background};
    }
    if (!s.backend->createMainWindow(info)) return kNoWindow;
    {
        std::lock_guard lock(s.mutex);
        // Must come before WM_CREATE, because addControl refuses a parent while mainExists is
        // false and the handler's controls would not be made.
        s.mainExists = true;
    }
    sendMessage(kMainHandle, WM_CREATE, 0, 0);
    return kMainHandle;
}

bool showWindow(WindowHandle window) {
    auto& s = sys();
    {
        std::lock_guard lock(s.mutex);
        if (window != kMainHandle || !s.mainExists) return false;
        s.mainVisible = true;
    }
    // Brings titles and control states up to date first, so the window does not appear with old
    // ones.
    detail::applyPendingUpdates();
    return s.backend->show();
}

bool updateWindow(WindowHandle window) {
    auto& s = sys();
    {
        std::lock_guard lock(s.mutex);
        if (window != kMainHandle || !s.mainExists) return false;
        // A hidden window has nothing to paint, which counts as success.
        if (!s.mainVisible) return true;
    }
    detail::applyPendingUpdates();
    return s.backend->paintNow();
}

// mainExists stays set, so a WM_DESTROY handler can still read controls and post messages. The
// loop is not ended here: that takes a postQuitMessage from the procedure.
void destroyWindow(WindowHandle window) {
    auto& s = sys();
    {
        std::lock_guard lock(s.mutex);
        if (window != kMainHandle || !s.mainExists) return;
        s.mainVisible = false;
    }
    s.backend->hide();
    sendMessage(kMainHandle, WM_DESTROY, 0, 0);
}

Rect getWindowRect(WindowHandle window) {
    auto& s = sys();
    std::optional<Point> where;
    // The user may have moved the window, so the UI thread asks the backend. Other threads get the
    // position stored last.
    if (s.onUiThread() && s.backend && window == kMainHandle) where = s.backend->position();
    std::lock_guard lock(s.mutex);
    if (window == kMainHandle && s.mainExists) {
        // Only the position is renewed and the size is kept: {100, 50, 500, 350} moved to (200,
        // 80) becomes {200, 80, 600, 380}.
        if (where) s.outer = {where->x, where->y, where->x + s.outer.width(), where->y + s.outer.height()};
        return s.outer;
    }
    if (auto it = s.controls.find(window); it != s.controls.end()) return it->second.state.rect;
    return {};
}

void setTopmost(WindowHandle window, bool onTop) {
    auto& s = sys();
    {
        std::lock_guard lock(s.mutex);
        if (window != kMainHandle || !s.mainExists) return;
        s.topmostRequest = onTop;
    }
    touchControl(window);
}

// ---- Messages ----------------------------------------------------------------

bool postMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = sys();
    detail::Backend* backend;
    {
        std::lock_guard lock(s.mutex);
        if (!exists(s, window)) return false;
        // Queued before wakeUi, or the UI thread could wake, find an empty queue and go back to
        // waiting.
        s.queue.push_back({window, message, wParam, lParam});
        backend = s.backend.get();
    }
    backend->notePosted({window, message, wParam, lParam});
    s.wakeUi();
    return true;
}

// Needs no window, unlike postMessage. WM_QUIT waits its turn in the same queue, so messages
// posted earlier are still dispatched.
void postQuitMessage(int exitCode) {
    auto& s = sys();
    detail::Backend* backend;
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back({kNoWindow, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
        backend = s.backend.get();
    }
    if (backend) backend->notePosted({kNoWindow, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    s.wakeUi();
}

LRESULT sendMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = sys();
    // Posting keeps a worker from waiting on the UI thread. The 0 says nothing about delivery: it
    // is also returned when the window does not exist.
    if (!s.onUiThread()) {
        postMessage(window, message, wParam, lParam);
        return 0;
    }
    return dispatchMessage({window, message, wParam, lParam});
}

// Each round brings the screen up to date, then takes one message, and waits only when the queue
// is empty. Control changes made before a message is taken are therefore shown before it is
// handled.
bool getMessage(Message& message) {
    auto& s = sys();
    for (;;) {
        s.wakePending = false;  // before draining: a post from now on wakes us again
        detail::applyPendingUpdates();
        {
            std::lock_guard lock(s.mutex);
            s.uiThread.store(std::this_thread::get_id());
            if (!s.queue.empty()) {
                message = s.queue.front();
                s.queue.pop_front();
                // The quit message is copied out and removed as well; runMessageLoop reads its
                // exit code from there after the false.
                return message.message != WM_QUIT;
            }
        }
        s.backend->waitForEvents();
    }
}

// The procedure is copied under the lock and called without it, so a handler may use the whole
// layer and even replace its own procedure while it runs.
LRESULT dispatchMessage(const Message& message) {
    auto& s = sys();
    WindowProc procedure;
    {
        std::lock_guard lock(s.mutex);
        if (message.window == kMainHandle && s.mainExists) {
            procedure = s.mainProcedure;
        } else if (auto it = s.controls.find(message.window); it != s.controls.end()) {
            procedure = it->second.procedure;
        } else if (message.window == kMainHandle && message.message == WM_CREATE) {
            procedure = s.mainProcedure;  // WM_CREATE comes before creation is complete
        }
    }
    // Reached for an unknown handle and for a control without a procedure; for those the answer is
    // simply 0.
    if (!procedure) return defWindowProc(message.window, message.message, message.wParam, message.lParam);
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

int runMessageLoop() {
    Message message;
    while (getMessage(message)) dispatchMessage(message);
    return static_cast<int>(message.wParam);
}

LRESULT defWindowProc(WindowHandle window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE && window == kMainHandle) destroyWindow(window);
    return 0;
}

// ---- Child controls ------------------------------------------------------------

WindowHandle createCheckBox(WindowHandle parent, int id, const Rect& rect) {
    return addControl(parent, ControlKind::CheckBox, id, {}, rect, true);
}

WindowHandle createButton(WindowHandle parent, int id, std::string_view caption, const Rect& rect) {
    return addControl(parent, ControlKind::Button, id, caption, rect, false);
}

WindowHandle createEdit(WindowHandle parent, int id, const Rect& rect) {
    return addControl(parent, ControlKind::Edit, id, {}, rect, false);
}

WindowHandle getDlgItem(WindowHandle parent, int id) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    if (parent != kMainHandle) return kNoWindow;
    auto it = s.controlById.find(id);
    return it == s.controlById.end() ? kNoWindow : it->second;
}

// An unknown handle gives an empty function, which callWindowProc accepts by falling back to
// defWindowProc.
WindowProc setWindowProc(WindowHandle control, WindowProc procedure) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    if (control == kMainHandle && s.mainExists) return std::exchange(s.mainProcedure, std::move(procedure));
    auto it = s.controls.find(control);
    if (it == s.controls.end()) return {};
    WindowProc previous = std::exchange(it->second.procedure, std::move(procedure));
    // A control starts without a procedure. Handing back a callable one lets the caller pass
    // messages on without testing for empty.
    if (!previous) previous = [](WindowHandle, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };  // the field's own
    return previous;
}

LRESULT callWindowProc(const WindowProc& procedure, WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : defWindowProc(window, message, wParam, lParam);
}

void enableWindow(WindowHandle control, bool enable) {
    changeControl(control, [enable](ControlState& c) { c.enabled = enable; });
}

void setCheck(WindowHandle checkBox, bool checked) {
    changeControl(checkBox, [checked](ControlState& c) {
        // Other kinds of control keep their state, as `checked` has no meaning for them.
        if (c.kind == ControlKind::CheckBox) c.checked = checked;
    });
}

void setWindowText(WindowHandle window, std::string_view utf8) {
    auto& s = sys();
    // The main window is not in the control map; its title has a field and a dirty mark of its
    // own.
    if (window == kMainHandle) {
        {
            std::lock_guard lock(s.mutex);
            if (!s.mainExists) return;
            s.title = std::string(utf8);
            s.titleDirty = true;
        }
        touchControl(window);
        return;
    }
    // Capturing the view by reference is enough, since the change runs before changeControl
    // returns and nothing keeps the lambda.
    changeControl(window, [&utf8](ControlState& c) { c.text = std::string(utf8); });
}

bool isEnabled(WindowHandle control) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    if (control == kMainHandle) return s.mainExists;
    auto it = s.controls.find(control);
    return it != s.controls.end() && it->second.state.enabled;
}

bool isChecked(WindowHandle checkBox) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.controls.find(checkBox);
    return it != s.controls.end() && it->second.state.checked;
}

std::string getWindowText(WindowHandle window) {
    auto& s = sys();
    std::lock_guard lock(s.mutex);
    if (window == kMainHandle) return s.mainExists ? s.title : std::string();
    auto it = s.controls.find(window);
    return it == s.controls.end() ? std::string() : it->second.state.text;
}

// ---- Painting ------------------------------------------------------------------

void invalidateRect(WindowHandle window, std::optional<Rect> area, bool) {
    auto& s = sys();
    detail::Backend* backend;
    {
        std::lock_guard lock(s.mutex);
        if (window != kMainHandle || !s.mainExists) return;
        // Client coordinates start below the caption: an outer size of 400 x 300 gives {0, 0, 400,
        // 271}.
        const Rect whole{0, 0, s.outer.width(), s.outer.height() - kCaptionHeight_px};
        const Rect r = area ? *area : whole;
        s.dirtyArea = s.dirtyArea ? unite(*s.dirtyArea, r) : r;
        backend = s.backend.get();
    }
    // The backend is told the area as the caller gave it, nullopt included, not the union that
    // will be repainted.
    backend->noteInvalidation(area);
    if (s.onUiThread()) {
        detail::applyPendingUpdates();
    } else {
        s.wakeUi();
    }
}

// The reference is good only until the paint in progress ends, so it must not be kept after
// WM_PAINT.
Painter& beginPaint(WindowHandle) {
    static NullPainter nothing;
    return t_currentPainter ? *t_currentPainter : nothing;
}

void endPaint(WindowHandle) {}

}  // namespace platform::gui
