#pragma once
// The one process-wide log, Log.txt in the working folder. Any thread may write;
// a line is written whole under the logger's mutex. Before gf_openLog (and after
// close) the writers do nothing.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace core {

extern const std::string g_errorPrefix;      // "===> "
extern const std::string g_logBackupSuffix;  // "0"
inline constexpr std::string_view kLogFileName = "Log.txt";
inline constexpr std::string_view kIndent = "          ";  // continuation lines

class Logger {
public:
    Logger() = default;
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void log(std::string_view text);
    void logIndented(std::string_view text);
    // "===> " + text, flushed at once.
    void logError(std::string_view text);
    // A warning (or an error shown on the window): the text, flushed at once, so that a user
    // who reads the log while the program runs sees it.
    void logWarning(std::string_view text);

    template <typename... Args>
    void logf(fmt::format_string<Args...> format, Args&&... args) {
        if (isOn()) log(fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void logWarningf(fmt::format_string<Args...> format, Args&&... args) {
        if (isOn()) logWarning(fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void logErrorf(fmt::format_string<Args...> format, Args&&... args) {
        if (isOn()) logError(fmt::format(format, std::forward<Args>(args)...));
    }

    bool isOn() const { return on_.load(std::memory_order_acquire); }
    void flush();

    // Truncate-opens the file; false when it cannot be opened.
    bool open(const std::filesystem::path& file);
    void close();

private:
    void write(std::string_view prefix, std::string_view text, bool flushNow);

    std::mutex mutex_;
    std::ofstream stream_;
    std::atomic<bool> on_{false};
};

extern Logger g_logger;

void gf_logLine(const std::string& text);

// Copies Log0.txt over Log00.txt, then Log.txt over Log0.txt (nothing is moved or deleted).
void lf_rotateLogFiles(const std::filesystem::path& logFile);

// Rotates, opens Log.txt and writes the banner "{} (utc) Vurn version {} for {}".
// Throws nwk::SysErrorException(40) when the file cannot be opened.
void gf_openLog(std::string_view simulatorName);

}  // namespace core
