#include <gtest/gtest.h>

#include <string>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/text.h"

namespace {

namespace gui = platform::gui;
using testsupport::writeFile;

using testsupport::contains;

class MainWindowTest : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    testsupport::ParameterSandbox parameters;
    testsupport::HeadlessMainWindow window;
    core::MainWindow& mw = core::g_mainWindow;
};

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
        writeFile(parameters.file(), std::string("<?xml version=\"1.0\"?>\n<parameters>\n<parameter name=\"MAIN_WINDOW_X\" value=\"") +
                                         c.stored_x + "\" />\n<parameter name=\"MAIN_WINDOW_Y\" value=\"" + c.stored_y +
                                         "\" />\n</parameters>\n");
        testsupport::HeadlessMainWindow fresh;
        ASSERT_TRUE(core::initInstance("Vurn"));
        EXPECT_EQ(fresh.recorder.windowRect(), (gui::Rect{c.x, c.y, c.x + 880, c.y + 516})) << c.stored_x;
        EXPECT_TRUE(fresh.recorder.windowVisible());
        EXPECT_EQ(fresh.recorder.windowTitle(), "Vurn");
        EXPECT_TRUE(contains(testsupport::readFile(parameters.file()), std::string("\"MAIN_WINDOW_X\" value=\"") + c.saved_x))
            << c.stored_x;
    }
    EXPECT_FALSE(contains(log.text(), "MAIN_WINDOW_X=120"));  // read without logging
}

TEST_F(MainWindowTest, WindowOfAnUnknownClassFails) {
    EXPECT_FALSE(core::initInstance("NotRegistered"));
}

TEST_F(MainWindowTest, StatusLineIsShownLoggedAndBlockedByAnError) {
    ASSERT_TRUE(core::initInstance("Vurn"));
    window.recorder.clearInvalidations();
    mw.setStatusLine("Time shifted 5 minutes", true);
    mw.setStatusLine("quiet text", false);
    EXPECT_EQ(mw.statusText(), "quiet text");
    ASSERT_EQ(window.recorder.invalidations().size(), 2u);
    EXPECT_EQ(window.recorder.invalidations()[0], core::kStatusBand);

    mw.showError("sys error 40: Failed to write file Log.txt");
    EXPECT_EQ(mw.statusText(), "");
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
    EXPECT_EQ(mw.statusSetAt.load(), 1u);  // set while the counter stood at 0
    for (int pass = 1; pass <= 25; ++pass) mw.countStatusTick();
    EXPECT_EQ(mw.statusText(), "expires");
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
    mw.storeWindowPosition(700, 10);
    EXPECT_EQ(core::MAIN_WINDOW_X.value(), 700);
    EXPECT_EQ(core::MAIN_WINDOW_Y.value(), 55);
    EXPECT_TRUE(contains(testsupport::readFile(parameters.file()), "\"MAIN_WINDOW_X\" value=\"700\""));
    EXPECT_FALSE(contains(testsupport::readFile(parameters.file()), "MAIN_WINDOW_Y"));
}

}  // namespace
