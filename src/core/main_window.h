#pragma once
// The one main window: its status and error lines are the user-visible message
// channel of every subsystem (any thread):
//
//   core::g_mainWindow.setStatusLine("Close window button clicked, closing Vurn ...", false);
//   core::g_mainWindow.showError("sys error 40: Failed to write file Log.txt");
//
// Lock order: the window's lock (guiMutex) before the log's.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/painter.h"
#include "platform/gui/types.h"

namespace core {

using platform::gui::Colour;
using platform::gui::Point;
using platform::gui::Rect;

inline constexpr Colour kRed = Colour::fromColorRef(0x0000FF);
inline constexpr Colour kBlack = Colour::fromColorRef(0x000000);
inline constexpr Colour kGreen = Colour::fromColorRef(0x32CD32);
inline constexpr Colour kYellow = Colour::fromColorRef(0x00FFFF);

inline constexpr Rect kTitleBand{0, 0, 880, 28};
inline constexpr Rect kStatusBand{0, 448, 880, 476};

inline constexpr int kMainWindowWidth_px = 880;
inline constexpr int kMainWindowHeight_px = 516;

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows the text (logged too when alsoLog and not empty); does nothing while an error shows.
    void setStatusLine(std::string_view text, bool alsoLog);
    void clearStatusLine() { setStatusLine({}, true); }
    // Shows the text as the error line in place of the status line and logs "Error {}".
    void showError(std::string_view text);
    std::string statusText() const;
    std::string errorText() const;

    // Called when the window closes, after MAIN_WINDOW_X/Y took the window's position:
    // a position on a limit is replaced by the one given (the value held before).
    void storeWindowPosition(std::int32_t x, std::int32_t y);
    // Repaints a band (or the whole window when nullopt) later on the window thread. Any thread.
    void invalidateBand(const std::optional<Rect>& band) const;

    // Window thread, inside WM_PAINT.
    void paint(platform::gui::Painter& dc);

    mutable std::mutex guiMutex;  // guards the status and error texts
    std::atomic<platform::gui::WindowHandle> hwnd{platform::gui::kNoWindow};
    std::atomic<std::uint32_t> statusTicks{0};
    std::atomic<std::uint32_t> statusSetAt{0};  // 0 = no status to expire
    std::atomic<bool> ready{false};             // set last in construction

private:
    std::string statusText_;
    std::string errorText_;
};

extern MainWindow g_mainWindow;

// Creates and shows the main window of the registered class `name` at the stored position.
bool initInstance(std::string_view name);

}  // namespace core
