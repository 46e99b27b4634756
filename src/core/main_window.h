#pragma once
// The one main window: fixed in size, it shows the state of every subsystem in a painted
// status panel and carries the option controls. Its status and error lines are the
// user-visible message channel of every subsystem:
//
//   core::g_mainWindow.setStatusLine("Time shifted 5 minutes", true);  // shown, and logged
//   core::g_mainWindow.clearStatusLine();
//   core::g_mainWindow.showError("sys error 40: ...");  // red line, logged "Error {}"
//   core::g_mainWindow.showWarning("The settings file ... could not be read ...");
//   core::g_mainWindow.showProgress("Logging in to the traffic service ...");  // ... endProgress(same)
//
// Priority: an error line stays until its owner clears it; a warning stays until a newer
// warning replaces it, or for at least kWarningHold_ticks counted seconds (one that tells of a
// lasting condition, until its owner ends it); a progress line (work under way) stays until its
// owner ends it, but waits behind a warning; routine lines are logged but not shown meanwhile.
// Error and warning lines reach Log.txt at once (flushed).
//
// Display values: the subsystems that own them write them from their own threads (atomics
// and guarded texts) and then call invalidateBand() for the band that shows them; the painter
// reads them on the window thread. Lock order: the window's lock (guiMutex) before the log's.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gui/painter.h"
#include "platform/gui/types.h"

namespace core {

using platform::gui::Colour;
using platform::gui::Point;
using platform::gui::Rect;

// Colours of the window, from their 0x00BBGGRR values.
inline constexpr Colour kRed = Colour::fromColorRef(0x0000FF);
inline constexpr Colour kLightBlue = Colour::fromColorRef(0xFFCC99);
inline constexpr Colour kBlack = Colour::fromColorRef(0x000000);
inline constexpr Colour kGreen = Colour::fromColorRef(0x32CD32);
inline constexpr Colour kYellow = Colour::fromColorRef(0x00FFFF);
inline constexpr Colour kWhite = Colour::fromColorRef(0xFFFFFF);
inline constexpr Colour kGrey = Colour::fromColorRef(0xA0A0A0);

// The five horizontal bands of the client area.
inline constexpr Rect kTitleBand{0, 0, 880, 28};
inline constexpr Rect kSourcesBand{0, 28, 880, 112};
inline constexpr Rect kOptionsBand{0, 112, 880, 392};
inline constexpr Rect kParkingBand{0, 392, 880, 448};
inline constexpr Rect kStatusBand{0, 448, 880, 476};

inline constexpr int kMainWindowWidth_px = 880;
inline constexpr int kMainWindowHeight_px = 516;

// A text shown in the window, written by one thread and read by the painter.
class DisplayText {
public:
    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return text_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // ---- Status and error lines (any thread; never while holding guiMutex)
    // Shows the text (logged too when alsoLog and not empty); does nothing while an error shows.
    void setStatusLine(std::string_view text, bool alsoLog);
    void clearStatusLine() { setStatusLine({}, true); }
    // Shows the text as a warning on the status line (logged and flushed when alsoLog); routine
    // lines do not replace it for kWarningHold_ticks counted seconds, or, with UntilEnded, until
    // endWarning(text). Does nothing while an error shows.
    enum class WarningHold { TenSeconds, UntilEnded };
    void showWarning(std::string_view text, bool alsoLog = true, WarningHold hold = WarningHold::TenSeconds);
    // The condition the warning `text` told of is over: routine lines may replace it now.
    void endWarning(std::string_view text);
    // Shows the text (logged when alsoLog) for as long as the work it tells of runs: routine
    // lines do not replace it until endProgress(text). It is no warning: a warning still held
    // stays in front and the progress line follows when the warning's time is over.
    void showProgress(std::string_view text, bool alsoLog = true);
    // The work the progress line `text` told of is over: routine lines may replace it now.
    void endProgress(std::string_view text);
    // Shows the text as the error line in place of the status line and logs "Error {}" (flushed).
    void showError(std::string_view text);
    // Empties the error line and its hint (the owners of an error state do this before they retry).
    void clearError();
    // A second line under the error: what the user can do about it (where the key is entered).
    void setErrorHint(std::string_view text);
    std::string errorHint() const;
    // The program closes by itself in `seconds` (0: no countdown shown). Any thread.
    void setClosingCountdown(std::int32_t seconds);
    // The second line of the status band: the error's hint and the closing countdown; empty
    // when there is neither.
    std::string secondStatusLine() const;
    std::string statusText() const;
    std::string errorText() const;
    // One counted pass of the tick (once per simulator second): a status line expires
    // after 25 such passes.
    void countStatusTick();

    // Empties the display texts and puts the counters, flags and lamps back to their start
    // values (the status and error lines stay).
    void resetDisplayValues();

    // ---- Window
    // Called when the window closes, after MAIN_WINDOW_X/Y took the window's position:
    // a position on a limit is replaced by the one given (the value held before).
    void storeWindowPosition(std::int32_t x, std::int32_t y);
    // Repaints a band (or the whole window when nullopt) later on the window thread. Any thread.
    void invalidateBand(const std::optional<Rect>& band) const;

