// The library backend where the library cannot be had (every machine here: Linux loads no
// Windows library, and no Wine prefix holds the simulator's SDK): it says so, fails every
// call and never crashes. Under Wine the loader is real, so a library that loads but lacks
// the functions is tried with one of Windows' own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/dynamic_library.h"
#include "platform/os/environment.h"
#include "platform/simconnect/simconnect_backend.h"
#include "platform/simconnect/simconnect_library.h"
#include "platform/simconnect/simulator_choice.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kMissing =
    "SimConnect.dll not found beside the program or in the simulator's SDK folder: no connection to the simulator";

std::vector<std::string> pathTexts(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.generic_string());
    return out;
}

TEST(SimConnectLibrary, IsLookedForBesideTheProgramThenInTheSdkFolders) {
    const std::map<std::string, std::string> variables{{"MSFS2024_SDK", "D:/SDK24"}, {"MSFS_SDK", "D:/SDK20/"}};
    const auto environment = [&](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    };
    const auto candidates = pathTexts(platform::gf_simConnectLibraryCandidates("E:/Vurn", environment));
    const std::string sdk = fs::path("SimConnect SDK/lib/SimConnect.dll").generic_string();
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[0], "E:/Vurn/SimConnect.dll");
    EXPECT_EQ(candidates[1], "D:/SDK24/" + sdk);
    EXPECT_EQ(candidates[2], "D:/SDK20/" + sdk);
    EXPECT_EQ(fs::path(candidates[3]).filename(), "SimConnect.dll");
    EXPECT_NE(candidates[3].find("MSFS 2024 SDK"), std::string::npos);
    EXPECT_NE(candidates[4].find("MSFS SDK"), std::string::npos);

    // Without the variables and without a known program folder: the default folders only.
    const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(platform::gf_simConnectLibraryCandidates({}, none).size(), 2u);
}

TEST(SimConnectLibrary, WithoutTheLibraryEveryCallFailsAndTheProblemIsOneLine) {
    testsupport::TempFolder t;
    testsupport::writeFile(t / "SimConnect.dll", "not a library");
    platform::SimConnectLibrary library({t / "nowhere" / "SimConnect.dll", t / "SimConnect.dll"});
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.problem(), kMissing);
    EXPECT_EQ(library.problem().find('\n'), std::string::npos);

    HANDLE handle = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(library.open(&handle, "Vurn", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(handle, reinterpret_cast<HANDLE>(0x1234)) << "left as it was";
    EXPECT_EQ(library.callDispatch(handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr), E_FAIL);
    DWORD packet = 0;
    EXPECT_EQ(library.getLastSentPacketId(handle, &packet), E_FAIL);
    EXPECT_EQ(library.subscribeToSystemEvent(handle, 201, "Sim"), E_FAIL);
    EXPECT_EQ(library.requestDataOnSimObject(handle, 1, 2, 0, SIMCONNECT_PERIOD_SECOND, 0, 0, 0, 0), E_FAIL);
    EXPECT_EQ(library.aiCreateNonAtcAircraft(handle, "A320", "PH-ABC", {}, 9), E_FAIL);
    EXPECT_EQ(library.close(handle), E_FAIL);
}

TEST(SimConnectLibrary, InstalledWithoutTheLibraryTheFunctionsFailAndTellWhy) {
    auto library = std::make_shared<platform::SimConnectLibrary>(std::vector<fs::path>{});
    platform::gf_installSimConnectBackend(library);
    HANDLE handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(SimConnect_CallDispatch(handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr), E_FAIL);
    EXPECT_EQ(platform::gf_simConnectProblem(), kMissing);
    platform::gf_installSimConnectBackend(nullptr);
    EXPECT_EQ(platform::gf_simConnectProblem(), "");
}

TEST(DynamicLibrary, LoadsOnlyWindowsLibrariesAndFindsTheirFunctions) {
    EXPECT_FALSE(platform::DynamicLibrary::load("no-such-library.dll"));
#ifdef _WIN32
    auto kernel = platform::DynamicLibrary::load("kernel32.dll");
    ASSERT_TRUE(kernel);
    EXPECT_NE(kernel->symbol("GetTickCount"), nullptr);
    EXPECT_EQ(kernel->symbol("SimConnect_Open"), nullptr);
    // Moved, it stays loaded once.
    platform::DynamicLibrary moved = std::move(*kernel);
    EXPECT_NE(moved.symbol("GetTickCount"), nullptr);
#else
    EXPECT_FALSE(platform::DynamicLibrary::load("/lib/x86_64-linux-gnu/libc.so.6"));
#endif
}

TEST(DynamicLibrary, KnowsTheProgramsFolder) {
    const fs::path folder = platform::gf_programFolder();
    ASSERT_FALSE(folder.empty());
    bool holdsThisProgram = false;
    for (const auto& entry : fs::directory_iterator(folder))
        holdsThisProgram = holdsThisProgram || entry.path().stem() == "platform_tests";
    EXPECT_TRUE(holdsThisProgram) << folder;
}

#ifdef _WIN32
TEST(SimConnectLibrary, ALibraryWithoutTheFunctionsIsNamedInTheProblem) {
    platform::SimConnectLibrary library({"kernel32.dll"});
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.problem(), "The simulator's library kernel32.dll lacks SimConnect_Open: no connection to the simulator");
}
#endif

TEST(SimulatorChoice, TheSettingNamesTheSimulator) {
    using platform::SimulatorKind;
    EXPECT_EQ(platform::gf_simulatorKind("library"), SimulatorKind::Library);
    EXPECT_EQ(platform::gf_simulatorKind("simulated"), SimulatorKind::Simulated);
    EXPECT_EQ(platform::gf_simulatorKind(std::nullopt), platform::gf_defaultSimulatorKind());
    EXPECT_EQ(platform::gf_simulatorKind(""), platform::gf_defaultSimulatorKind());
    EXPECT_EQ(platform::gf_simulatorKind("Simulated"), std::nullopt);
    EXPECT_EQ(platform::gf_simulatorKind("fs9"), std::nullopt);
#ifdef _WIN32
    EXPECT_EQ(platform::gf_defaultSimulatorKind(), SimulatorKind::Library);
#else
    EXPECT_EQ(platform::gf_defaultSimulatorKind(), SimulatorKind::Simulated);
#endif
}

TEST(SimulatorChoice, TheLibrarySessionInstallsTheLibraryForItsLifetime) {
    testsupport::TempFolder t;
    {
        const platform::SimulatorSession session(platform::SimulatorKind::Library, t.path());
        EXPECT_EQ(platform::gf_simConnectProblem(), kMissing);
        HANDLE handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), E_FAIL);
    }
    EXPECT_FALSE(platform::gf_installedSimConnectBackend());
}

TEST(SimulatorChoice, TheSimulatedSessionIsChosenByTheVariable) {
    testsupport::TempFolder t;
    const auto old = platform::gf_environment(platform::kSimulatorVariable);
    platform::gf_setEnvironment(platform::kSimulatorVariable, "simulated");
    {
        const platform::SimulatorSession session(t.path());
        EXPECT_EQ(session.kind(), platform::SimulatorKind::Simulated);
        EXPECT_EQ(platform::gf_simConnectProblem(), "");
        HANDLE handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), S_OK);
        EXPECT_EQ(SimConnect_Close(handle), S_OK);
    }
    platform::gf_setEnvironment(platform::kSimulatorVariable, old);
    EXPECT_FALSE(platform::gf_installedSimConnectBackend());
}

}  // namespace
