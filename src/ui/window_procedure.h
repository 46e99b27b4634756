#pragma once
// The main window's procedure: creates the controls, paints, routes the commands of the
// controls, and serves the program's own messages (core/run/run_services.h: WM_APP+1 starts a
// run, WM_APP+2 ends the program).
#include <atomic>

#include "platform/gui/types.h"

namespace ui {

// The window the procedure was last called for; the command handlers use it.
extern std::atomic<platform::gui::WindowHandle> g_lastWindow;

// Inside a catch-all of a window or edit procedure: shows the exception in flight on the error
// line (a user error as it is, anything else after "gf_wndProc: "), so that the window goes on.
void gf_showProcedureException() noexcept;

platform::gui::LRESULT gf_wndProc(platform::gui::WindowHandle window, platform::gui::UINT message,
                                  platform::gui::WPARAM wParam, platform::gui::LPARAM lParam);

}  // namespace ui
