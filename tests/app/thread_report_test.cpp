/*
 * Checks how a failure in a thread reaches the user and whether it ends the run.
 * lf_reportThreadException turns the exception being handled into an error line and, for some
 * kinds, an exit request; gf_reportReaderStopped does the like for a reader that gave up, through
 * the global main window. The fixture records exit requests as pairs of code and seconds, so the
 * tests compare those instead of seeing the process end.
 */
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/main_window.h"
#include "core/reader_stopped.h"
#include "app/thread_report.h"
#include "run_fixture.h"

namespace {

using testsupport::RunFixture;

struct ReportCase {
    const char* name;
    std::function<void()> raise;
    std::string errorLine;
    bool exitRequested;
};

using ThreadReport = RunFixture;

// User errors, format errors and things that are no std::exception are only shown; the others also
// request exit code 5 at once. fmt::format_error derives from std::runtime_error, so it has to be
// recognised before that one, or it would get the thread's name in front and an exit.
TEST_F(ThreadReport, EachKindOfExceptionGetsItsLineAndExit) {
    const ReportCase cases[] = {
        {"user error", [] { throw nwk::UserErrorException(41, "Vurn must be run from the Vurn folder!"); },
         "41: Vurn must be run from the Vurn folder!", false},
        {"format error", [] { throw fmt::format_error("bad spec"); }, "std::format error: bad spec", false},
        {"memory", [] { throw std::bad_alloc(); }, "mainLoop: std::bad_alloc", true},
        {"out of range", [] { throw std::out_of_range("key 7"); }, "mainLoop: key 7", true},
        {"system error", [] { throw nwk::SysErrorException(40, "Failed to write file Log.txt"); },
         "mainLoop: sys error 40: Failed to write file Log.txt", true},
        {"runtime error", [] { throw std::runtime_error("broken"); }, "mainLoop: broken", true},
        {"other std exception", [] { throw std::bad_cast(); }, "mainLoop: std::bad_cast", true},
        {"anything else", [] { throw 42; }, "Unknown exception", false},
    };
    for (const ReportCase& c : cases) {
        // An exit already requested wins over a later one, so without this reset the first case
        // with an exit would swallow those of the cases after it.
        testsupport::resetRunFlags();
        exitStarts.clear();
        services.clearCalls();
        try {
            c.raise();
        } catch (...) {
            // The function is given only the thread's name and takes the exception from the
            // handler it is called in, so it has to be called inside a catch block.
            core::lf_reportThreadException("mainLoop");
        }
        EXPECT_EQ(services.calls(), std::vector<std::string>{"showError(" + c.errorLine + ")"}) << c.name;
        const std::vector<ExitStart> expected = c.exitRequested ? std::vector<ExitStart>{{5, 0}}
                                                                : std::vector<ExitStart>{};
        EXPECT_EQ(startedExits(), expected) << c.name;
    }
}

TEST_F(ThreadReport, AnExitAlreadyUnderWayIsKept) {
    core::gf_requestExit(2, 45);
    try {
        throw std::runtime_error("late");
    } catch (...) {
        core::lf_reportThreadException("lf_startUpVurn");
    }
    // The late error would ask for code 5 with 0 seconds; the exit requested first keeps both its
    // code and its 45 seconds.
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{2, 45}}));
}

using ReaderStopped = RunFixture;

TEST_F(ReaderStopped, UnauthorisedRestartsOtherErrorsAreLeftToTheRun) {
    core::gf_reportReaderStopped("Traffic Reader", "/v4/traffic answered with status 500", false);
    EXPECT_TRUE(core::g_readerStopped.load());
    EXPECT_TRUE(startedExits().empty());
    EXPECT_EQ(core::g_mainWindow.errorText(), "The Traffic Reader has stopped: /v4/traffic answered with status 500");
    EXPECT_TRUE(core::g_mainWindow.serviceFault.load()) << "the RT lamp turns red";
    EXPECT_NE(log.text().find("Error The Traffic Reader has stopped: /v4/traffic answered with status 500"),
              std::string::npos);
    // The window is global and still shows the first error, which would spoil the check below that
    // the second report leaves no error line.
    core::g_mainWindow.clearError();

    // A restart follows, with its own status lines: no error line that would outlive it.
    core::gf_reportReaderStopped("Weather Reader", "re-authentication to RT API is needed, restart Vurn", true);
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{2, 15}}));
    EXPECT_EQ(core::g_mainWindow.errorText(), "");
    EXPECT_EQ(core::g_mainWindow.statusText(),
              "The Weather Reader has stopped: re-authentication to RT API is needed, restart Vurn");
    core::g_mainWindow.clearStatusLine();
    core::g_mainWindow.serviceFault = false;
}

}  // namespace
