/*
 * Runs the given check on a worker thread, one at a time, and turns its summary or its exception
 * into a status line. g_checkRunning tells whether a check is under way, while g_checkThread keeps
 * the thread until the next start or gf_waitForVersionCheck joins it. The mutex guards that thread
 * object; the worker does not take it, so a join made under the lock cannot block on it.
 */
#include "ui/version_check.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/product.h"
#include "platform/gui/window.h"

namespace ui {

namespace {

std::mutex g_checkThreadMutex;
std::thread g_checkThread;
std::atomic<bool> g_checkRunning{false};

void lf_runCheck(const std::function<updates::UpdateSummary()>& check) {
    try {
        const updates::UpdateSummary summary = check();
        // News comes first: when one document is newer and another got no answer, only the newer
        // one is reported.
        if (!summary.line.empty()) {
            core::DATA_CHECKED_AT_DATE.setValue("");  // the next start runs the daily checks
            core::DATA_CHECKED_AT_DATE.save();
            core::g_mainWindow.setStatusLine(
                fmt::format("{}  ( exit {} and restart )", summary.line, core::kProductShortName), false);
        } else if (!summary.unanswered.empty()) {  // an unreachable server is no "up to date"
            core::g_mainWindow.setStatusLine(
                fmt::format("Could not check for updates: no version for {}", fmt::join(summary.unanswered, ", ")),
                true);
        } else {
            core::g_mainWindow.setStatusLine(fmt::format("{} is up to date", core::kProductShortName), false);
        }
    } catch (const std::exception& e) {
        // An exception that left the thread's function would end the whole program, so both
        // handlers turn it into a message.
        core::g_mainWindow.setStatusLine(fmt::format("Could not check for updates: {}", e.what()), true);
    } catch (...) {
        core::g_mainWindow.setStatusLine("Could not check for updates", true);
    }
    platform::gui::enableWindow(core::CHECK_VERSION_BUTTON.hwnd.load(), false);
    g_checkRunning.store(false);
}

}  // namespace

void gf_startVersionCheck(std::function<updates::UpdateSummary()> check) {
    std::lock_guard lock(g_checkThreadMutex);
    platform::gui::enableWindow(core::CHECK_VERSION_BUTTON.hwnd.load(), false);
    // Testing and setting in one step lets only one caller go on to start a thread.
    if (g_checkRunning.exchange(true)) return;  // the running check answers
    // Assigning to a std::thread that is still joinable ends the program, so the finished one is
    // joined first.
    if (g_checkThread.joinable()) g_checkThread.join();  // ended: it cleared the flag last
    try {
        g_checkThread = std::thread(lf_runCheck, std::move(check));
    } catch (...) {
        // No worker exists to clear the flag; left set, it would make each later start return
        // without a check.
        g_checkRunning.store(false);
        throw;
    }
}

void gf_waitForVersionCheck() {
    // Held during the join, so a new check cannot start until the old one has ended. Returns at
    // once when no check was ever started.
    std::lock_guard lock(g_checkThreadMutex);
    if (g_checkThread.joinable()) g_checkThread.join();
}

}  // namespace ui
