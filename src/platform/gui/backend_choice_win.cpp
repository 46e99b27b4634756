#ifdef _WIN32
#include "platform/gui/backend.h"

namespace platform::gui {

// The Windows build draws no window yet: it always runs headless.
void gf_useBackendFromEnvironment() { gf_useHeadlessBackend(); }

}  // namespace platform::gui
#endif
