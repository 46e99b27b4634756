#pragma once
// What stands behind the SimConnect_* functions (simconnect.cpp forwards every call to the
// installed backend): the simulated simulator (simulated_simulator.h) or the simulator's own
// client library loaded at run time (simconnect_library.h). Each member takes the arguments of
// the function of the same name.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/simconnect/simconnect.h"

namespace platform {

class SimConnectBackend {
public:
    virtual ~SimConnectBackend() = default;

    // Why this backend can reach no simulator at all (its library is missing), in one line;
    // empty when it can (a simulator that is not running is no problem of the backend).
    virtual std::string problem() const { return {}; }
    // The tick of the client's clock that the positions it sets next were computed for.
    virtual void notePositionTick(std::int64_t) {}

    virtual HRESULT open(HANDLE* handle, const char* name, void* hWnd, DWORD userEventWin32, HANDLE eventHandle,
                         DWORD configIndex) = 0;
    virtual HRESULT close(HANDLE handle) = 0;
    virtual HRESULT callDispatch(HANDLE handle, DispatchProc proc, void* context) = 0;
    virtual HRESULT getLastSentPacketId(HANDLE handle, DWORD* packetId) = 0;
    virtual HRESULT subscribeToSystemEvent(HANDLE handle, DWORD eventId, const char* name) = 0;
    virtual HRESULT unsubscribeFromSystemEvent(HANDLE handle, DWORD eventId) = 0;
    virtual HRESULT addToDataDefinition(HANDLE handle, DWORD defineId, const char* datumName, const char* unitsName,
                                        SIMCONNECT_DATATYPE datumType, float epsilon, DWORD datumId) = 0;
    virtual HRESULT clearDataDefinition(HANDLE handle, DWORD defineId) = 0;
    virtual HRESULT mapClientEventToSimEvent(HANDLE handle, DWORD eventId, const char* eventName) = 0;
    virtual HRESULT addClientEventToNotificationGroup(HANDLE handle, DWORD groupId, DWORD eventId,
                                                      bool maskable) = 0;
    virtual HRESULT setNotificationGroupPriority(HANDLE handle, DWORD groupId, DWORD priority) = 0;
    virtual HRESULT requestDataOnSimObject(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId,
                                           SIMCONNECT_PERIOD period, DWORD flags, DWORD origin, DWORD interval,
                                           DWORD limit) = 0;
    virtual HRESULT requestDataOnSimObjectType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                                               SIMCONNECT_SIMOBJECT_TYPE type) = 0;
    virtual HRESULT setDataOnSimObject(HANDLE handle, DWORD defineId, DWORD objectId, DWORD flags, DWORD arrayCount,
                                       DWORD unitSize, void* data) = 0;
    virtual HRESULT transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value, DWORD groupId,
                                        DWORD flags) = 0;
    virtual HRESULT aiCreateNonAtcAircraft(HANDLE handle, const char* title, const char* tailNumber,
                                           const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) = 0;
    virtual HRESULT aiReleaseControl(HANDLE handle, DWORD objectId, DWORD requestId) = 0;
    virtual HRESULT aiRemoveObject(HANDLE handle, DWORD objectId, DWORD requestId) = 0;
    virtual HRESULT aiSetAircraftFlightPlan(HANDLE handle, DWORD objectId, const char* path, DWORD requestId) = 0;
};

// The backend the SimConnect_* functions reach; none at start (every call fails).
void gf_installSimConnectBackend(std::shared_ptr<SimConnectBackend> backend);
std::shared_ptr<SimConnectBackend> gf_installedSimConnectBackend();
// The installed backend's problem(); empty without a backend.
std::string gf_simConnectProblem();

}  // namespace platform
