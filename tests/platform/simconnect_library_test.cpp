// The library backend where the library cannot be had (every machine here: Linux loads no
// Windows library, and no Wine prefix holds the simulator's SDK): it says so, fails every
// call and never crashes. Under Wine the loader is real, so a library that loads but lacks
// the functions is tried with one of Windows' own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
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

// The whole problem text is compared in three tests: on the library object, on the installed
// backend and on a session. A change of wording in the backend has to be made here too.
const std::string kMissing =
    "SimConnect.dll not found beside the program or in the simulator's SDK folder: no connection to the simulator";

// Forward slashes on each platform, so the expected texts below can be written once and also hold
// where the native separator is a backslash.
std::vector<std::string> pathTexts(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.generic_string());
    return out;
}

TEST(SimConnectLibrary, IsLookedForBesideTheProgramThenInTheSdkFolders) {
    // One folder ends in a slash and the other does not. Both must join with exactly one, so
    // "D:/SDK20/" gives "D:/SDK20/SimConnect SDK/lib/SimConnect.dll". The positions checked below
    // also pin the order: the 2024 variable comes before the older one.
    const std::map<std::string, std::string> variables{{"MSFS2024_SDK", "D:/SDK24"}, {"MSFS_SDK", "D:/SDK20/"}};
    // The lookup is handed in, so the result does not depend on which variables the machine
    // running the test has set. An empty optional stands for an unset variable.
    const auto environment = [&](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    };
    const auto candidates = pathTexts(platform::gf_simConnectLibraryCandidates("E:/Vurn", environment));
    const std::string sdk = fs::path("SimConnect SDK/lib/SimConnect.dll").generic_string();
    // One from the program's folder, two from the variables and two default folders. It must be an
    // ASSERT, since the lines below index up to 4 and would read past the end of a shorter list.
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[0], "E:/Vurn/SimConnect.dll");
    EXPECT_EQ(candidates[1], "D:/SDK24/" + sdk);
    EXPECT_EQ(candidates[2], "D:/SDK20/" + sdk);
    // The default folders are checked by fragments only, not by their full location. "MSFS SDK"
    // does not occur within "MSFS 2024 SDK", so the two fragments tell the newer folder from the
    // older one.
    EXPECT_EQ(fs::path(candidates[3]).filename(), "SimConnect.dll");
    EXPECT_NE(candidates[3].find("MSFS 2024 SDK"), std::string::npos);
    EXPECT_NE(candidates[4].find("MSFS SDK"), std::string::npos);

    // Without the variables and without a known program folder: the default folders only.
    const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // An empty program folder adds no candidate of its own, so 5 - 1 - 2 leaves 2.
    EXPECT_EQ(platform::gf_simConnectLibraryCandidates({}, none).size(), 2u);
}

TEST(SimConnectLibrary, WithoutTheLibraryEveryCallFailsAndTheProblemIsOneLine) {
    testsupport::TempFolder t;
    // The second candidate exists but cannot be loaded. It must count as not found, with the same
    // message as a path that leads nowhere.
    testsupport::writeFile(t / "SimConnect.dll", "not a library");
    platform::SimConnectLibrary library({t / "nowhere" / "SimConnect.dll", t / "SimConnect.dll"});
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.problem(), kMissing);
    EXPECT_EQ(library.problem().find('\n'), std::string::npos);

    // A made-up value instead of null: a failing open that cleared or overwrote the caller's
    // handle would show in the comparison below.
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

// Here the calls go through the free SimConnect functions, which reach whichever backend is
// installed. An empty candidate list must give the same message as candidates that all fail.
TEST(SimConnectLibrary, InstalledWithoutTheLibraryTheFunctionsFailAndTellWhy) {
    auto library = std::make_shared<platform::SimConnectLibrary>(std::vector<fs::path>{});
    platform::gf_installSimConnectBackend(library);
    HANDLE handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(SimConnect_CallDispatch(handle, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr), E_FAIL);
    EXPECT_EQ(platform::gf_simConnectProblem(), kMissing);
    // The installed backend is shared by the whole process, so it is taken out again before other
    // tests run. With none installed the problem is an empty text, not the missing-library
    // message.
    platform::gf_installSimConnectBackend(nullptr);
    EXPECT_EQ(platform::gf_simConnectProblem(), "");
}

