// The SimConnect_* functions: each reaches the installed simulator, or fails without one.
#include "platform/simconnect/simconnect.h"

#include "platform/simconnect/simulated_simulator.h"

namespace {

template <typename Call>
HRESULT withSimulator(Call&& call) {
    const auto simulator = platform::gf_installedSimulator();
    return simulator ? call(*simulator) : E_FAIL;
}

}  // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, void*, DWORD, HANDLE, DWORD) {
    return withSimulator([&](auto& s) { return s.open(phSimConnect, szName); });
}

HRESULT SimConnect_Close(HANDLE h) {
    return withSimulator([&](auto& s) { return s.close(h); });
}

HRESULT SimConnect_CallDispatch(HANDLE h, DispatchProc pfcnDispatch, void* pContext) {
    return withSimulator([&](auto& s) { return s.callDispatch(h, pfcnDispatch, pContext); });
}

HRESULT SimConnect_GetLastSentPacketID(HANDLE h, DWORD* pdwError) {
    return withSimulator([&](auto& s) { return s.lastSentPacketId(h, pdwError); });
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE h, DWORD EventID, const char* SystemEventName) {
    return withSimulator([&](auto& s) { return s.subscribe(h, EventID, SystemEventName); });
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE h, DWORD EventID) {
    return withSimulator([&](auto& s) { return s.unsubscribe(h, EventID); });
}

HRESULT SimConnect_AddToDataDefinition(HANDLE h, DWORD DefineID, const char* DatumName, const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType, float, DWORD) {
    return withSimulator([&](auto& s) { return s.addToDefinition(h, DefineID, DatumName, UnitsName, DatumType); });
}

HRESULT SimConnect_ClearDataDefinition(HANDLE h, DWORD DefineID) {
    return withSimulator([&](auto& s) { return s.clearDefinition(h, DefineID); });
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE h, DWORD EventID, const char* EventName) {
    return withSimulator([&](auto& s) { return s.mapClientEvent(h, EventID, EventName); });
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE h, DWORD GroupID, DWORD EventID, bool) {
    return withSimulator([&](auto& s) { return s.addToGroup(h, GroupID, EventID); });
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE h, DWORD GroupID, DWORD uPriority) {
    return withSimulator([&](auto& s) { return s.setGroupPriority(h, GroupID, uPriority); });
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE h, DWORD RequestID, DWORD DefineID, DWORD ObjectID,
                                          SIMCONNECT_PERIOD Period, DWORD, DWORD, DWORD, DWORD) {
    return withSimulator([&](auto& s) { return s.requestData(h, RequestID, DefineID, ObjectID, Period); });
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE h, DWORD RequestID, DWORD DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type) {
    return withSimulator([&](auto& s) { return s.requestDataByType(h, RequestID, DefineID, dwRadiusMeters, type); });
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE h, DWORD DefineID, DWORD ObjectID, DWORD, DWORD ArrayCount,
                                      DWORD cbUnitSize, void* pDataSet) {
    return withSimulator([&](auto& s) { return s.setData(h, DefineID, ObjectID, ArrayCount, cbUnitSize, pDataSet); });
}

HRESULT SimConnect_TransmitClientEvent(HANDLE h, DWORD ObjectID, DWORD EventID, DWORD dwData, DWORD GroupID,
                                       DWORD) {
    return withSimulator([&](auto& s) { return s.transmitClientEvent(h, ObjectID, EventID, dwData, GroupID); });
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE h, const char* szContainerTitle, const char* szTailNumber,
                                          SIMCONNECT_DATA_INITPOSITION InitPos, DWORD RequestID) {
    return withSimulator(
        [&](auto& s) { return s.createAircraft(h, szContainerTitle, szTailNumber, InitPos, RequestID); });
}

HRESULT SimConnect_AIReleaseControl(HANDLE h, DWORD ObjectID, DWORD RequestID) {
    return withSimulator([&](auto& s) { return s.releaseControl(h, ObjectID, RequestID); });
}

HRESULT SimConnect_AIRemoveObject(HANDLE h, DWORD ObjectID, DWORD RequestID) {
    return withSimulator([&](auto& s) { return s.removeAiObject(h, ObjectID, RequestID); });
}

HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE h, DWORD ObjectID, const char* szFlightPlanPath, DWORD RequestID) {
    return withSimulator([&](auto& s) { return s.setFlightPlan(h, ObjectID, szFlightPlanPath, RequestID); });
}
