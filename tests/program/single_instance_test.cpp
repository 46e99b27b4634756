// Runs the built program as a second copy while this test holds the instance lock.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/instance_lock.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the program in `workFolder` with the given environment additions; its exit status.
int runProgram(const fs::path& workFolder, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("VURN_", 0) == 0) continue;
        env.push_back(entry);
    }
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
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1000 - rc;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondCopyEndsAtOnceWith255AndTouchesNothing) {
    testsupport::TempFolder t;
    fs::create_directories(t / "runtime");
    testsupport::writeFile(t / "work" / "Log.txt", "first copy's log\n");

    // This test plays the first copy: it holds the lock under the same name and runtime folder.
    ::setenv("XDG_RUNTIME_DIR", (t / "runtime").c_str(), 1);
    platform::InstanceLock firstCopy("Local\\$Vurnamo$");
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(firstCopy.state(), platform::InstanceLock::State::Acquired);

    const int status = runProgram(t / "work", {"XDG_RUNTIME_DIR=" + (t / "runtime").string(), "VURN_HEADLESS=1",
                                               "VURN_ROAMING_DIR=" + (t / "roaming").string(),
                                               "VURN_LOCAL_DIR=" + (t / "local").string()});
    EXPECT_EQ(status, 255);
    EXPECT_EQ(testsupport::readFile(t / "work" / "Log.txt"), "first copy's log\n");
    EXPECT_FALSE(fs::exists(t / "work" / "Log0.txt"));
    EXPECT_FALSE(fs::exists(t / "roaming" / "Vurn"));
}

}  // namespace
