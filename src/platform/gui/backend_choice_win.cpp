/*
 * Chooses the window backend on Windows: headless when VURN_HEADLESS is exactly "1", otherwise, as
 * with "true" or unset, the Win32 screen.
 */
#ifdef _WIN32
#include <cstdlib>
#include <string_view>

#include "platform/gui/backend.h"

namespace platform::gui {

void gf_useBackendFromEnvironment() {
    const char* headless = std::getenv("VURN_HEADLESS");
    // getenv gives null for an unset variable, which must not reach string_view.
    if (headless && std::string_view(headless) == "1") {
        gf_useHeadlessBackend();
    } else {
        gf_useWin32Backend();
    }
}

}  // namespace platform::gui
#endif
