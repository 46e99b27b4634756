/*
 * Checks the start-up of a run, from the small rules for version changes and waiting times over
 * the migration and the daily checks to whole starts through lf_startUpVurn. The tests lay out
 * state in the parameters file, in the global core parameters and in temporary folders, then read
 * the result from there, from the log and from the recorded service calls. An onCall hook turns a
 * recorded call into an event at a known step: it throws, requests a stop or ends the run. Whole
 * starts need a docs folder in the working folder, or they end at the first check.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "airports/addon_airports.h"
#include "app/startup.h"
#include "run_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::VersionChange;
using testsupport::RunFixture;

// Text that cannot be read as a version counts as an update, and of these cases only the empty
// text is a first run. The parts are compared as numbers: as plain text, 10.0.0 would sort before
// 9.0.1 and wrongly become an update.
TEST(StartUpRules, VersionChangeIsClassifiedAgainstTheOwnVersion) {
    struct Case {
        const char* stored;
        VersionChange expected;
    };
    const Case cases[] = {
        {"", VersionChange::FirstRun},     {"9.0.1", VersionChange::NotNewer}, {"10.0.0", VersionChange::NotNewer},
        {"9.1.0", VersionChange::NotNewer}, {"9.0.0", VersionChange::Update},   {"8.9.9", VersionChange::Update},
        {"no version", VersionChange::Update},
        {"9.0.1 build 7", VersionChange::Update},  // no version, though it holds the own one
        {R"({"major":9,"minor":0,"patch":1,"patch":0})", VersionChange::Update},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::gf_classifyVersionChange(c.stored, "", core::Version{9, 0, 1}), c.expected) << c.stored;
}

// The hold fills the time since the last run up to 2 seconds: 0 elapsed holds 2, 1 holds 1, and
// from 2 on nothing is held. The text splits the time into minutes and seconds, so 150 gives 2 and
// 30. It ends at 524160 minutes, which is 364 days of 1440 minutes; the minute before still has a
// text.
TEST(StartUpRules, SinceLastRunTextAndHold) {
    struct Case {
        std::int64_t elapsed_s;
        std::optional<std::string> text;
        int hold_s;
    };
    // In the last row the remainder of -4000000000 divided by 60 is -40, since C++ keeps the sign
    // of the dividend, and no minutes are printed. The value also needs 64 bits: cut to 32 it
    // would turn into 294967296, which is past the limit for a text.
    const Case cases[] = {
        {0, "0 seconds since last run", 2},
        {1, "1 second since last run", 1},
        {2, "2 seconds since last run", 0},
        {61, "1 minute and 1 second since last run", 0},
        {150, "2 minutes and 30 seconds since last run", 0},
        {524159LL * 60, "524159 minutes and 0 seconds since last run", 0},
        {524160LL * 60, std::nullopt, 0},
        {1'765'000'000, std::nullopt, 0},  // LAST_EPOCH_TIME still 0
        {-5, "-5 second since last run", 0},  // a last run in the future holds nothing
        {-4'000'000'000LL, "-40 second since last run", 0},
    };
    for (const Case& c : cases) {
        // An optional without a value equals only another one without a value, so an empty string
        // would not pass for "no text".
        EXPECT_EQ(core::gf_sinceLastRunText(c.elapsed_s), c.text) << c.elapsed_s;
        EXPECT_EQ(core::gf_holdSeconds(c.elapsed_s), c.hold_s) << c.elapsed_s;
    }
}

// Adds two temporary folders to the run, one to work in and one that stands for the user's roaming
// folder. The base constructor has already set services.work to the folder of the parameter
// sandbox; the constructor here replaces that.
class StartUp : public RunFixture {
protected:
    StartUp() {
        services.work = work.path();
        // The variable keeps the search for a key file away from the roaming folder of whoever
        // runs the tests. Without a file put there by the test, the folder is empty.
        platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(roaming.path()));
    }
    // The environment belongs to the whole process, so the variable has to go again. This body
    // runs before the member roaming is destroyed, so the variable does not outlast the folder it
    // names.
    ~StartUp() override { platform::gf_setEnvironment("VURN_ROAMING_DIR", std::nullopt); }

    bool called(std::string_view call) const { return services.count(call) > 0; }

    testsupport::TempFolder work;
    testsupport::TempFolder roaming;
};

// No docs folder is made here, unlike in the other whole starts. The single recorded call shows
// that the check comes before any other service is used, and the thread count of 0 shows that the
// start-up signs off after an error too.
TEST_F(StartUp, OutsideTheProgramFolderItShowsErrorFortyOneAndStays) {
    core::lf_startUpVurn();
    EXPECT_EQ(services.calls(), std::vector<std::string>{"showError(41: Vurn must be run from the Vurn folder!)"});
    EXPECT_TRUE(startedExits().empty());
    EXPECT_EQ(core::g_runningThreads.load(), 0);
}

TEST_F(StartUp, VersionUpdateRemovesObsoleteKeysAndRunsTheChecksAgain) {
    // The version stands in the file and, further down, in the global parameter as well, because
    // lf_migrateOnVersionUpdate is called directly, without the loading of the file that belongs
    // to a whole start.
    testsupport::writeFile(parameters.file(),
                           "<parameters>\n"
                           "<parameter name=\"PROGRAM_VERSION\" value=\"8.9.9\"/>\n"
                           "<parameter name=\"SECONDS_DELAY\" value=\"3\"/>\n"
                           "<parameter name=\"MAX_FIT_WEEK\" value=\"1\"/>\n"
                           "<parameter name=\"MAX_LIVE\" value=\"120\"/>\n"
                           "</parameters>\n");
    testsupport::writeFile(work / "install_new_version.exe", "MZ");
    core::PROGRAM_VERSION.setValue("8.9.9");
    // Both values look like those of an earlier run, so that their reset shows. An empty date
    // equals no day, which makes the daily checks due, and a last run at 0 lies so far back that
    // no hold follows.
    core::DATA_CHECKED_AT_DATE.setValue("DEC112026");
    core::LAST_EPOCH_TIME.setValue(1'700'000'000);
    core::lf_migrateOnVersionUpdate();
    const std::string file = testsupport::readFile(parameters.file());
    EXPECT_EQ(file.find("SECONDS_DELAY"), std::string::npos);
    EXPECT_EQ(file.find("MAX_FIT_WEEK"), std::string::npos);
    // MAX_LIVE is the counter-check: only the obsolete keys may go, the user's other settings stay
    // in the file.
    EXPECT_NE(file.find("MAX_LIVE"), std::string::npos);
    EXPECT_NE(file.find("\"9.0.1\""), std::string::npos);
    EXPECT_EQ(core::PROGRAM_VERSION.value(), "9.0.1");
    EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value(), "");
    EXPECT_EQ(core::LAST_EPOCH_TIME.value(), 0);
    EXPECT_FALSE(fs::exists(work / "install_new_version.exe"));
    // The roaming folder holds no key file, so the template is written.
    EXPECT_EQ(testsupport::readFile(work / "RealTraffic.lic"),
              R"({"License":"fill in your license here","Name":"not relevant"})");
    EXPECT_NE(log.text().find("This is a version update from 8.9.9 -> 9.0.1"), std::string::npos);
}

// With 10.0.0 stored, this is a downgrade: date and installer stay as they are, yet the stored
// version still becomes 9.0.1, so that the next start finds equal versions.
TEST_F(StartUp, SameOrNewerVersionKeepsTheSettings) {
    for (const char* stored : {"9.0.1", "10.0.0"}) {
        core::PROGRAM_VERSION.setValue(stored);
        core::DATA_CHECKED_AT_DATE.setValue("DEC112026");
        testsupport::writeFile(work / "install_new_version.exe", "MZ");
        core::lf_migrateOnVersionUpdate();
        EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value(), "DEC112026") << stored;
        EXPECT_TRUE(fs::exists(work / "install_new_version.exe")) << stored;
        EXPECT_EQ(core::PROGRAM_VERSION.value(), "9.0.1") << stored;
        EXPECT_TRUE(fs::exists(work / "RealTraffic.lic")) << stored;
    }
}

TEST_F(StartUp, MigrationTableByStoredVersion) {
    struct Case {
        const char* stored;
        bool update;  // obsolete keys gone, installer removed, daily checks due again
    };
    const Case cases[] = {
        {"", false},           // first run: no user key file, so the template
        {"9.0.1", false},      // same version
        {"10.0.0", false},     // a downgrade keeps the settings
        {"8.9.9", true},       // an older version
        {"garbled", true},     // unreadable text counts as 0.0.0
    };
    // What a case may have changed is laid out anew for the next one: the key file was written by
    // the case before, and an update has removed the installer.
    for (const Case& c : cases) {
        fs::remove(work / "RealTraffic.lic");
        testsupport::writeFile(parameters.file(),
                               fmt::format("<parameters>\n<parameter name=\"PROGRAM_VERSION\" value=\"{}\"/>\n"
                                           "<parameter name=\"DESTINATION_GATE\" value=\"A1\"/>\n</parameters>\n",
                                           c.stored));
        testsupport::writeFile(work / "install_new_version.exe", "MZ");
        core::PROGRAM_VERSION.setValue(c.stored);
        core::DATA_CHECKED_AT_DATE.setValue("DEC112026");
        core::lf_migrateOnVersionUpdate();
        const std::string file = testsupport::readFile(parameters.file());
        EXPECT_EQ(core::PROGRAM_VERSION.value(), "9.0.1") << c.stored;
        EXPECT_NE(file.find("\"9.0.1\""), std::string::npos) << c.stored << ": saved";
        // Each trace of an update is compared with c.update itself, so a row with false also
        // proves that the key, the installer and the date were left alone.
        EXPECT_EQ(file.find("DESTINATION_GATE") == std::string::npos, c.update) << c.stored;
        EXPECT_EQ(fs::exists(work / "install_new_version.exe"), !c.update) << c.stored;
        EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value().empty(), c.update) << c.stored;
        EXPECT_EQ(testsupport::readFile(work / "RealTraffic.lic"),
                  R"({"License":"fill in your license here","Name":"not relevant"})")
            << c.stored;
    }
}

// The installer cannot be removed (here: a folder with a file in it): the start-up fails,
// and the next start sees the same version update again instead of skipping it.
TEST_F(StartUp, AMigrationThatFailsHalfwayRunsAgainAtTheNextStart) {
    testsupport::writeFile(parameters.file(),
                           "<parameters>\n<parameter name=\"PROGRAM_VERSION\" value=\"8.9.9\"/>\n</parameters>\n");
    // writeFile gets a path below the installer's name, which makes that name a folder.
    // std::filesystem::remove refuses a folder that is not empty, and reports it as a
    // filesystem_error.
    testsupport::writeFile(work / "install_new_version.exe" / "locked", "MZ");
    core::PROGRAM_VERSION.setValue("8.9.9");
    core::DATA_CHECKED_AT_DATE.setValue("DEC112026");
    EXPECT_THROW(core::lf_migrateOnVersionUpdate(), fs::filesystem_error);
    // The new version may reach the file only after the installer is gone. With 9.0.1 saved too
    // early, the next start would class itself as not newer and skip the rest of the migration.
    EXPECT_NE(testsupport::readFile(parameters.file()).find("\"8.9.9\""), std::string::npos);

    // Only the obstacle is taken away. The second call gets no fresh values and works with what
    // the failed one left behind.
    fs::remove_all(work / "install_new_version.exe");
    core::lf_migrateOnVersionUpdate();
    EXPECT_EQ(core::PROGRAM_VERSION.value(), "9.0.1");
    EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value(), "") << "the daily checks are due again";
    EXPECT_FALSE(fs::exists(work / "install_new_version.exe"));
}

// Counterpart to the cases with the template: a key file in the roaming folder is taken over with
// its content unchanged.
TEST_F(StartUp, FirstRunCopiesTheUsersKeyFile) {
    testsupport::writeFile(roaming / "InsideSystems" / "RealTraffic.lic", R"({"License":"abc","Name":"me"})");
    core::lf_migrateOnVersionUpdate();
    EXPECT_EQ(core::PROGRAM_VERSION.value(), "9.0.1");
    EXPECT_EQ(testsupport::readFile(work / "RealTraffic.lic"), R"({"License":"abc","Name":"me"})");
    EXPECT_NE(log.text().find("copied your"), std::string::npos);
}

// On a new day everything is due, so archiveFoldersMissing is not even asked. On the same day each
// step runs only if its own file or folder is missing, and a missing database alone brings no
// program offer. The repaint and the airport scan depend on the answer of updateArchive, not on
// the call: the last row calls it, gets false and has neither.
TEST_F(StartUp, DailyChecksRunOncePerDayAndWhenFilesAreMissing) {
    struct Case {
        const char* name;
        bool sameDay, dbasePresent, regcodesPresent, archiveMissing, archiveUpdated;
        std::vector<std::string> calls;
        bool airportScan;
    };
    const std::string offer = "offerProgramUpdate(/install)";
    const Case cases[] = {
        {"new day", false, true, true, false, true,
         {"updateDbase", offer, "updateAigRegcodes", "updateArchive", "repaint(Options)",
          "enableControl(Check version, false)"},
         true},
        {"new day, no archive update", false, true, true, false, false,
         {"updateDbase", offer, "updateAigRegcodes", "updateArchive", "enableControl(Check version, false)"}, false},
        {"same day, all there", true, true, true, false, false, {"archiveFoldersMissing"}, false},
        {"same day, files missing", true, false, false, true, true,
         {"updateDbase", "updateAigRegcodes", "archiveFoldersMissing", "updateArchive", "repaint(Options)"}, true},
        {"same day, archive missing but not updated", true, true, true, true, false,
         {"archiveFoldersMissing", "updateArchive"}, false},
    };
    for (const Case& c : cases) {
        services.clearCalls();
        fs::remove_all(work / "input");
        if (c.dbasePresent) testsupport::writeFile(work / "input" / "dbase.xml", "<dbase/>");
        if (c.regcodesPresent) testsupport::writeFile(work / "input" / "regcodesAIG" / "AIG-regcodes.xml", "<x/>");
        // A name in this set makes the service of that name answer true; the row without an
        // archive update relies on updateArchive answering false when it is not listed.
        services.trueAnswers.clear();
        if (c.archiveMissing) services.trueAnswers.insert("archiveFoldersMissing");
        if (c.archiveUpdated) services.trueAnswers.insert("updateArchive");
        core::SCAN_AIRPORTS.setValue(false);
        core::PROGRAM_INSTALL_PATH.setValue("/install");
        core::DATA_CHECKED_AT_DATE.setValue(c.sameDay ? "DEC122026" : "DEC112026");
        // Both calls judge by the same stored date, so the first must not store the new day yet.
        // Otherwise the second would take it for the same day and ask archiveFoldersMissing, which
        // the new-day rows do not expect.
        core::lf_updateDbaseIfDue("DEC122026");
        core::lf_runDailyUpdates("DEC122026");
        EXPECT_EQ(services.calls(), c.calls) << c.name;
        EXPECT_EQ(core::SCAN_AIRPORTS.value(), c.airportScan) << c.name;
        EXPECT_EQ(core::DATA_CHECKED_AT_DATE.value(), "DEC122026") << c.name;
    }
}

TEST_F(StartUp, ProgramUpdateOfferEndsTheStartUpWithItsText) {
    fs::create_directory(work / "docs");
    services.onCall = [](const std::string& call) {
        // With a start position of 0, rfind can match only at the beginning, so this tests the
        // name of the call whatever its arguments are.
        if (call.rfind("offerProgramUpdate", 0) == 0)
            throw nwk::UserErrorException(99, "New version 9.1.0 available. Exit here, and run as administrator");
    };
    core::lf_startUpVurn();
    // Error 99 is shown as its bare text, while error 41 has its number in front.
    EXPECT_EQ(services.calls().back(), "showError(New version 9.1.0 available. Exit here, and run as administrator)");
    EXPECT_FALSE(called("startSimClient"));
    EXPECT_TRUE(startedExits().empty());
}

TEST_F(StartUp, HoldsSoThatTwoVisitsAreTwoSecondsApartThenRunsTheTraffic) {
    fs::create_directory(work / "docs");
    fs::create_directory(work / "input");
    testsupport::writeFile(work / "airports" / "my_simaddon" / "a.xml", "x");
    testsupport::writeFile(work / "airports" / "my_simaddon" / "b.xml", "x");
    fs::create_directories(work / "airports" / "my_simaddon" / "sub");
    // The wall clock stands 1 second after the LAST_EPOCH_TIME in the file, so 2 - 1 = 1 second is
    // held. The stored version has to be the own one, since an update would reset the last run to
    // 0 and the hold with it.
    const core::FixedWallClock wall(1'765'000'000);
    testsupport::writeFile(parameters.file(),
                           "<parameters><parameter name=\"PROGRAM_VERSION\" value=\"9.0.1\"/>"
                           "<parameter name=\"LAST_EPOCH_TIME\" value=\"1764999999\"/></parameters>");
    // No flight ever runs: the program is closed while the orchestrator waits.
    clock.onSleep = [](auto elapsed) {
        // The hold of 1 second stays below this mark and passes undisturbed; the stop comes with a
        // later sleep, once the sim client has been started.
        if (elapsed >= 2s) core::g_stopRequested.store(true);
    };
    core::lf_startUpVurn();
    EXPECT_TRUE(called("setStatusLine(Holding for 1 seconds... (RT API cannnot be revisited within 2 seconds), true)"));
    EXPECT_EQ(clock.sleeps().front(), 1s);
    EXPECT_TRUE(called("setSourceCounts(2, 0)")) << "files are counted, folders are not";
    // The stored livery scan is gone: the scan runs and stays switched on.
    EXPECT_TRUE(called("scanLiveries(true)"));
    EXPECT_TRUE(core::SCAN_LIVERIES.value());
    EXPECT_TRUE(called("startSimClient"));
    EXPECT_EQ(core::PROGRAM_INSTALL_PATH.value(), work.path().string());
    EXPECT_TRUE(called("promptCommunityFolder")) << "the simulator path is empty";
    EXPECT_NE(log.text().find("1 second since last run"), std::string::npos);
    EXPECT_EQ(core::g_runningThreads.load(), 0);
}

TEST_F(StartUp, AStartPutsTheShippedParkingFilesWhereTheParkAirportIsLookedFor) {
    // A first start from the release zip: the daily checks found no server, and Schiphol's
    // parking file came only with the program.
    fs::create_directory(work / "docs");
    testsupport::writeFile(work / "input" / "parking" / "stock" / "EHAM.xml", "<parkpositions/>");
    // Only the first part of the start-up runs here, so the copy has to be made within it.
    core::lf_initStartUp();
    EXPECT_EQ(testsupport::readFile(work / "airports" / "archive" / "stock" / "EHAM.xml"), "<parkpositions/>");
}

// The stop arrives while the airport files are counted, before the traffic starts. The start-up
// then requests exit code 4 with 1 second itself, and the sim client is not started.
TEST_F(StartUp, AStopBeforeTheTrafficRequestsTheExitOfAClosedProgram) {
    fs::create_directory(work / "docs");
    fs::create_directory(work / "input");
    services.onCall = [](const std::string& call) {
        if (call.rfind("setSourceCounts", 0) == 0) core::g_stopRequested.store(true);
    };
    core::lf_startUpVurn();
    EXPECT_EQ(startedExits(), (std::vector<ExitStart>{{4, 1}}));
    EXPECT_FALSE(called("startSimClient"));
}

TEST_F(StartUp, AStartUpThatOutlivedItsRunEndsWithoutTouchingTheNextOne) {
    // The scan took so long that an exit and a restart ran meanwhile and cleared the flags.
    fs::create_directory(work / "docs");
    fs::create_directory(work / "input");
    services.onCall = [](const std::string& call) {
        // Ends the run at the same step at which the test before requests a stop. That test
        // expects an exit request; here one would hit the run that has started since, so none may
        // be recorded.
        if (call.rfind("setSourceCounts", 0) == 0) core::gf_endCurrentRun();
    };
    core::lf_startUpVurn();
    EXPECT_TRUE(startedExits().empty()) << "no exit of the next run";
    EXPECT_FALSE(called("startSimClient"));
}

}  // namespace

namespace {

TEST_F(StartUp, CommunityFolderPromptStoresTheDetectedPackagesFolder) {
    // Leads the search into a folder that does not exist, so that a simulator installed on the
    // test machine is not found.
    platform::gf_setEnvironment("VURN_LOCAL_DIR", platform::gf_pathUtf8(work.path() / "local"));
    core::MSFS_2020.setValue(true);
    // EXPECT_THROW checks only the type, so an inner handler compares the text and throws the same
    // exception on.
    EXPECT_THROW(
        try { airports::lf_promptCommunityFolder(); } catch (const nwk::UserErrorException& e) {
            EXPECT_STREQ(e.what(), "150: No Community folder detected, type full path to Community above, and press Enter");
            throw;
        },
        nwk::UserErrorException);
    EXPECT_EQ(core::MSFS_INSTALL_PATH.value(), "") << "nothing found, nothing stored";

    // The folder stored is Packages, the parent of Community. With MSFS_2020 switched on it goes
    // to MSFS_INSTALL_PATH, and the parameter for 2024 stays empty.
    const fs::path packages = roaming.path() / "Microsoft Flight Simulator" / "Packages";
    fs::create_directories(packages / "Community");
    fs::create_directories(packages / "Official");
    airports::lf_promptCommunityFolder();
    EXPECT_EQ(core::MSFS_INSTALL_PATH.value(), packages.string());
    EXPECT_EQ(core::MSFS_2024_INSTALL_PATH.value(), "");
    EXPECT_NE(testsupport::readFile(parameters.file()).find(packages.string()), std::string::npos) << "saved";
    // The fixture's destructor takes back only the roaming variable, so this one is taken back
    // here.
    platform::gf_setEnvironment("VURN_LOCAL_DIR", std::nullopt);
}

}  // namespace
