/*
 * Finds a usable copy of the simulator's client library, binds its functions into a table and
 * forwards the program's SimConnect calls through that table. The constructor settles the outcome
 * once: either library_ and functions_ are set together, or library_ stays empty and problem_
 * holds the reason. The call methods therefore test loaded() before they touch the table. Messages
 * travel the other way through callDispatch, which hands the library gf_relayRawMessage in place
 * of the caller's procedure; a DispatchRelay on the stack carries that procedure, its context and
 * any exception between the two.
 */
#include "platform/simconnect/simconnect_library.h"

#include "platform/os/files.h"
#include "platform/simconnect/raw_messages.h"

namespace platform {
namespace {

// The layer passes its ids, types and constants to the library unchanged: they must be the
// library's values.
static_assert(SIMCONNECT_UNUSED == abi::SIMCONNECT_UNUSED);
// These checks run at compile time, so a constant changed on one side only stops the build instead
// of sending a wrong number to the library.
static_assert(SIMCONNECT_OBJECT_ID_USER == abi::SIMCONNECT_OBJECT_ID_USER);
static_assert(SIMCONNECT_GROUP_PRIORITY_HIGHEST == abi::SIMCONNECT_GROUP_PRIORITY_HIGHEST);
static_assert(SIMCONNECT_DATATYPE_INT32 == abi::SIMCONNECT_DATATYPE_INT32);
static_assert(SIMCONNECT_DATATYPE_INT64 == abi::SIMCONNECT_DATATYPE_INT64);
static_assert(SIMCONNECT_DATATYPE_FLOAT32 == abi::SIMCONNECT_DATATYPE_FLOAT32);
static_assert(SIMCONNECT_DATATYPE_FLOAT64 == abi::SIMCONNECT_DATATYPE_FLOAT64);
static_assert(SIMCONNECT_DATATYPE_STRING8 == abi::SIMCONNECT_DATATYPE_STRING8);
static_assert(SIMCONNECT_DATATYPE_STRING32 == abi::SIMCONNECT_DATATYPE_STRING32);
static_assert(SIMCONNECT_DATATYPE_STRING64 == abi::SIMCONNECT_DATATYPE_STRING64);
static_assert(SIMCONNECT_DATATYPE_STRING128 == abi::SIMCONNECT_DATATYPE_STRING128);
static_assert(SIMCONNECT_DATATYPE_STRING256 == abi::SIMCONNECT_DATATYPE_STRING256);
static_assert(SIMCONNECT_DATATYPE_STRING260 == abi::SIMCONNECT_DATATYPE_STRING260);
static_assert(SIMCONNECT_DATATYPE_STRINGV == abi::SIMCONNECT_DATATYPE_STRINGV);
static_assert(SIMCONNECT_PERIOD_NEVER == abi::SIMCONNECT_PERIOD_NEVER);
static_assert(SIMCONNECT_PERIOD_ONCE == abi::SIMCONNECT_PERIOD_ONCE);
static_assert(SIMCONNECT_PERIOD_VISUAL_FRAME == abi::SIMCONNECT_PERIOD_VISUAL_FRAME);
static_assert(SIMCONNECT_PERIOD_SIM_FRAME == abi::SIMCONNECT_PERIOD_SIM_FRAME);
static_assert(SIMCONNECT_PERIOD_SECOND == abi::SIMCONNECT_PERIOD_SECOND);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_USER == abi::SIMCONNECT_SIMOBJECT_TYPE_USER);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_ALL == abi::SIMCONNECT_SIMOBJECT_TYPE_ALL);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT == abi::SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER == abi::SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_BOAT == abi::SIMCONNECT_SIMOBJECT_TYPE_BOAT);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_GROUND == abi::SIMCONNECT_SIMOBJECT_TYPE_GROUND);
// The program's dispatch procedure tells the messages apart by the library's ids.
static_assert(SIMCONNECT_RECV_ID_EXCEPTION == abi::SIMCONNECT_RECV_ID_EXCEPTION);
static_assert(SIMCONNECT_RECV_ID_OPEN == abi::SIMCONNECT_RECV_ID_OPEN);
static_assert(SIMCONNECT_RECV_ID_QUIT == abi::SIMCONNECT_RECV_ID_QUIT);
static_assert(SIMCONNECT_RECV_ID_EVENT == abi::SIMCONNECT_RECV_ID_EVENT);
static_assert(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE == abi::SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
static_assert(SIMCONNECT_RECV_ID_EVENT_FILENAME == abi::SIMCONNECT_RECV_ID_EVENT_FILENAME);
static_assert(SIMCONNECT_RECV_ID_EVENT_FRAME == abi::SIMCONNECT_RECV_ID_EVENT_FRAME);
static_assert(SIMCONNECT_RECV_ID_SIMOBJECT_DATA == abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
static_assert(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE == abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE);
static_assert(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID == abi::SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
static_assert(SIMCONNECT_RECV_ID_CLIENT_DATA == abi::SIMCONNECT_RECV_ID_CLIENT_DATA);
static_assert(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID == abi::SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
static_assert(SIMCONNECT_EXCEPTION_VERSION_MISMATCH == abi::SIMCONNECT_EXCEPTION_VERSION_MISMATCH);
static_assert(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS == abi::SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS);
static_assert(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE == abi::SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE);
static_assert(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED == abi::SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
static_assert(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED == abi::SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED);
static_assert(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE ==
              abi::SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE);

// Looks `name` up in the library; false when it is missing.
template <typename Pointer>
bool lf_bind(const DynamicLibrary& library, const char* name, Pointer& out) {
    // The cast checks nothing: the signature comes solely from the type of `out`, so the field in
    // SimConnectFunctions must be declared exactly as the library exports the function, calling
    // convention included.
    out = reinterpret_cast<Pointer>(library.symbol(name));
    // A failed lookup has already overwritten `out` with null.
    return out != nullptr;
}

// Every function, or the name of the first one missing.
std::string lf_bindAll(const DynamicLibrary& library, abi::SimConnectFunctions& f) {
// The argument serves both as the field and as the end of the exported name: VURN_BIND(Open) looks
// up "SimConnect_Open" and stores it in f.Open. A field must therefore be spelled like its export.
// On a miss the macro returns from the enclosing function.
#define VURN_BIND(fn) \
    if (!lf_bind(library, "SimConnect_" #fn, f.fn)) return "SimConnect_" #fn
    // Binding stops at the first miss, so this order decides which name is reported, and the
    // fields after it are left unbound. A table is usable only when the result is empty.
    VURN_BIND(Open);
    VURN_BIND(Close);
    VURN_BIND(CallDispatch);
    VURN_BIND(GetLastSentPacketID);
    VURN_BIND(SubscribeToSystemEvent);
    VURN_BIND(UnsubscribeFromSystemEvent);
    VURN_BIND(AddToDataDefinition);
    VURN_BIND(ClearDataDefinition);
    VURN_BIND(MapClientEventToSimEvent);
    VURN_BIND(AddClientEventToNotificationGroup);
    VURN_BIND(SetNotificationGroupPriority);
    VURN_BIND(RequestDataOnSimObject);
    VURN_BIND(RequestDataOnSimObjectType);
    VURN_BIND(SetDataOnSimObject);
    VURN_BIND(TransmitClientEvent);
    VURN_BIND(AICreateNonATCAircraft);
    VURN_BIND(AIReleaseControl);
    VURN_BIND(AIRemoveObject);
    VURN_BIND(AISetAircraftFlightPlan);
#undef VURN_BIND
    // An empty name tells the constructor that the whole table is bound.
    return {};
}

}  // namespace

// Only builds paths; whether a library is there shows when the constructor tries to load it. With
// the program in C:\App, MSFS_SDK set to D:\SDK and MSFS2024_SDK unset, the result has four
// entries: C:\App\SimConnect.dll, D:\SDK\SimConnect SDK\lib\SimConnect.dll, then the same
// subfolder under the two default folders.
std::vector<std::filesystem::path> gf_simConnectLibraryCandidates(
    const std::filesystem::path& programFolder,
    const std::function<std::optional<std::string>(const char* name)>& environment) {
    namespace fs = std::filesystem;
    const fs::path inSdk = fs::path("SimConnect SDK") / "lib" / kSimConnectLibraryName;
    std::vector<fs::path> candidates;
    // Joined to an empty folder, the name would become a bare relative path that no longer points
    // beside the program.
    if (!programFolder.empty()) candidates.push_back(programFolder / kSimConnectLibraryName);
    // An unset variable and an empty one are both skipped; an empty one would otherwise yield a
    // path relative to the current folder.
    for (const char* variable : {"MSFS2024_SDK", "MSFS_SDK"})
        if (const auto folder = environment(variable); folder && !folder->empty())
            candidates.push_back(fs::path(*folder) / inSdk);
    // Added even when a variable already named the same folder; a repeated path only means a
    // second try at the same file.
    for (const char* folder : {"C:\\MSFS 2024 SDK", "C:\\MSFS SDK"}) candidates.push_back(fs::path(folder) / inSdk);
    return candidates;
}

// Takes the candidates in order and keeps the first complete one. An incomplete library does not
// end the search, so an old copy beside the program does not hide a newer one in an SDK folder.
SimConnectLibrary::SimConnectLibrary(const std::vector<std::filesystem::path>& candidates) {
    std::string lacking;
    for (const auto& candidate : candidates) {
        auto library = DynamicLibrary::load(candidate);
        // A candidate that does not load leaves no trace in the message; only one that loads but
        // lacks a function is reported by name.
        if (!library) continue;
        // A fresh table for each candidate keeps pointers into a rejected library from reaching
        // functions_.
        abi::SimConnectFunctions functions;
        const std::string missing = lf_bindAll(*library, functions);
        if (!missing.empty()) {
            // Only the first incomplete library is remembered, for example "C:\App\SimConnect.dll
            // lacks SimConnect_AIReleaseControl"; later ones do not replace it.
            if (lacking.empty()) lacking = gf_pathUtf8(candidate) + " lacks " + missing;
            continue;
        }
        // The pointers in functions_ lead into this library and are good only while it stays
        // loaded, so the object keeps both for its whole life.
        library_ = std::move(library);
        functions_ = functions;
        return;
    }
    // Reached only when no candidate was kept. library_ is still empty here, which makes loaded()
    // false and the call methods return E_FAIL.
    problem_ = lacking.empty()
                   ? std::string(kSimConnectLibraryName) +
                         " not found beside the program or in the simulator's SDK folder: no connection to the "
                         "simulator"
                   : "The simulator's library " + lacking + ": no connection to the simulator";
}

// Runs inside the library's CallDispatch, with `context` being the DispatchRelay that callDispatch
// passed in. Once a failure is stored, the remaining messages of that dispatch are dropped without
// reaching the program's procedure.
void VURN_SIMCONNECT_CALL gf_relayRawMessage(abi::SIMCONNECT_RECV* raw, abi::DWORD cbData, void* context) {
    auto& relay = *static_cast<DispatchRelay*>(context);
    if (raw == nullptr || relay.failure) return;
    // No exception may unwind through the library's frames: it is kept and thrown later.
    try {
        // The translation may yield no message, and then the procedure is not called. Otherwise it
        // is given the size of the layer's structure, not cbData, which measures the raw one. The
        // message is owned by this block, so the procedure must copy whatever it wants to keep.
        const auto message =
            gf_translateRawMessage(std::span(reinterpret_cast<const std::byte*>(raw), cbData));
        if (message) relay.proc(message.get(), message->dwSize, relay.context);
    } catch (...) {
        relay.failure = std::current_exception();
    }
}

// Without the library, *handle is left unwritten, so the caller must go by the result and not by
// the handle.
HRESULT SimConnectLibrary::open(HANDLE* handle, const char* name, void* hWnd, DWORD userEventWin32,
                                HANDLE eventHandle, DWORD configIndex) {
    if (!loaded()) return E_FAIL;
    return functions_.Open(handle, name, hWnd, userEventWin32, eventHandle, configIndex);
}

HRESULT SimConnectLibrary::close(HANDLE handle) {
    // The test must come before the table is used, because functions_ is filled only when a
    // library was kept. The methods below follow the same pattern.
    return loaded() ? functions_.Close(handle) : E_FAIL;
}

HRESULT SimConnectLibrary::callDispatch(HANDLE handle, DispatchProc proc, void* context) {
    // A null procedure is refused here because the relay calls it without checking.
    if (!loaded() || proc == nullptr) return E_FAIL;
    // A local is enough, as the library calls the procedure only while CallDispatch is running.
    DispatchRelay relay{proc, context, nullptr};
    const HRESULT result = functions_.CallDispatch(handle, gf_relayRawMessage, &relay);
    // By now the library's frames are gone and the exception can travel on to the caller. It takes
    // precedence over the library's own result, which is lost in that case.
    if (relay.failure) std::rethrow_exception(relay.failure);
    return result;
}

HRESULT SimConnectLibrary::getLastSentPacketId(HANDLE handle, DWORD* packetId) {
    return loaded() ? functions_.GetLastSentPacketID(handle, packetId) : E_FAIL;
}

HRESULT SimConnectLibrary::subscribeToSystemEvent(HANDLE handle, DWORD eventId, const char* name) {
    return loaded() ? functions_.SubscribeToSystemEvent(handle, eventId, name) : E_FAIL;
}

HRESULT SimConnectLibrary::unsubscribeFromSystemEvent(HANDLE handle, DWORD eventId) {
    return loaded() ? functions_.UnsubscribeFromSystemEvent(handle, eventId) : E_FAIL;
}

HRESULT SimConnectLibrary::addToDataDefinition(HANDLE handle, DWORD defineId, const char* datumName,
                                               const char* unitsName, SIMCONNECT_DATATYPE datumType, float epsilon,
                                               DWORD datumId) {
    return loaded() ? functions_.AddToDataDefinition(handle, defineId, datumName, unitsName, datumType, epsilon, datumId)
                    : E_FAIL;
}

HRESULT SimConnectLibrary::clearDataDefinition(HANDLE handle, DWORD defineId) {
    return loaded() ? functions_.ClearDataDefinition(handle, defineId) : E_FAIL;
}

HRESULT SimConnectLibrary::mapClientEventToSimEvent(HANDLE handle, DWORD eventId, const char* eventName) {
    return loaded() ? functions_.MapClientEventToSimEvent(handle, eventId, eventName) : E_FAIL;
}

HRESULT SimConnectLibrary::addClientEventToNotificationGroup(HANDLE handle, DWORD groupId, DWORD eventId,
                                                             bool maskable) {
    // The library takes an integer flag here, not a C++ bool.
    return loaded() ? functions_.AddClientEventToNotificationGroup(handle, groupId, eventId, maskable ? 1 : 0)
                    : E_FAIL;
}

HRESULT SimConnectLibrary::setNotificationGroupPriority(HANDLE handle, DWORD groupId, DWORD priority) {
    return loaded() ? functions_.SetNotificationGroupPriority(handle, groupId, priority) : E_FAIL;
}

HRESULT SimConnectLibrary::requestDataOnSimObject(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId,
                                                  SIMCONNECT_PERIOD period, DWORD flags, DWORD origin, DWORD interval,
                                                  DWORD limit) {
    return loaded() ? functions_.RequestDataOnSimObject(handle, requestId, defineId, objectId, period, flags, origin,
                                                        interval, limit)
                    : E_FAIL;
}

HRESULT SimConnectLibrary::requestDataOnSimObjectType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                                                      SIMCONNECT_SIMOBJECT_TYPE type) {
    return loaded() ? functions_.RequestDataOnSimObjectType(handle, requestId, defineId, radius_m, type) : E_FAIL;
}

HRESULT SimConnectLibrary::setDataOnSimObject(HANDLE handle, DWORD defineId, DWORD objectId, DWORD flags,
                                              DWORD arrayCount, DWORD unitSize, void* data) {
    // The buffer is passed on as it is, so arrayCount and unitSize must describe what the caller
    // really put into `data`.
    return loaded() ? functions_.SetDataOnSimObject(handle, defineId, objectId, flags, arrayCount, unitSize, data)
                    : E_FAIL;
}

HRESULT SimConnectLibrary::transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value,
                                               DWORD groupId, DWORD flags) {
    return loaded() ? functions_.TransmitClientEvent(handle, objectId, eventId, value, groupId, flags) : E_FAIL;
}

HRESULT SimConnectLibrary::aiCreateNonAtcAircraft(HANDLE handle, const char* title, const char* tailNumber,
                                                  const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) {
    if (!loaded()) return E_FAIL;
    // The fields are matched by position, so this list must follow the member order of the
    // library's structure: a swap of two doubles, such as pitch and bank, would still compile. The
    // braces do reject a narrowing conversion.
    const abi::SIMCONNECT_DATA_INITPOSITION raw{position.Latitude, position.Longitude, position.Altitude,
                                                position.Pitch,    position.Bank,      position.Heading,
                                                position.OnGround, position.Airspeed};
    return functions_.AICreateNonATCAircraft(handle, title, tailNumber, raw, requestId);
}

HRESULT SimConnectLibrary::aiReleaseControl(HANDLE handle, DWORD objectId, DWORD requestId) {
    return loaded() ? functions_.AIReleaseControl(handle, objectId, requestId) : E_FAIL;
}

HRESULT SimConnectLibrary::aiRemoveObject(HANDLE handle, DWORD objectId, DWORD requestId) {
    return loaded() ? functions_.AIRemoveObject(handle, objectId, requestId) : E_FAIL;
}

HRESULT SimConnectLibrary::aiSetAircraftFlightPlan(HANDLE handle, DWORD objectId, const char* path,
                                                   DWORD requestId) {
    return loaded() ? functions_.AISetAircraftFlightPlan(handle, objectId, path, requestId) : E_FAIL;
}

}  // namespace platform
