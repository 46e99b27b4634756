/*
 * Types text into the main window's input fields and checks everything an entry touches: the
 * parameter's value, the text shown in the field, the stored setting, the status line, the log and
 * the request flags. An entry only raises a flag such as g_blockCallsignRequested or
 * g_exitRequested; the tests read it and do not carry out the request. These flags and parameters
 * are globals, so a flag raised by one step stays up until the test clears it, and the steps
 * within a test depend on their order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::contains;

using TextFields = testsupport::MainWindowTest;

TEST_F(TextFields, ACallsignIsBlockedOnceAndUnblocked) {
    // A refused entry is quoted as typed, in lower case, whereas an accepted one is turned to
    // upper case: "klm1234" becomes "KLM1234" below.
    enter(core::BLOCK_CALLSIGN, "abc");
    EXPECT_EQ(core::g_mainWindow.statusText(), "callsign \"abc\" is not valid");
    EXPECT_EQ(fieldText(core::BLOCK_CALLSIGN), "");  // the blocked callsign (none) again
    EXPECT_FALSE(core::g_blockCallsignRequested.load());
    enter(core::BLOCK_CALLSIGN, "klm123456");
    EXPECT_EQ(core::g_mainWindow.statusText(), "callsign \"klm123456\" is not valid");

    // Disabled beforehand, so that finding the button enabled below proves the accepted callsign
    // did it.
    platform::gui::enableWindow(core::UNBLOCK_BUTTON.hwnd.load(), false);
    enter(core::BLOCK_CALLSIGN, "klm1234");
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "KLM1234");
    EXPECT_TRUE(stored("BLOCK_CALLSIGN", "KLM1234"));
    EXPECT_EQ(fieldText(core::BLOCK_CALLSIGN), "KLM1234");
    EXPECT_TRUE(control(core::UNBLOCK_BUTTON).enabled);
    EXPECT_TRUE(core::g_blockCallsignRequested.load());
    EXPECT_TRUE(contains(log.text(), "live aircraft with callsign \"KLM1234\" will be blocked\n"));

    // Nothing here consumes the request, so it is lowered by hand; otherwise the flag of the first
    // entry would look like a second request for the same callsign.
    core::g_blockCallsignRequested.store(false);
    enter(core::BLOCK_CALLSIGN, "KLM1234");
    EXPECT_EQ(core::g_mainWindow.statusText(), "This callsign (KLM1234) was already set ...");
    EXPECT_FALSE(core::g_blockCallsignRequested.load());

    // The log line must still name KLM1234 although the value is empty after the click.
    recorder.click(core::UNBLOCK_BUTTON.controlId);
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "");
    EXPECT_TRUE(stored("BLOCK_CALLSIGN", ""));
    EXPECT_EQ(fieldText(core::BLOCK_CALLSIGN), "");
    EXPECT_FALSE(control(core::UNBLOCK_BUTTON).enabled);
    EXPECT_TRUE(contains(log.text(), "no more blocking of live aircraft \"KLM1234\"\n"));

    enter(core::BLOCK_CALLSIGN, "dlh4");  // an empty field unblocks too
    enter(core::BLOCK_CALLSIGN, "");
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "");
    EXPECT_TRUE(contains(log.text(), "no more blocking of live aircraft \"DLH4\"\n"));
}

TEST_F(TextFields, CallsignLookupIsAskedOfTheTickAndNotSaved) {
    enter(core::CALLSIGN_2_OBJECTID, "baw12");
    EXPECT_EQ(core::CALLSIGN_2_OBJECTID.value(), "BAW12");
    EXPECT_EQ(fieldText(core::CALLSIGN_2_OBJECTID), "BAW12");
    EXPECT_TRUE(core::g_callsignQueryRequested.load());
    EXPECT_FALSE(stored("CALLSIGN_2_OBJECTID", "BAW12"));
    // Lowered so that the check after the empty entry shows that clearing the field asks for no
    // lookup.
    core::g_callsignQueryRequested.store(false);
    enter(core::CALLSIGN_2_OBJECTID, "");
    EXPECT_EQ(core::CALLSIGN_2_OBJECTID.value(), "");
    EXPECT_FALSE(core::g_callsignQueryRequested.load());
}

// The packages folder typed for each simulator: only a folder that holds Community restarts the
// program with it; everything else is refused with its reason and ends nothing.
TEST_F(TextFields, SimulatorPathIsTakenOnlyWhenItHoldsCommunity) {
    testsupport::TempFolder root;
    const fs::path packages = root.path() / "Packages";
    fs::create_directories(packages / "Community");
    fs::create_directories(packages / "Official");
    const fs::path packages2024 = root.path() / "Packages2024";
    fs::create_directories(packages2024 / "Community");  // no Official2024 beside it
    const fs::path empty = root.path() / "Empty";
    fs::create_directories(empty);
    const fs::path file = root.path() / "file.txt";
    std::ofstream(file) << "x";
    // generic_string() writes forward slashes on every platform, so typed, stored and logged paths
    // can be compared as plain text.
    auto text = [](const fs::path& p) { return p.generic_string(); };

    struct Case {
        core::StringFieldParameter* field;
        std::string typed;
        const char* status;
        std::string stored;  // "" = the value before stays
        bool restart;
    } const cases[] = {
        {&core::MSFS_INSTALL_PATH, text(root.path() / "missing"),
         "This install path does not exist: ", "", false},
        {&core::MSFS_INSTALL_PATH, text(file), "This install path does not exist: ", "", false},
        {&core::MSFS_INSTALL_PATH, text(empty), "This path exists but is not a path to Community ...", "", false},
        {&core::MSFS_2024_INSTALL_PATH, text(packages2024 / "Community"),
         "This path exists but is not a path to Community ...", "", false},
        {&core::MSFS_INSTALL_PATH, text(packages / "Community"), "Community path found, Vurn will restart ...",
         text(packages), true},  // the Community folder itself: its packages folder is taken
        {&core::MSFS_2024_INSTALL_PATH, text(packages2024) + "/", "Community path found, Vurn will restart ...",
         text(packages2024) + "/", true},
    };
    // Every case starts from the same state, because the two accepted ones leave an exit request
    // and a new path behind.
    for (const Case& c : cases) {
        testsupport::resetCommandFlags();
        c.field->setValue("C:/before");
        // An old error is put up so that its absence afterwards shows that the entry removed it,
        // even when the path is refused.
        core::g_mainWindow.showError("an old error");
        enter(*c.field, c.typed);
        EXPECT_EQ(core::g_mainWindow.errorText(), "") << c.typed;
        EXPECT_TRUE(core::g_mainWindow.statusText().starts_with(c.status)) << c.typed;
        EXPECT_TRUE(contains(log.text(), c.status)) << c.typed;
        const std::string expected = c.stored.empty() ? "C:/before" : c.stored;
        EXPECT_EQ(c.field->value(), expected) << c.typed;
        EXPECT_EQ(fieldText(*c.field), expected) << c.typed;
        // For a refused path this expects "C:/before" not to be in the stored settings: setValue
        // above changed only the value in memory.
        EXPECT_EQ(stored(c.field->name, expected), c.restart) << c.typed;
        EXPECT_EQ(core::g_exitRequested.load(), c.restart) << c.typed;
        if (c.restart) {
            EXPECT_EQ(core::g_exitCode.load(), core::kExitRestartIpp) << c.typed;
        }
    }
    // The loop compares only the start of the message; here the whole line is checked, with the
    // refused path at its end.
    EXPECT_TRUE(contains(log.text(), "This install path does not exist: " + text(file) + "\n"));

    // The last case of the loop asked for a restart, and that request would make the check below
    // fail.
    testsupport::resetCommandFlags();
    enter(core::MSFS_INSTALL_PATH, "");  // emptied: stored empty, no restart
    EXPECT_EQ(core::MSFS_INSTALL_PATH.value(), "");
    EXPECT_TRUE(stored("MSFS_INSTALL_PATH", ""));
    EXPECT_FALSE(core::g_exitRequested.load());
}

TEST_F(TextFields, TextThatIsNotUtf8ChangesNothing) {
    // A value is set first so that a wrongly emptied or shortened one, such as "KLM", would be
    // noticed; the byte FF never occurs in valid UTF-8.
    core::BLOCK_CALLSIGN.setValue("DLH4");
    enter(core::BLOCK_CALLSIGN, "KLM\xFF");
    EXPECT_EQ(core::BLOCK_CALLSIGN.value(), "DLH4");
    EXPECT_TRUE(contains(log.text(), "Invalid UTF-8 sequence found in input string.\n"));
}

}  // namespace
