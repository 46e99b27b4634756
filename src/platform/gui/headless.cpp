/*
 * Runs the window layer without a screen: the backend notes what the layer asks of it in a
 * recorder, and tests read that recorder or play the user through it. Control state, title and
 * rectangle stay in the layer and are asked for at each query, while visibility, creation order,
 * posted messages and invalidations are kept in the recorder under its mutex. Painting goes to a
 * painter that stores fills, lines and texts. The recorder calls the layer with its mutex
 * released, since the backend's methods lock the same mutex.
 */
#include "platform/gui/headless.h"

#include <condition_variable>

#include "platform/gui/detail/backend_interface.h"

namespace platform::gui {

namespace {

class RecordingPainter final : public Painter {
public:
    std::vector<PaintCall> calls;
    Font font;

    void fillRect(const Rect& rect, Colour colour) override {
        PaintCall c;
        c.kind = PaintCall::Kind::Fill;
        c.colour = colour;
        c.rect = rect;
        calls.push_back(std::move(c));
    }
    void polyline(std::span<const Point> points, Colour colour) override {
        PaintCall c;
        c.kind = PaintCall::Kind::Line;
        c.colour = colour;
        c.points.assign(points.begin(), points.end());
        calls.push_back(std::move(c));
    }
    void textOut(Point topLeft, std::string_view utf8, Colour colour) override {
        PaintCall c;
        c.kind = PaintCall::Kind::Text;
        c.colour = colour;
        c.at = topLeft;
        c.text = std::string(utf8);
        // Each text keeps the font in force when it was drawn, since setFont() itself leaves no
        // call behind.
        c.font = font;
        calls.push_back(std::move(c));
    }
    // The size also scales textWidth(): five bytes at the default 13 px give 5 * 13 / 2 = 32,
    // rounded down, and a character of two UTF-8 bytes counts as two.
    void setFont(const Font& f) override { font = f; }
    // A fixed advance keeps layout tests independent of installed fonts.
    int textWidth(std::string_view utf8) override { return static_cast<int>(utf8.size()) * font.size_px / 2; }
};

}  // namespace

// Stands outside the unnamed namespace because HeadlessRecorder befriends
// platform::gui::HeadlessBackend; inside, it would be a different class without access to the
// recorder's private members.
class HeadlessBackend final : public detail::Backend {
public:
    explicit HeadlessBackend(HeadlessRecorder& recorder) : recorder_(recorder) {}

    bool createMainWindow(const detail::MainWindowInfo&) override { return true; }
    void createControl(WindowHandle handle, const detail::ControlState&) override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.order_.push_back(handle);
    }
    void syncControl(WindowHandle, const detail::ControlState&) override {}
    void setTitle(const std::string&) override {}
    bool show() override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.visible_ = true;
        return true;
    }
    void hide() override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.visible_ = false;
    }
    // What is drawn here is dropped with the local painter; HeadlessRecorder::paint() is the call
    // that returns it.
    bool paintNow() override {
        RecordingPainter painter;
        detail::paintMainWindow(painter);
        return true;
    }
    void repaint(const Rect&) override {}
    void setTopmost(bool onTop) override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.topmost_ = onTop;
    }
    // Gives nullopt until moveWindow() has been called.
    std::optional<Point> position() override {
        std::lock_guard lock(recorder_.mutex_);
        return recorder_.movedTo_;
    }
    // The flag keeps a wake() that comes before the wait, which would otherwise be lost, and sends
    // a spurious wakeup back to sleep. It does not count: two wakes before one wait end that wait
    // only, and the next one blocks.
    void waitForEvents() override {
        std::unique_lock lock(wakeMutex_);
        wakeCondition_.wait(lock, [this] { return woken_; });
        woken_ = false;
    }
    void wake() override {
        {
            std::lock_guard lock(wakeMutex_);
            woken_ = true;
        }
        wakeCondition_.notify_one();
    }
    void notePosted(const Message& message) override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.posted_.push_back(message);
    }
    void noteInvalidation(const std::optional<Rect>& area) override {
        std::lock_guard lock(recorder_.mutex_);
        recorder_.invalidations_.push_back(area);
    }

private:
    HeadlessRecorder& recorder_;
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool woken_ = false;
};

bool HeadlessRecorder::windowExists() const { return detail::mainWindowHandle() != kNoWindow; }

bool HeadlessRecorder::windowVisible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

std::string HeadlessRecorder::windowTitle() const { return getWindowText(detail::mainWindowHandle()); }

