#include "support/log_capture.h"

#include <stdexcept>

#include "core/log.h"

namespace testsupport {

LogCapture::LogCapture() {
    if (!core::g_logger.open(folder_ / "Log.txt")) throw std::runtime_error("cannot open the test log");
}

LogCapture::~LogCapture() { core::g_logger.close(); }

std::string LogCapture::text() const {
    core::g_logger.flush();
    return readFile(folder_ / "Log.txt");
}

}  // namespace testsupport