TEST(DynamicLibrary, LoadsOnlyWindowsLibrariesAndFindsTheirFunctions) {
    EXPECT_FALSE(platform::DynamicLibrary::load("no-such-library.dll"));
#ifdef _WIN32
    // Every Windows process can load this library, so the test needs no file of its own. Asking
    // for a function it lacks must give null, not an error.
    auto kernel = platform::DynamicLibrary::load("kernel32.dll");
    ASSERT_TRUE(kernel);
    EXPECT_NE(kernel->symbol("GetTickCount"), nullptr);
    EXPECT_EQ(kernel->symbol("SimConnect_Open"), nullptr);
    // Moved, it stays loaded once.
    platform::DynamicLibrary moved = std::move(*kernel);
    EXPECT_NE(moved.symbol("GetTickCount"), nullptr);
#else
    // Even a path that leads to a genuine shared library of this system must be refused, not just
    // a missing file.
    EXPECT_FALSE(platform::DynamicLibrary::load("/lib/x86_64-linux-gnu/libc.so.6"));
#endif
}

TEST(DynamicLibrary, KnowsTheProgramsFolder) {
    const fs::path folder = platform::gf_programFolder();
    // Iterating an empty path would throw, so the test stops here instead.
    ASSERT_FALSE(folder.empty());
    bool holdsThisProgram = false;
    // The stem leaves out the extension, so both "platform_tests" and "platform_tests.exe" match.
    // Renaming the test program means changing this text.
    for (const auto& entry : fs::directory_iterator(folder))
        holdsThisProgram = holdsThisProgram || entry.path().stem() == "platform_tests";
    EXPECT_TRUE(holdsThisProgram) << folder;
}

#ifdef _WIN32
// Loading succeeds here, but loaded() must still be false, because a library without the needed
// functions is of no use. The message differs from the missing one: it names the file and the
// function.
TEST(SimConnectLibrary, ALibraryWithoutTheFunctionsIsNamedInTheProblem) {
    platform::SimConnectLibrary library({"kernel32.dll"});
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.problem(), "The simulator's library kernel32.dll lacks SimConnect_Open: no connection to the simulator");
}
#endif

#ifdef VURN_SIMCONNECT_STANDIN
// A stand-in of the simulator's library (tests/windows/simconnect_standin), loaded by the real
// loader: the calls reach it through the function pointers with their arguments as the
// documentation lays them out, and its raw messages come back as the layer's.
class LibraryStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded()) << library.problem();
        EXPECT_EQ(library.problem(), "");
        standIn = platform::DynamicLibrary::load(VURN_SIMCONNECT_STANDIN);
        ASSERT_TRUE(standIn);
        calls();  // forgets what earlier tests left
    }

    // Reading the log also empties it, so each call returns only what happened since the last one.
    // It needs standIn to be loaded. The calling convention in the cast has to match the exported
    // function, or a 32-bit build would corrupt the stack.
    std::string calls() {
        using CallLog = const char*(__stdcall*)();
        return reinterpret_cast<CallLog>(standIn->symbol("StandIn_CallLog"))();
    }

    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns a handle.
    HANDLE open() {
        HANDLE handle = nullptr;
        EXPECT_EQ(library.open(&handle, "Vurn", nullptr, 0, nullptr, 0), S_OK);
        return handle;
    }

    // The first candidate does not exist, so each test of this fixture also shows that the search
    // goes on to the next one.
    platform::SimConnectLibrary library{{fs::path("nowhere") / "SimConnect.dll", fs::path(VURN_SIMCONNECT_STANDIN)}};
    std::optional<platform::DynamicLibrary> standIn;
};

