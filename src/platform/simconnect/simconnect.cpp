// The SimConnect_* functions: each reaches the installed backend, or fails without one.
#include "platform/simconnect/simconnect.h"

#include <mutex>

#include "platform/simconnect/simconnect_backend.h"

namespace platform {
namespace {

// Routes the program's simulator calls through one process-wide backend pointer, so callers use
// plain functions whichever backend is in place. A backend must be installed before
// SimConnect_Open. From then on each call looks up the current backend afresh, passes its
// arguments on unchanged and returns the backend's HRESULT as it is. The mutex guards the pointer
// alone, not the backend's work, so calls from several threads can be inside the same backend at
// once and any ordering between them is up to the backend.
std::mutex g_backendMutex;
std::shared_ptr<SimConnectBackend> g_backend;

}  // namespace

// Passing null uninstalls, after which calls return E_FAIL. The replaced backend's reference is
// dropped while the mutex is held, so a backend destructor that may run here must not call any
// SimConnect_* function: the mutex is not recursive.
void gf_installSimConnectBackend(std::shared_ptr<SimConnectBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

std::shared_ptr<SimConnectBackend> gf_installedSimConnectBackend() {
    std::lock_guard lock(g_backendMutex);
    // The returned copy is made before the lock is released, so a concurrent install cannot
    // replace the pointer halfway through the copy.
    return g_backend;
}

std::string gf_simConnectProblem() {
    const auto backend = gf_installedSimConnectBackend();
    // An empty result has two meanings, no backend or a backend without a problem;
    // gf_installedSimConnectBackend tells them apart.
    return backend ? backend->problem() : std::string();
}

}  // namespace platform

namespace {

// The call holds its own reference: a backend uninstalled meanwhile lives until the call ends.
template <typename Call>
HRESULT withBackend(Call&& call) {
    const auto backend = platform::gf_installedSimConnectBackend();
    // The mutex is already free when the call runs. A dispatch callback can therefore call
    // SimConnect_* functions again on the same thread without deadlock, and a long dispatch does
    // not hold up other threads. Without a backend the lambda never runs, so output arguments keep
    // their old values.
    return backend ? call(*backend) : E_FAIL;
}

}  // namespace

// The handle comes from the backend installed at this moment, and later calls pass it to whichever
// is installed then. Keep the same backend in place until SimConnect_Close.
HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, void* hWnd, DWORD UserEventWin32,
                        HANDLE hEventHandle, DWORD ConfigIndex) {
    return withBackend([&](auto& b) { return b.open(phSimConnect, szName, hWnd, UserEventWin32, hEventHandle, ConfigIndex); });
}

HRESULT SimConnect_Close(HANDLE h) {
    return withBackend([&](auto& b) { return b.close(h); });
}

HRESULT SimConnect_CallDispatch(HANDLE h, DispatchProc pfcnDispatch, void* pContext) {
    return withBackend([&](auto& b) { return b.callDispatch(h, pfcnDispatch, pContext); });
}

// Despite its name, pdwError receives a packet id. Read it straight after a request, before
// another is sent, to match a later exception message's dwSendID to that request.
HRESULT SimConnect_GetLastSentPacketID(HANDLE h, DWORD* pdwError) {
    return withBackend([&](auto& b) { return b.getLastSentPacketId(h, pdwError); });
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE h, DWORD EventID, const char* SystemEventName) {
    return withBackend([&](auto& b) { return b.subscribeToSystemEvent(h, EventID, SystemEventName); });
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE h, DWORD EventID) {
    return withBackend([&](auto& b) { return b.unsubscribeFromSystemEvent(h, EventID); });
}

HRESULT SimConnect_AddToDataDefinition(HANDLE h, DWORD DefineID, const char* DatumName, const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType, float fEpsilon, DWORD DatumID) {
    return withBackend(
        [&](auto& b) { return b.addToDataDefinition(h, DefineID, DatumName, UnitsName, DatumType, fEpsilon, DatumID); });
}

HRESULT SimConnect_ClearDataDefinition(HANDLE h, DWORD DefineID) {
    return withBackend([&](auto& b) { return b.clearDataDefinition(h, DefineID); });
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE h, DWORD EventID, const char* EventName) {
    return withBackend([&](auto& b) { return b.mapClientEventToSimEvent(h, EventID, EventName); });
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE h, DWORD GroupID, DWORD EventID, bool bMaskable) {
    return withBackend([&](auto& b) { return b.addClientEventToNotificationGroup(h, GroupID, EventID, bMaskable); });
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE h, DWORD GroupID, DWORD uPriority) {
    return withBackend([&](auto& b) { return b.setNotificationGroupPriority(h, GroupID, uPriority); });
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE h, DWORD RequestID, DWORD DefineID, DWORD ObjectID,
                                          SIMCONNECT_PERIOD Period, DWORD Flags, DWORD origin, DWORD interval,
                                          DWORD limit) {
    return withBackend([&](auto& b) {
        return b.requestDataOnSimObject(h, RequestID, DefineID, ObjectID, Period, Flags, origin, interval, limit);
    });
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE h, DWORD RequestID, DWORD DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type) {
    return withBackend(
        [&](auto& b) { return b.requestDataOnSimObjectType(h, RequestID, DefineID, dwRadiusMeters, type); });
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE h, DWORD DefineID, DWORD ObjectID, DWORD Flags, DWORD ArrayCount,
                                      DWORD cbUnitSize, void* pDataSet) {
    return withBackend(
        [&](auto& b) { return b.setDataOnSimObject(h, DefineID, ObjectID, Flags, ArrayCount, cbUnitSize, pDataSet); });
}

HRESULT SimConnect_TransmitClientEvent(HANDLE h, DWORD ObjectID, DWORD EventID, DWORD dwData, DWORD GroupID,
                                       DWORD Flags) {
    return withBackend([&](auto& b) { return b.transmitClientEvent(h, ObjectID, EventID, dwData, GroupID, Flags); });
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE h, const char* szContainerTitle, const char* szTailNumber,
                                          SIMCONNECT_DATA_INITPOSITION InitPos, DWORD RequestID) {
    // InitPos is this function's own copy and reaches the backend by reference, so a backend that
    // needs it after returning must copy it.
    return withBackend(
        [&](auto& b) { return b.aiCreateNonAtcAircraft(h, szContainerTitle, szTailNumber, InitPos, RequestID); });
}

HRESULT SimConnect_AIReleaseControl(HANDLE h, DWORD ObjectID, DWORD RequestID) {
    return withBackend([&](auto& b) { return b.aiReleaseControl(h, ObjectID, RequestID); });
}

HRESULT SimConnect_AIRemoveObject(HANDLE h, DWORD ObjectID, DWORD RequestID) {
    return withBackend([&](auto& b) { return b.aiRemoveObject(h, ObjectID, RequestID); });
}

HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE h, DWORD ObjectID, const char* szFlightPlanPath, DWORD RequestID) {
    return withBackend([&](auto& b) { return b.aiSetAircraftFlightPlan(h, ObjectID, szFlightPlanPath, RequestID); });
}