    // ---- Painting (window thread, inside WM_PAINT)
    void paint(platform::gui::Painter& dc);
    void paintSourcesPanel();
    void paintOptionsPanel();
    void paintParkingPanel();
    void drawText(int x, int y, std::string_view utf8, Colour colour);
    void drawLabel(int x, int y, std::string_view text, bool enabled) {
        drawText(x, y, text, enabled ? kBlack : kGrey);
    }

    // The nine segments of the options grid; the painter draws the first eight.
    static constexpr std::array<std::pair<Point, Point>, 9> kGridSegments{{
        {{0, 140}, {880, 140}}, {{0, 168}, {880, 168}}, {{0, 196}, {642, 196}},
        {{0, 224}, {642, 224}}, {{0, 252}, {880, 252}}, {{0, 280}, {880, 280}},
        {{0, 308}, {642, 308}}, {{0, 336}, {642, 336}}, {{642, 364}, {880, 364}},
    }};

    mutable std::mutex guiMutex;  // guards the status and error texts
    platform::gui::Painter* dc = nullptr;  // the paint in progress
    std::atomic<platform::gui::WindowHandle> hwnd{platform::gui::kNoWindow};

    // ---- Display values
    DisplayText userAircraftText;
    DisplayText parkingTextA;
    DisplayText parkingTextB;
    DisplayText parkingQfText;
    DisplayText simulatorText;
    DisplayText serviceText;
    DisplayText userStandText;
    DisplayText callsignQueryText;
    // Published by the airport and traffic code for the parking band: the park airport's
    // display text (empty = no park airport), its reserved stand, whether static parking is
    // being calculated, whether a park airport is active, airports waiting in TBLO.
    DisplayText parkAirportText;
    DisplayText reservedStandText;
    std::atomic<bool> parkingBusy{false};
    std::atomic<bool> parkAirportActive{false};
    std::atomic<std::int32_t> tbloAirportCount{0};

    std::atomic<float> staticAverageFit{-1.0F};
    std::atomic<float> liveAverageFit{-1.0F};
    std::atomic<std::int64_t> liveryCount{-1};
    std::atomic<std::int32_t> parkingRowY{399};
    std::atomic<std::uint32_t> statusTicks{0};
    std::atomic<std::uint32_t> statusSetAt{0};  // 0 = no status to expire

    std::atomic<std::int32_t> parkingUpdates{0};
    std::atomic<std::int32_t> liveCount{0};
    std::atomic<std::int32_t> simaddonCount{0};
    std::atomic<std::int32_t> thirdpCount{0};
    std::atomic<std::int32_t> maxPark{0};
    std::atomic<std::int32_t> parkedLive{0};
    std::atomic<std::int32_t> parkedStatic{0};
    std::atomic<std::int32_t> qnh{0};
    std::atomic<std::int32_t> standCount{0};
    std::atomic<std::int32_t> minutesToNextLoad{0};

    std::atomic<bool> helipadFlag{false};
    std::atomic<bool> serviceIdle{true};
    std::atomic<bool> serviceOn{false};
    // The traffic service cannot be reached, or a reader stopped with an error: the RT lamp is red
    // although a session is open.
    std::atomic<bool> serviceFault{false};
    std::atomic<bool> parkAirportOk{false};
    std::atomic<bool> simConnected{false};
    std::atomic<bool> simReady{false};
    std::atomic<bool> simLibraryMissing{false};  // no simulator can be reached: its client library is missing
    std::atomic<bool> userAircraftOk{true};
    std::atomic<bool> simaddonOk{true};
    std::atomic<bool> stubFlag{false};
    std::atomic<bool> reservedStandOk{false};
    std::atomic<bool> controlsEnabled{true};
    std::atomic<bool> parkingOk{true};
    std::atomic<bool> timeShiftShown{false};  // cleared when the time-shift controls are disabled

    std::atomic<bool> ready{false};  // set last in construction

    // Reader lamps: 1 = runs and its last answer carried data (green), 2 = started or the last
    // answer was empty (yellow), 3 = stopped (not shown).
    std::atomic<std::int32_t> trafficLamp{3};
    std::atomic<std::int32_t> weatherLamp{3};

    std::atomic<std::int32_t> closingIn_s{0};  // 0 = the program is not closing by itself

    // Counted seconds (statusTicks) for which a warning outranks routine status lines.
    static constexpr std::uint32_t kWarningHold_ticks = 10;

private:
    bool warningHeld() const;  // under guiMutex
    // A progress line under way that a lapsed warning, or nothing, hides: it is shown. Under guiMutex.
    void showPendingProgress();

    std::string statusText_;
    std::string errorText_;
    std::string errorHint_;
    // The warning on the status line, if any, and until when routine lines leave it alone.
    bool warningShown_ = false;
    bool warningUntilEnded_ = false;
    std::uint32_t warningHeldUntil_ = 0;
    // The work under way that the status line tells of (empty: none).
    std::string progressText_;
};

extern MainWindow g_mainWindow;

// Creates and shows the main window of the registered class `name` at the stored position.
bool initInstance(std::string_view name);

}  // namespace core
