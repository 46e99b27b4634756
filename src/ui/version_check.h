#pragma once
// The "Check version" button: the version documents are fetched on a thread of their own,
// so the window keeps answering while the server is slow; the result goes to the status line.
#include <functional>
#include <string>

namespace ui {

// Disables the button and starts the check (nothing when one still runs). `check` gives the
// summary of what is newer ("" when nothing) or throws when the server could not be asked.
void gf_startVersionCheck(std::function<std::string()> check);

// Waits for a running check to end (tests, and the end of the program).
void gf_waitForVersionCheck();

}  // namespace ui
