// Runs the built program as a second copy while this test holds the instance lock (Windows).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/instance_lock.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts the program in `workFolder` with the given environment additions (and none of this
// process's VURN_ variables; its hosts a closed loopback port); its exit code, or -1000 when
// it could not be started.
long runProgram(const fs::path& workFolder, const std::vector<std::wstring>& extraEnv) {
    std::vector<std::wstring> env;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1)
            if (std::wstring(e).rfind(L"VURN_", 0) != 0) env.emplace_back(e);
        ::FreeEnvironmentStringsW(block);
    }
    // The program's hosts: a loopback port where nothing listens, never the real services.
    env.insert(env.end(), {L"VURN_RT_HOST=http://127.0.0.1:9", L"VURN_UPDATE_HOST=http://127.0.0.1:9"});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::wstring block;
    for (const auto& e : env) block += e + L'\0';
    block += L'\0';

    const fs::path program = fs::path(VURN_BINARY_DIR) / "src" / "Vurn.exe";
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                          block.data(), workFolder.c_str(), &startup, &process))
        return -1000;
    ::WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

TEST(SingleInstance, SecondCopyEndsAtOnceWithMinusOneAndTouchesNothing) {
    testsupport::TempFolder t;
    testsupport::writeFile(t / "work" / "Log.txt", "first copy's log\n");

    // This test plays the first copy: it holds the session's mutex of that name.
    platform::InstanceLock firstCopy("Local\\$Vurnamo$");
    ASSERT_EQ(firstCopy.state(), platform::InstanceLock::State::Acquired);

    const long code = runProgram(t / "work", {L"VURN_ROAMING_DIR=" + (t / "roaming").wstring(),
                                              L"VURN_LOCAL_DIR=" + (t / "local").wstring()});
    EXPECT_EQ(static_cast<DWORD>(code), static_cast<DWORD>(-1));
    EXPECT_EQ(testsupport::readFile(t / "work" / "Log.txt"), "first copy's log\n");
    EXPECT_FALSE(fs::exists(t / "work" / "Log0.txt"));
    EXPECT_FALSE(fs::exists(t / "roaming" / "Vurn"));
}

}  // namespace

#endif
