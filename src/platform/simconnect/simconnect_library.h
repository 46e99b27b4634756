#pragma once
// The simulator's own client library behind the SimConnect_* functions: SimConnect.dll, loaded
// at run time from beside the program or from the simulator's SDK folder, and called through
// function pointers (simconnect_abi.h). Each raw message it dispatches is turned into the
// layer's own structure (raw_messages.h) before the program's dispatch procedure sees it.
// Without the library (always on Linux) every call fails and problem() says why.
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/dynamic_library.h"
#include "platform/simconnect/simconnect_abi.h"
#include "platform/simconnect/simconnect_backend.h"

namespace platform {

inline constexpr const char* kSimConnectLibraryName = "SimConnect.dll";

// Where the library is looked for, in order: beside the program; in the SDK folders the SDK
// installers name in MSFS2024_SDK and MSFS_SDK (their "SimConnect SDK\lib"); in the SDKs'
// default folders.
std::vector<std::filesystem::path> gf_simConnectLibraryCandidates(
    const std::filesystem::path& programFolder,
    const std::function<std::optional<std::string>(const char* name)>& environment);

class SimConnectLibrary final : public SimConnectBackend {
public:
    // Loads the first candidate that loads and exports every function the program calls.
    explicit SimConnectLibrary(const std::vector<std::filesystem::path>& candidates);

    bool loaded() const { return library_.has_value(); }
    // The file loaded; empty when none.
    std::filesystem::path path() const { return library_ ? library_->path() : std::filesystem::path(); }
    std::string problem() const override { return problem_; }

    HRESULT open(HANDLE* handle, const char* name, void* hWnd, DWORD userEventWin32, HANDLE eventHandle,
                 DWORD configIndex) override;
    HRESULT close(HANDLE handle) override;
    // The program's procedure receives layer messages; an exception it throws is carried past
    // the library's frames and thrown again here, once the library's call has returned.
    HRESULT callDispatch(HANDLE handle, DispatchProc proc, void* context) override;
    HRESULT getLastSentPacketId(HANDLE handle, DWORD* packetId) override;
    HRESULT subscribeToSystemEvent(HANDLE handle, DWORD eventId, const char* name) override;
    HRESULT unsubscribeFromSystemEvent(HANDLE handle, DWORD eventId) override;
    HRESULT addToDataDefinition(HANDLE handle, DWORD defineId, const char* datumName, const char* unitsName,
                                SIMCONNECT_DATATYPE datumType, float epsilon, DWORD datumId) override;
    HRESULT clearDataDefinition(HANDLE handle, DWORD defineId) override;
    HRESULT mapClientEventToSimEvent(HANDLE handle, DWORD eventId, const char* eventName) override;
    HRESULT addClientEventToNotificationGroup(HANDLE handle, DWORD groupId, DWORD eventId, bool maskable) override;
    HRESULT setNotificationGroupPriority(HANDLE handle, DWORD groupId, DWORD priority) override;
    HRESULT requestDataOnSimObject(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId,
                                   SIMCONNECT_PERIOD period, DWORD flags, DWORD origin, DWORD interval,
                                   DWORD limit) override;
    HRESULT requestDataOnSimObjectType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                                       SIMCONNECT_SIMOBJECT_TYPE type) override;
    HRESULT setDataOnSimObject(HANDLE handle, DWORD defineId, DWORD objectId, DWORD flags, DWORD arrayCount,
                               DWORD unitSize, void* data) override;
    HRESULT transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value, DWORD groupId,
                                DWORD flags) override;
    HRESULT aiCreateNonAtcAircraft(HANDLE handle, const char* title, const char* tailNumber,
                                   const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) override;
    HRESULT aiReleaseControl(HANDLE handle, DWORD objectId, DWORD requestId) override;
    HRESULT aiRemoveObject(HANDLE handle, DWORD objectId, DWORD requestId) override;
    HRESULT aiSetAircraftFlightPlan(HANDLE handle, DWORD objectId, const char* path, DWORD requestId) override;

private:
    std::optional<DynamicLibrary> library_;
    abi::SimConnectFunctions functions_;
    std::string problem_;
};

// The program's procedure and its context, handed to the library as the context of the relay.
struct DispatchRelay {
    DispatchProc proc = nullptr;
    void* context = nullptr;
    std::exception_ptr failure;  // the first exception the procedure threw
};
// The procedure the library calls: translates the raw message and hands it on.
void VURN_SIMCONNECT_CALL gf_relayRawMessage(abi::SIMCONNECT_RECV* raw, abi::DWORD cbData, void* relay);

}  // namespace platform
