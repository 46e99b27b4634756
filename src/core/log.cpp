/*
 * Writes the log through one shared Logger whose mutex guards the stream, so lines from different
 * threads do not mix. gf_openLog first moves the earlier logs into two backups, then opens a new
 * file and writes the banner; the order matters because opening truncates. Text logged while no
 * file is open is dropped.
 */
#include "core/log.h"

#include <ctime>

#include "core/errors.h"
#include "core/product.h"
#include "core/time_text.h"
#include "core/version.h"
#include "platform/os/files.h"

namespace core {

const std::string g_errorPrefix = "===> ";
const std::string g_logBackupSuffix = "0";

// Defined after the two strings and therefore destroyed before them, so the error prefix outlives
// the logger.
Logger g_logger;

Logger::~Logger() { close(); }

void Logger::write(std::string_view prefix, std::string_view text, bool flushNow) {
    if (!isOn()) return;
    std::lock_guard lock(mutex_);
    if (!stream_.is_open()) return;  // closed while we waited for the lock
    stream_ << prefix << text << '\n';
    if (flushNow) stream_.flush();
}

void Logger::log(std::string_view text) { write({}, text, false); }
void Logger::logIndented(std::string_view text) { write(kIndent, text, false); }
// Errors and warnings are flushed at once so that they reach the file even if the process dies
// next; plain lines may wait in the buffer.
void Logger::logError(std::string_view text) { write(g_errorPrefix, text, true); }
void Logger::logWarning(std::string_view text) { write({}, text, true); }

void Logger::flush() {
    if (!isOn()) return;
    std::lock_guard lock(mutex_);
    stream_.flush();
}

bool Logger::open(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    if (stream_.is_open()) stream_.close();
    stream_.clear();
    stream_.open(file, std::ios::out | std::ios::trunc);
    // A failed reopen leaves on_ as it was; write() still drops its lines because it tests the
    // stream itself.
    if (!stream_.is_open()) {
        stream_.clear();
        return false;
    }
    on_.store(true, std::memory_order_release);
    return true;
}

void Logger::close() {
    std::lock_guard lock(mutex_);
    // Cleared under the lock together with the stream, so a thread waiting in write() finds the
    // stream closed when its turn comes.
    on_.store(false, std::memory_order_release);
    if (stream_.is_open()) {
        stream_.flush();
        stream_.close();
    }
}

void gf_logLine(const std::string& text) { g_logger.log(text); }

// For "run.log" the backup is "run0.log" and the oldest "run00.log". A name without a dot is not
// rotated.
void lf_rotateLogFiles(const std::filesystem::path& logFile) {
    const std::string name = logFile.string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return;
    const std::string backup = name.substr(0, dot) + g_logBackupSuffix + name.substr(dot);
    const auto dot2 = backup.rfind('.');
    const std::string oldest = backup.substr(0, dot2) + g_logBackupSuffix + backup.substr(dot2);
    const auto copy = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code error;
        if (!platform::gf_copyFileReplacing(from, to, error))
            throw std::filesystem::filesystem_error("cannot copy the log", from, to, error);
    };
    // The older copy moves first, otherwise the newer log would overwrite it. A failed copy
    // throws, which stops gf_openLog before it truncates a log that has no backup yet.
    if (std::filesystem::exists(backup)) copy(backup, oldest);
    if (std::filesystem::exists(name)) copy(name, backup);
}

void gf_openLog(std::string_view simulatorName) {
    const std::filesystem::path file{std::string(kLogFileName)};
    lf_rotateLogFiles(file);
    if (!g_logger.open(file)) throw nwk::SysErrorException(40, "Failed to write file " + file.string());
    g_logger.logf("{} (utc) {} version {} for {}", gf_timeText(std::time(nullptr)), kProductShortName,
                  gf_versionToText(g_programVersion), simulatorName);
    g_logger.flush();  // the start is a milestone: the banner is on disk even if the process dies
}

}  // namespace core
