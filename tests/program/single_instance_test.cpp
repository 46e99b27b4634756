// Runs the built program as a second copy while this test holds the instance lock.
#ifndef _WIN32  // runs the program through POSIX calls
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/instance_lock.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the program in `workFolder` with the given environment additions; its exit status.
// With `terminate`, it is asked to end (SIGTERM) right after the start; the signal waits,
// blocked, until the program takes it.
int runProgram(const fs::path& workFolder, const std::vector<std::string>& extraEnv, bool terminate = false) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("VURN_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    // The program's hosts: a loopback port where nothing listens, never the real services.
    env.insert(env.end(), {"VURN_RT_HOST=http://127.0.0.1:9", "VURN_UPDATE_HOST=http://127.0.0.1:9"});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = std::string(VURN_BINARY_DIR) + "/src/Vurn";
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return -1000 - rc;
    if (terminate) kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondCopyEndsAtOnceWith255AndTouchesNothing) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    testsupport::writeFile(t / "work" / "Log.txt", "first copy's log\n");

    // This test plays the first copy: it holds the lock under the same name and runtime folder.
    platform::gf_setEnvironment("XDG_RUNTIME_DIR", platform::gf_pathUtf8(t / "runtime"));
    platform::InstanceLock firstCopy("Local\\$Vurnamo$");
    platform::gf_setEnvironment("XDG_RUNTIME_DIR", std::nullopt);
    ASSERT_EQ(firstCopy.state(), platform::InstanceLock::State::Acquired);

    const int status = runProgram(t / "work", {"XDG_RUNTIME_DIR=" + (t / "runtime").string(), "VURN_HEADLESS=1",
                                               "VURN_ROAMING_DIR=" + (t / "roaming").string(),
                                               "VURN_LOCAL_DIR=" + (t / "local").string()});
    EXPECT_EQ(status, 255);
    EXPECT_EQ(testsupport::readFile(t / "work" / "Log.txt"), "first copy's log\n");
    EXPECT_FALSE(fs::exists(t / "work" / "Log0.txt"));
    EXPECT_FALSE(fs::exists(t / "roaming" / "Vurn"));
}

// A copy that is asked to end closes the way the close button does, and ends with 0; its
// start rotated the logs and its banner names the simulator chosen in the settings.
TEST(ProgramRun, AskedToEndItClosesThroughTheExitWithZero) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    testsupport::writeFile(t / "work" / "Log.txt", "older run\n");
    testsupport::writeFile(t / "work" / "Log0.txt", "oldest run\n");
    testsupport::writeFile(t / "roaming" / "Vurn" / "parameters.xml",
                           "<parameters><parameter name=\"MSFS_2020\" value=\"false\" /></parameters>\n");

    const int status = runProgram(t / "work",
                                  {"XDG_RUNTIME_DIR=" + (t / "runtime").string(), "VURN_HEADLESS=1",
                                   "VURN_ROAMING_DIR=" + (t / "roaming").string(),
                                   "VURN_LOCAL_DIR=" + (t / "local").string()},
                                  true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testsupport::readFile(t / "work" / "Log00.txt"), "oldest run\n");
    EXPECT_EQ(testsupport::readFile(t / "work" / "Log0.txt"), "older run\n");
    const std::string log = testsupport::readFile(t / "work" / "Log.txt");
    const auto firstLineEnd = log.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << log;
    EXPECT_TRUE(log.substr(0, firstLineEnd).ends_with(" (utc) Vurn version 9.0.1 for MSFS 2024")) << log;
    EXPECT_NE(log.find("Exiting: USER CLOSED SIM\n"), std::string::npos) << log;
}

// Without a display the window cannot be made: the log says so and the program ends with 0
// before any run starts.
TEST(ProgramRun, NoWindowEndsWithZeroBeforeTheRun) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    fs::create_directories(t / "work");
    const int status = runProgram(t / "work", {"XDG_RUNTIME_DIR=" + (t / "runtime").string(),
                                               "VURN_ROAMING_DIR=" + (t / "roaming").string(),
                                               "VURN_LOCAL_DIR=" + (t / "local").string()});
    EXPECT_EQ(status, 0);
    const std::string log = testsupport::readFile(t / "work" / "Log.txt");
    EXPECT_TRUE(log.ends_with(" for MSFS 2020\ninitInstance failed\n")) << log;
}

// Without a roaming folder the settings stay in the working folder, and the log says so.
TEST(ProgramRun, MissingRoamingFolderIsLogged) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    fs::create_directories(t / "work");
    testsupport::writeFile(t / "file", "");
    const int status = runProgram(t / "work", {"XDG_RUNTIME_DIR=" + (t / "runtime").string(),
                                               "VURN_ROAMING_DIR=" + (t / "file" / "roaming").string(),
                                               "VURN_LOCAL_DIR=" + (t / "local").string()});
    EXPECT_EQ(status, 0);
    const std::string log = testsupport::readFile(t / "work" / "Log.txt");
    EXPECT_NE(log.find("\n===> no application-data folder: settings stay in the working folder\n"), std::string::npos)
        << log;
}

// A working folder where Log.txt cannot be written does not stop the program: it runs with
// the log off (the error line tells the user) and still closes normally.
TEST(ProgramRun, UnwritableLogDoesNotStopTheProgram) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    fs::create_directories(t / "work");
    fs::create_symlink(t / "nowhere" / "Log.txt", t / "work" / "Log.txt");
    const int status = runProgram(t / "work",
                                  {"XDG_RUNTIME_DIR=" + (t / "runtime").string(), "VURN_HEADLESS=1",
                                   "VURN_ROAMING_DIR=" + (t / "roaming").string(),
                                   "VURN_LOCAL_DIR=" + (t / "local").string()},
                                  true);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(t / "nowhere"));
}

}  // namespace

#endif
