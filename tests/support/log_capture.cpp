/*
 * Opens the process-wide logger on a file in a temporary folder; text() flushes before reading,
 * while onDisk() does not.
 */
#include "support/log_capture.h"

#include "core/log.h"

namespace testsupport {

LogCapture::LogCapture() { core::g_logger.open(folder_ / "Log.txt"); }

LogCapture::~LogCapture() { core::g_logger.close(); }

std::string LogCapture::onDisk() const { return readText(folder_ / "Log.txt"); }

std::string LogCapture::text() const {
    core::g_logger.flush();
    return readText(folder_ / "Log.txt");
}

}  // namespace testsupport