Rect HeadlessRecorder::windowRect() const { return getWindowRect(detail::mainWindowHandle()); }

bool HeadlessRecorder::topmost() const {
    std::lock_guard lock(mutex_);
    return topmost_;
}

std::vector<ControlSnapshot> HeadlessRecorder::controls() const {
    std::vector<WindowHandle> order;
    {
        std::lock_guard lock(mutex_);
        // The copy lets the mutex go before the layer is asked about each control.
        order = order_;
    }
    std::vector<ControlSnapshot> out;
    for (WindowHandle h : order) {
        auto state = detail::controlState(h);
        // Nothing takes a handle out of order_, so one that the layer no longer has a state for is
        // passed over here.
        if (!state) continue;
        ControlSnapshot s;
        s.handle = h;
        s.kind = state->kind == detail::ControlKind::CheckBox ? ControlSnapshot::Kind::CheckBox
                 : state->kind == detail::ControlKind::Edit   ? ControlSnapshot::Kind::Edit
                                                              : ControlSnapshot::Kind::Button;
        s.id = state->id;
        s.rect = state->rect;
        s.text = state->text;
        s.enabled = state->enabled;
        s.checked = state->checked;
        s.background = state->background;
        out.push_back(std::move(s));
    }
    return out;
}

// Builds a snapshot of the whole list and gives the first match in creation order. The result is a
// copy, so it does not follow later changes.
std::optional<ControlSnapshot> HeadlessRecorder::control(int id) const {
    for (auto& c : controls())
        if (c.id == id) return c;
    return std::nullopt;
}

std::vector<PaintCall> HeadlessRecorder::paint() {
    RecordingPainter painter;
    // Updates still pending go in first, so that the picture shows them; paintNow() paints without
    // this step.
    detail::applyPendingUpdates();
    detail::paintMainWindow(painter);
    return std::move(painter.calls);
}

std::vector<std::optional<Rect>> HeadlessRecorder::invalidations() const {
    std::lock_guard lock(mutex_);
    return invalidations_;
}

void HeadlessRecorder::clearInvalidations() {
    std::lock_guard lock(mutex_);
    invalidations_.clear();
}

std::vector<Message> HeadlessRecorder::postedMessages() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

// With A, WM_QUIT and B in one batch, A is dispatched, the quit code is stored and B is not
// dispatched; pending updates are not applied either. Later calls return false at once and take no
// messages.
bool HeadlessRecorder::pumpMessages() {
    if (quitCode()) return false;
    for (const Message& m : detail::takePostedMessages()) {
        if (m.message == WM_QUIT) {
            std::lock_guard lock(mutex_);
            quitCode_ = static_cast<int>(m.wParam);
            return false;
        }
        dispatchMessage(m);
    }
    detail::applyPendingUpdates();
    return true;
}

std::optional<int> HeadlessRecorder::quitCode() const {
    std::lock_guard lock(mutex_);
    return quitCode_;
}

void HeadlessRecorder::click(int controlId) {
    detail::onControlClicked(getDlgItem(detail::mainWindowHandle(), controlId));
}

void HeadlessRecorder::type(int controlId, std::string_view utf8) {
    const WindowHandle h = getDlgItem(detail::mainWindowHandle(), controlId);
    // An unknown id or a disabled field makes this a silent no-op, so a test has to check the text
    // to know that the typing arrived.
    if (h == kNoWindow || !isEnabled(h)) return;
    detail::onEditTextChanged(h, std::string(utf8));
}

void HeadlessRecorder::pressEnter(int controlId) {
    const WindowHandle h = getDlgItem(detail::mainWindowHandle(), controlId);
    if (h == kNoWindow || !isEnabled(h)) return;
    detail::onEditEnter(h);
}

void HeadlessRecorder::pressCloseButton() { detail::onCloseButton(); }

// Changes only what the backend's position() reports; it posts no message and notes no
// invalidation.
void HeadlessRecorder::moveWindow(int x, int y) {
    std::lock_guard lock(mutex_);
    movedTo_ = Point{x, y};
}

// The reference returned is good until the next call, which destroys that recorder.
HeadlessRecorder& gf_useHeadlessBackend() {
    // A fresh recorder for each selection; the old one goes after its backend.
    static std::unique_ptr<HeadlessRecorder> current;
    auto recorder = std::make_unique<HeadlessRecorder>();
    detail::resetWindowSystem(std::make_unique<HeadlessBackend>(*recorder));
    current = std::move(recorder);
    return *current;
}

}  // namespace platform::gui
