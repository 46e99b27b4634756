/*
 * Checks the main window's state without looking at drawn output: where it opens, how its position
 * is saved, and which of several messages holds the status line. Messages come in by
 * setStatusLine, showWarning, showProgress and showError, and statusText, errorText and
 * secondStatusLine tell what the user would see. Time passes by calls of countStatusTick or
 * gf_raiseSimSecond, not by a clock, so the tests can count exact seconds. An error blocks the
 * status line, a warning goes before progress, and progress goes before routine lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/run_flags.h"
#include "core/sim_second.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/text.h"

namespace {

namespace gui = platform::gui;
using testsupport::writeFile;

using testsupport::contains;

// Unlike the painter's fixture, this one opens no window. Tests that need one call initInstance
// themselves, and the status line tests work on the state of the global object alone.
class MainWindowTest : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    testsupport::ParameterSandbox parameters;
    testsupport::HeadlessMainWindow window;
    core::MainWindow& mw = core::g_mainWindow;
};

// The stored position is used unless a coordinate lies on a limit; then that coordinate alone
// falls back to its default, 400 for x and 20 for y. In the third case x 99999 becomes 400 while y
// -7 is kept. The window is 880 by 516, so 120, 80 gives the rectangle 120, 80, 1000, 596.
TEST_F(MainWindowTest, OpensAtTheStoredPositionAndBringsBackOneLeftOnALimit) {
    struct Case {
        const char* stored_x;
        const char* stored_y;
        int x;
        int y;
        const char* saved_x;
    } const cases[] = {
        {"120", "80", 120, 80, "120"},
        {"-30000", "30000", 400, 20, "400"},
        {"99999", "-7", 400, -7, "400"},  // clamped onto the limit, then back to the default
    };
    for (const Case& c : cases) {
        // The file must be written before initInstance, which takes the position from it.
        writeFile(parameters.file(), std::string("<?xml version=\"1.0\"?>\n<parameters>\n<parameter name=\"MAIN_WINDOW_X\" value=\"") +
                                         c.stored_x + "\" />\n<parameter name=\"MAIN_WINDOW_Y\" value=\"" + c.stored_y +
                                         "\" />\n</parameters>\n");
        // A new headless window for each case, so the rectangle and title are those of this start
        // and not of the one before.
        testsupport::HeadlessMainWindow fresh;
        ASSERT_TRUE(core::initInstance("Vurn"));
        EXPECT_EQ(fresh.recorder.windowRect(), (gui::Rect{c.x, c.y, c.x + 880, c.y + 516})) << c.stored_x;
        EXPECT_TRUE(fresh.recorder.windowVisible());
        EXPECT_EQ(fresh.recorder.windowTitle(), "Vurn");
        // The value after the fallback must also reach the file: 400 replaces the stored -30000.
        EXPECT_TRUE(contains(testsupport::readFile(parameters.file()), std::string("\"MAIN_WINDOW_X\" value=\"") + c.saved_x))
            << c.stored_x;
    }
    EXPECT_FALSE(contains(log.text(), "MAIN_WINDOW_X=120"));  // read without logging
}

// The argument names a window class; without a registered class of that name the window cannot be
// created, and the result is false.
TEST_F(MainWindowTest, WindowOfAnUnknownClassFails) {
    EXPECT_FALSE(core::initInstance("NotRegistered"));
}

TEST_F(MainWindowTest, StatusLineIsShownLoggedAndBlockedByAnError) {
    ASSERT_TRUE(core::initInstance("Vurn"));
    // Opening the window may already have invalidated areas. They are dropped so that the two
    // status lines below account for exactly two entries.
    window.recorder.clearInvalidations();
    mw.setStatusLine("Time shifted 5 minutes", true);
    // The second argument decides about logging alone: the quiet line is shown and repaints the
    // band like the first one.
    mw.setStatusLine("quiet text", false);
    EXPECT_EQ(mw.statusText(), "quiet text");
    ASSERT_EQ(window.recorder.invalidations().size(), 2u);
    EXPECT_EQ(window.recorder.invalidations()[0], core::kStatusBand);

    mw.showError("sys error 40: Failed to write file Log.txt");
    EXPECT_EQ(mw.statusText(), "");
    // Behind an error a line is neither shown nor logged, even with true. That differs from a line
    // held back by a warning, which is still logged.
    mw.setStatusLine("hidden behind the error", true);
    EXPECT_EQ(mw.statusText(), "");
    mw.clearError();
    mw.setStatusLine("after the error", false);
    EXPECT_EQ(mw.statusText(), "after the error");

    mw.showError("");  // an empty error line blocks nothing
    mw.setStatusLine("still shown", false);
    EXPECT_EQ(mw.statusText(), "still shown");

    const std::string text = log.text();
    EXPECT_TRUE(contains(text, "Time shifted 5 minutes\n"));
    EXPECT_FALSE(contains(text, "quiet text"));
    EXPECT_TRUE(contains(text, "\nError sys error 40: Failed to write file Log.txt\n"));
    EXPECT_TRUE(contains(text, "\nError \n"));
    EXPECT_FALSE(contains(text, "hidden behind the error"));
}

TEST_F(MainWindowTest, StatusLineExpiresAfter25CountedPasses) {
    mw.setStatusLine("expires", false);
    // The stored value is one more than the counter, because 0 is kept for "nothing to expire".
    EXPECT_EQ(mw.statusSetAt.load(), 1u);  // set while the counter stood at 0
    for (int pass = 1; pass <= 25; ++pass) mw.countStatusTick();
    EXPECT_EQ(mw.statusText(), "expires");
    // The line was stored as 1. At 25 passes it is 24 old and still shown; at 26 it is 25 old and
    // goes.
    mw.countStatusTick();  // statusTicks 26
    EXPECT_EQ(mw.statusText(), "");
    EXPECT_EQ(mw.statusSetAt.load(), 0u);

    mw.setStatusLine("", true);  // an empty line never expires and is not logged
    for (int pass = 0; pass < 30; ++pass) mw.countStatusTick();
    EXPECT_EQ(mw.statusSetAt.load(), 0u);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MainWindowTest, WindowPositionOnALimitIsReplacedByThePreviousOne) {
    core::MAIN_WINDOW_X.setValue(30000);  // the window was dragged to x 40000
    core::MAIN_WINDOW_Y.setValue(55);
    // The arguments are the previous position. X stands on the limit 30000 and is replaced by 700;
    // Y 55 is within range, so the 10 is not used. The file then holds X alone, as Y was not
    // replaced.
    mw.storeWindowPosition(700, 10);
    EXPECT_EQ(core::MAIN_WINDOW_X.value(), 700);
    EXPECT_EQ(core::MAIN_WINDOW_Y.value(), 55);
    EXPECT_TRUE(contains(testsupport::readFile(parameters.file()), "\"MAIN_WINDOW_X\" value=\"700\""));
    EXPECT_FALSE(contains(testsupport::readFile(parameters.file()), "MAIN_WINDOW_Y"));
}

// What stays on the status line: an error until it is cleared; a warning until a newer warning
// or error replaces it, or for ten counted seconds (one that tells of a lasting condition,
// until its owner ends it); a progress line while its work runs, behind a warning; routine
// lines wait their turn, logged but not shown.
TEST_F(MainWindowTest, AWarningOutranksRoutineLinesForTenCountedSeconds) {
    using Hold = core::MainWindow::WarningHold;
    // One action and what the status line must show right after it. The ticks run after the
    // action, so a "tick" step is just the counting.
    struct Step {
        const char* what;  // "warn", "lasting", "end", "progress", "done", "routine", "error", "tick"
        const char* text;
        int ticks;
        const char* shown;  // the status line afterwards ("!" + text: the error line)
    };
    // In the first case the warning comes at tick 100. At 109 it still holds back the routine
    // line, and at 110 the next routine line replaces it. Routine lines refused in between do not
    // come back, whereas a waiting progress line is shown by the tenth tick itself, without
    // another call.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } const cases[] = {
        {"a routine line waits ten seconds",
         {{"warn", "settings reset", 0, "settings reset"},
          {"routine", "Airport static parking active", 0, "settings reset"},
          {"tick", "", 9, "settings reset"},
          {"routine", "# stands: 0", 0, "settings reset"},
          {"tick", "", 1, "settings reset"},
          {"routine", "Airport static parking active", 0, "Airport static parking active"}}},
        {"a newer warning replaces it at once",
         {{"warn", "settings reset", 0, "settings reset"},
          {"warn", "3 invalid aircraft.cfg files, see x", 0, "3 invalid aircraft.cfg files, see x"},
          {"tick", "", 9, "3 invalid aircraft.cfg files, see x"},
          {"routine", "later", 0, "3 invalid aircraft.cfg files, see x"}}},
        {"an error replaces it, a warning does not replace an error",
         {{"warn", "settings reset", 0, "settings reset"},
          {"error", "902: refused", 0, "!902: refused"},
          {"warn", "service away", 0, "!902: refused"}}},
        {"a lasting condition stays past the expiry until it ends",
         {{"lasting", "The traffic service cannot be reached", 0, "The traffic service cannot be reached"},
          {"tick", "", 40, "The traffic service cannot be reached"},
          {"routine", "Airport static parking active", 0, "The traffic service cannot be reached"},
          {"end", "some other warning", 0, "The traffic service cannot be reached"},
          {"end", "The traffic service cannot be reached", 0, "The traffic service cannot be reached"},
          {"routine", "The traffic service answers again", 0, "The traffic service answers again"}}},
        {"without counted seconds it stays until replaced",
         {{"warn", "settings reset", 0, "settings reset"},
          {"routine", "Scanning ...", 0, "settings reset"},
          {"routine", "", 0, "settings reset"}}},
        {"a progress line is no warning: it waits behind one",
         {{"warn", "2 invalid aircraft.cfg files, see x", 0, "2 invalid aircraft.cfg files, see x"},
          {"progress", "Logging in ...", 0, "2 invalid aircraft.cfg files, see x"},
          {"tick", "", 9, "2 invalid aircraft.cfg files, see x"},
          {"tick", "", 1, "Logging in ..."}}},
        {"a progress line holds routine lines off until its work ends",
         {{"progress", "Logging in ...", 0, "Logging in ..."},
          {"routine", "SimConnect: user aircraft data", 0, "Logging in ..."},
          {"tick", "", 40, "Logging in ..."},
          {"done", "some other work", 0, "Logging in ..."},
          {"done", "Logging in ...", 0, "Logging in ..."},
          {"routine", "", 0, ""}}},
        {"a warning in the middle of the work goes first, then the work shows again",
         {{"progress", "Logging in ...", 0, "Logging in ..."},
          {"warn", "settings reset", 0, "settings reset"},
          {"routine", "later", 0, "settings reset"},
          {"tick", "", 10, "Logging in ..."},
          {"done", "Logging in ...", 0, "Logging in ..."},
          {"routine", "later", 0, "later"}}},
        {"an error replaces a progress line",
         {{"progress", "Logging in ...", 0, "Logging in ..."},
          {"error", "904: timed out", 0, "!904: timed out"},
          {"done", "Logging in ...", 0, "!904: timed out"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the global window, so what the last one left has to go first. endWarning
        // and endProgress act on a matching text and ignore others, hence the current status text
        // is handed to them.
        mw.clearError();
        mw.endWarning(mw.statusText());
        mw.endProgress(mw.statusText());
        // A fixed start away from 0 shows that holds are measured from the time of the message,
        // not from the start of the counter.
        mw.statusTicks = 100;
        mw.clearStatusLine();
        for (const Step& step : c.steps) {
            const std::string what = step.what;
            if (what == "warn") mw.showWarning(step.text);
            if (what == "lasting") mw.showWarning(step.text, true, Hold::UntilEnded);
            if (what == "end") mw.endWarning(step.text);
            if (what == "progress") mw.showProgress(step.text);
            if (what == "done") mw.endProgress(step.text);
            if (what == "routine") mw.setStatusLine(step.text, true);
            if (what == "error") mw.showError(step.text);
            for (int i = 0; i < step.ticks; ++i) mw.countStatusTick();
            const std::string shown = step.shown;
            if (shown.front() == '!') {
                // The error has its own text, apart from the status line, which must be empty
                // while the error is up.
                EXPECT_EQ(mw.errorText(), shown.substr(1)) << step.what << " " << step.text;
                EXPECT_EQ(mw.statusText(), "") << step.what << " " << step.text;
            } else {
                EXPECT_EQ(mw.statusText(), shown) << step.what << " " << step.text;
            }
        }
    }
    // A routine line held back is still logged.
    EXPECT_TRUE(contains(log.text(), "# stands: 0\n"));
}

// The start-up (the login above all, which the service may hold back for 20 s) runs before the
// main loop counts the status line's seconds: the simulator's seconds count for it meanwhile, so
// that a warning of the start-up gives way after its ten seconds to the login's line. Once the
// main loop runs, it alone counts them.
TEST_F(MainWindowTest, BeforeTheMainLoopTheSimulatorsSecondsEndAWarningsHold) {
    // Ten raised seconds must end the hold, so the ninth still shows the warning and the tenth
    // brings up the progress line that waited behind it.
    mw.statusTicks = 0;
    mw.showWarning("2 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt");
    mw.showProgress("Logging in to the traffic service ...");
    for (int second = 1; second <= 9; ++second) core::gf_raiseSimSecond();
    EXPECT_EQ(mw.statusText(), "2 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt");
    core::gf_raiseSimSecond();
    EXPECT_EQ(mw.statusText(), "Logging in to the traffic service ...");
    EXPECT_TRUE(core::g_simSecondFlag.load()) << "the main loop still finds the second when it starts";
    mw.endProgress("Logging in to the traffic service ...");

    {
        // While this object lives, gf_raiseSimSecond leaves statusTicks alone. No main loop runs
        // here to count instead, so twenty raised seconds do not bring the warning's end any
        // closer.
        const core::MainLoopCountsSeconds mainLoop;
        const std::uint32_t ticks = mw.statusTicks.load();
        mw.showWarning("settings reset");
        for (int second = 1; second <= 20; ++second) core::gf_raiseSimSecond();
        EXPECT_EQ(mw.statusTicks.load(), ticks) << "counted twice: by the main loop and by the link";
        mw.setStatusLine("routine", true);
        EXPECT_EQ(mw.statusText(), "settings reset");
    }
    // The flag is global and still raised from the calls above; it is lowered so that later tests
    // do not find a second waiting.
    core::g_simSecondFlag = false;
    mw.endWarning("settings reset");
}

// A user reads Log.txt while the program runs: an error or a warning is in the file at once.
TEST_F(MainWindowTest, ErrorAndWarningLinesReachTheLogFileAtOnce) {
    // No flush or close comes between a message and its check. The four calls below take different
    // ways into the log, two through the window and two straight to the logger, and each must
    // write through by itself.
    mw.showWarning("The settings file could not be read, default values taken");
    EXPECT_TRUE(contains(log.onDisk(), "The settings file could not be read, default values taken\n"));
    mw.showError("SimConnect.dll not found beside the program or in the simulator's SDK folder");
    EXPECT_TRUE(contains(log.onDisk(), "Error SimConnect.dll not found beside the program"));
    core::g_logger.logWarning("3 invalid aircraft.cfg files, see x");
    EXPECT_TRUE(contains(log.onDisk(), "3 invalid aircraft.cfg files, see x\n"));
    core::g_logger.logError("buffer failed 500");
    EXPECT_TRUE(contains(log.onDisk(), "===> buffer failed 500\n"));
}

// The second line of the status band: what the user can do about the error, and when the
// program closes by itself.
TEST_F(MainWindowTest, TheSecondLineCarriesTheErrorsHintAndTheClosingCountdown) {
    EXPECT_EQ(mw.secondStatusLine(), "");
    mw.showError("902: The traffic service refused the login: License not valid (status 401)");
    mw.setErrorHint("Your key is read from C:\\Users\\pilot\\RealTraffic.lic");
    EXPECT_EQ(mw.secondStatusLine(), "Your key is read from C:\\Users\\pilot\\RealTraffic.lic");
    // The countdown is added after the hint with two blanks. The two parts are kept apart:
    // clearError removes the hint but leaves the countdown, and 0 removes the countdown, so the
    // line ends up empty.
    mw.setClosingCountdown(7);
    EXPECT_EQ(mw.secondStatusLine(), "Your key is read from C:\\Users\\pilot\\RealTraffic.lic  Vurn closes in 7 s");
    mw.clearError();
    EXPECT_EQ(mw.secondStatusLine(), "Vurn closes in 7 s");
    mw.setClosingCountdown(0);
    EXPECT_EQ(mw.secondStatusLine(), "");
}

}  // namespace
