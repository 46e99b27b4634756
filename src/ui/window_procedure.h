#pragma once
// The main window's procedure: creates the controls, paints, routes the commands of the
// controls, and serves the program's own messages. It runs on the window thread.
//   WM_APP+1  start (or restart) the run on the start-up thread
//   WM_APP+2  store the window position, flush the log, end the message loop with 0
//   WM_CLOSE  ask for the exit ("USER CLOSED SIM"); the window stays until WM_APP+2
#include <atomic>

#include "platform/gui/types.h"

namespace ui {

inline constexpr platform::gui::UINT kStartRunMessage = platform::gui::WM_APP + 1;
inline constexpr platform::gui::UINT kEndProgramMessage = platform::gui::WM_APP + 2;

// The window the procedure was last called for; the command handlers use it.
extern std::atomic<platform::gui::WindowHandle> g_lastWindow;

platform::gui::LRESULT gf_wndProc(platform::gui::WindowHandle window, platform::gui::UINT message,
                                  platform::gui::WPARAM wParam, platform::gui::LPARAM lParam);

}  // namespace ui
