#pragma once
// The "Check version" button: the version documents are fetched on a thread of their own,
// so the window keeps answering while the server is slow; the result goes to the status line.
#include <functional>

#include "updates/update_checks.h"

namespace ui {

// Disables the button and starts the check (nothing when one still runs). `check` gives the
// summary of what is newer and which versions the server did not give; "up to date" is said
// only when every version was given and none is newer.
void gf_startVersionCheck(std::function<updates::UpdateSummary()> check);

// Waits for a running check to end (tests, and the end of the program).
void gf_waitForVersionCheck();

}  // namespace ui