TEST_F(LibraryStandIn, CallsArriveWithTheirArguments) {
    HANDLE handle = nullptr;
    // The last argument is 2 instead of the usual 0, so that the log line "Open Vurn 2" proves it
    // was passed on.
    ASSERT_EQ(library.open(&handle, "Vurn", nullptr, 0, nullptr, 2), S_OK);
    EXPECT_EQ(handle, reinterpret_cast<HANDLE>(0x5C));
    EXPECT_EQ(library.path(), fs::path(VURN_SIMCONNECT_STANDIN));
    library.subscribeToSystemEvent(handle, 201, "Sim");
    // 0.5 is exact in a float, so it prints without rounding. SIMCONNECT_UNUSED must arrive with
    // all 32 bits set, logged as 4294967295, and the data type as 4.
    library.addToDataDefinition(handle, 401, "PLANE LATITUDE", "degrees", SIMCONNECT_DATATYPE_FLOAT64, 0.5f,
                                SIMCONNECT_UNUSED);
    library.mapClientEventToSimEvent(handle, 301, "FREEZE_ALTITUDE_SET");
    library.addClientEventToNotificationGroup(handle, 9, 301, true);
    library.setNotificationGroupPriority(handle, 9, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
    // The closing 1, 2, 3, 4 differ from one another, so two swapped arguments would change the
    // log line.
    library.requestDataOnSimObject(handle, 7, 3, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND, 1, 2, 3, 4);
    library.requestDataOnSimObjectType(handle, 8, 404, 84080, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    // The position is a structure of eight different numbers followed by the request number 9. A
    // wrong layout or a shifted argument would show as a wrong number in the log.
    library.aiCreateNonAtcAircraft(handle, "Airliner 737-800 Blue", "PH-ABC", {52.3, 4.76, 12, -1.5, 2.5, 270, 1, 140},
                                   9);
    double latitude = 52.31;
    library.setDataOnSimObject(handle, 402, 1234, 0, 0, sizeof latitude, &latitude);
    library.transmitClientEvent(handle, 1234, 301, 1, 9, 16);
    library.aiSetAircraftFlightPlan(handle, 1234, "C:\\plans\\KLM1", 11);
    library.aiReleaseControl(handle, 1234, 12);
    library.aiRemoveObject(handle, 1234, 13);
    library.clearDataDefinition(handle, 401);
    library.unsubscribeFromSystemEvent(handle, 201);
    DWORD packet = 0;
    // This call leaves no line in the log: the expected text goes straight from
    // UnsubscribeFromSystemEvent to Close.
    EXPECT_EQ(library.getLastSentPacketId(handle, &packet), S_OK);
    EXPECT_EQ(packet, 77u);
    EXPECT_EQ(library.close(handle), S_OK);
    // One comparison of the whole log checks the arguments, the order of the calls, and that none
    // was lost or made twice.
    EXPECT_EQ(calls(),
              "Open Vurn 2\n"
              "SubscribeToSystemEvent 201 Sim\n"
              "AddToDataDefinition 401 PLANE LATITUDE|degrees 4 0.5 4294967295\n"
              "MapClientEventToSimEvent 301 FREEZE_ALTITUDE_SET\n"
              "AddClientEventToNotificationGroup 9 301 1\n"
              "SetNotificationGroupPriority 9 1\n"
              "RequestDataOnSimObject 7 3 0 4 1 2 3 4\n"
              "RequestDataOnSimObjectType 8 404 84080 2\n"
              "AICreateNonATCAircraft Airliner 737-800 Blue|PH-ABC 52.3,4.76,12,-1.5,2.5,270,1,140 9\n"
              "SetDataOnSimObject 402 1234 0 0 8 52.31\n"
              "TransmitClientEvent 1234 301 1 9 16\n"
              "AISetAircraftFlightPlan 1234 C:\\plans\\KLM1 11\n"
              "AIReleaseControl 1234 12\n"
              "AIRemoveObject 1234 13\n"
              "ClearDataDefinition 401\n"
              "UnsubscribeFromSystemEvent 201\n"
              "Close\n");
}

// What lf_collect saw during a dispatch. A test passes its address as the context and reads it
// once callDispatch has returned.
struct Dispatched {
    std::vector<DWORD> ids;
    std::string application;
    std::vector<double> data;
    DWORD addedObject = 0;
    DWORD failedPacket = 0;
    // Makes the procedure throw before it records anything. It is not reset, so each further
    // message would throw as well.
    bool throwFirst = false;
};

// The context must point to a Dispatched, as the cast cannot check it. Values are copied out, so
// nothing recorded points into the message.
void lf_collect(SIMCONNECT_RECV* message, DWORD size, void* context) {
    auto& d = *static_cast<Dispatched*>(context);
    if (d.throwFirst) throw std::runtime_error("not this simulator");
    d.ids.push_back(message->dwID);
    EXPECT_EQ(size, message->dwSize);
    // The id decides which structure the message really is; each cast to a larger type is valid
    // only within its own case.
    switch (message->dwID) {
        case SIMCONNECT_RECV_ID_OPEN: d.application = static_cast<SIMCONNECT_RECV_OPEN*>(message)->szApplicationName; break;
        case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
            d.addedObject = static_cast<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE*>(message)->dwData;
            break;
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA: {
            const auto bytes = static_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(message)->bytes();
            // Counts whole doubles only: 16 bytes give 2, and a remainder would be left out. The
            // bytes are copied rather than read in place because they need not be aligned for a
            // double.
            d.data.resize(bytes.size() / sizeof(double));
            std::memcpy(d.data.data(), bytes.data(), d.data.size() * sizeof(double));
            break;
        }
        case SIMCONNECT_RECV_ID_EXCEPTION: d.failedPacket = static_cast<SIMCONNECT_RECV_EXCEPTION*>(message)->dwSendID; break;
        default: break;
    }
}

TEST_F(LibraryStandIn, DispatchHandsOnTheLayersMessagesAndDropsBrokenOnes) {
    const HANDLE handle = open();
    Dispatched d;
    // A single call delivers all the waiting messages, in order, before it returns; d is therefore
    // complete on the next line.
    ASSERT_EQ(library.callDispatch(handle, lf_collect, &d), S_OK);
    EXPECT_EQ(d.ids, (std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE,
                                         SIMCONNECT_RECV_ID_SIMOBJECT_DATA, SIMCONNECT_RECV_ID_EXCEPTION,
                                         SIMCONNECT_RECV_ID_EVENT_FRAME}))
        << "the QUIT cut inside its header is dropped";
    EXPECT_EQ(d.application, "KittyHawk");
    EXPECT_EQ(d.addedObject, 1234u);
    EXPECT_EQ(d.data, (std::vector<double>{52.3, 4.76})) << "read to the bytes handed over, not to dwSize";
    EXPECT_EQ(d.failedPacket, 77u);
}

TEST_F(LibraryStandIn, AnExceptionOfTheProcedureLeavesTheLibraryFirst) {
    const HANDLE handle = open();
    // Drops the line that open() wrote, so that the log below holds the dispatch alone.
    calls();
    Dispatched d;
    d.throwFirst = true;
    // The caller must get the procedure's own exception type back, although a library call lies
    // between the two.
    EXPECT_THROW(library.callDispatch(handle, lf_collect, &d), std::runtime_error);
    // The library's own call ran to its end: the exception did not unwind through it.
    EXPECT_EQ(calls(), "CallDispatch 6\n");
}
#endif

// Unset and empty both mean the platform's default. An unknown name gives no kind at all instead
// of quietly falling back, and case counts: "Simulated" is not accepted.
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
        // The inner block ends the session, whose destructor must take the backend out again; the
        // check after the block relies on that.
        const platform::SimulatorSession session(platform::SimulatorKind::Library, t.path());
        EXPECT_EQ(platform::gf_simConnectProblem(), kMissing);
        HANDLE handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), E_FAIL);
    }
    EXPECT_FALSE(platform::gf_installedSimConnectBackend());
}

TEST(SimulatorChoice, TheSimulatedSessionIsChosenByTheVariable) {
    testsupport::TempFolder t;
    // The variable belongs to the whole process, so its former value is kept here and put back at
    // the end for the tests that follow.
    const auto old = platform::gf_environment(platform::kSimulatorVariable);
    platform::gf_setEnvironment(platform::kSimulatorVariable, "simulated");
    {
        // No kind is passed: this constructor takes it from the variable, which therefore has to
        // be set first.
        const platform::SimulatorSession session(t.path());
        EXPECT_EQ(session.kind(), platform::SimulatorKind::Simulated);
        // The problem is also empty when no backend is installed, so it is the successful open
        // below that shows the simulated one is in place.
        EXPECT_EQ(platform::gf_simConnectProblem(), "");
        HANDLE handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "Vurn", nullptr, 0, nullptr, 0), S_OK);
        // Closed within the block, because after it no backend is installed to take the call.
        EXPECT_EQ(SimConnect_Close(handle), S_OK);
    }
    platform::gf_setEnvironment(platform::kSimulatorVariable, old);
    EXPECT_FALSE(platform::gf_installedSimConnectBackend());
}

}  // namespace
