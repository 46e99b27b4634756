#pragma once
// The simulator's client library, SimConnect.dll, as its SDK documentation describes it: the
// functions the program calls (as function-pointer types, for loading them at run time), the
// messages it receives and the constants it uses. Written from the reference pages of the
// SimConnect API; no header of the SDK is used.
//
// Layout. The documentation gives each structure as C++ with DWORD, float, double and char
// array members, derived from SIMCONNECT_RECV (or SIMCONNECT_RECV_EVENT), and dwSize as
// "the total size of the returned structure". The SDK's header declares them under
// 1-byte packing (the library's managed wrapper likewise lays them out with Pack = 1). Every
// structure here has only 4- and 8-byte members at offsets that are multiples of their size
// (the char arrays are 256 and 260 bytes), so 1-byte packing and natural alignment give the
// same offsets; they are declared under 1-byte packing all the same, so that a structure
// added later lays out as the library's does. The documentation's base structure is the
// first member (`base`), which lays out as derivation does and keeps every structure
// standard-layout, so that offsetof is defined for the layout table test.
//
// Types. DWORD is 32 bits and HRESULT (a long) is 32 bits on Windows, also on 64-bit Windows;
// BOOL is a 32-bit int. The functions and the dispatch callback are __stdcall (which 64-bit
// Windows ignores: it has one calling convention).
#include <cstdint>

#ifdef _WIN32
#define VURN_SIMCONNECT_CALL __stdcall
#else
#define VURN_SIMCONNECT_CALL
#endif

namespace platform::abi {

using DWORD = std::uint32_t;
using HRESULT = std::int32_t;
using BOOL = std::int32_t;
using HANDLE = void*;

// ---- Constants

inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;  // DWORD_MAX
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;

// SIMCONNECT_RECV_ID: the enumeration counts from 0 in the documented order (the layout test
// holds these to its own transcription of the documentation's list: PICK, 27, comes before
// EVENT_EX1).
inline constexpr DWORD SIMCONNECT_RECV_ID_NULL = 0;
inline constexpr DWORD SIMCONNECT_RECV_ID_EXCEPTION = 1;
inline constexpr DWORD SIMCONNECT_RECV_ID_OPEN = 2;
inline constexpr DWORD SIMCONNECT_RECV_ID_QUIT = 3;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT = 4;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE = 5;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT_FILENAME = 6;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT_FRAME = 7;
inline constexpr DWORD SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8;
inline constexpr DWORD SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9;
inline constexpr DWORD SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12;
inline constexpr DWORD SIMCONNECT_RECV_ID_CLIENT_DATA = 16;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT_EX1 = 28;

// SIMCONNECT_EXCEPTION (counted from 0), the members the program tells apart.
inline constexpr DWORD SIMCONNECT_EXCEPTION_NONE = 0;
inline constexpr DWORD SIMCONNECT_EXCEPTION_ERROR = 1;
inline constexpr DWORD SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3;
inline constexpr DWORD SIMCONNECT_EXCEPTION_VERSION_MISMATCH = 5;
inline constexpr DWORD SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7;
inline constexpr DWORD SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS = 11;
inline constexpr DWORD SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE = 19;
inline constexpr DWORD SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED = 22;
inline constexpr DWORD SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED = 23;
inline constexpr DWORD SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE = 24;

// SIMCONNECT_DATATYPE (counted from 0).
inline constexpr DWORD SIMCONNECT_DATATYPE_INVALID = 0;
inline constexpr DWORD SIMCONNECT_DATATYPE_INT32 = 1;
inline constexpr DWORD SIMCONNECT_DATATYPE_INT64 = 2;
inline constexpr DWORD SIMCONNECT_DATATYPE_FLOAT32 = 3;
inline constexpr DWORD SIMCONNECT_DATATYPE_FLOAT64 = 4;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING8 = 5;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING32 = 6;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING64 = 7;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING128 = 8;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING256 = 9;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING260 = 10;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRINGV = 11;

// SIMCONNECT_PERIOD (counted from 0).
inline constexpr DWORD SIMCONNECT_PERIOD_NEVER = 0;
inline constexpr DWORD SIMCONNECT_PERIOD_ONCE = 1;
inline constexpr DWORD SIMCONNECT_PERIOD_VISUAL_FRAME = 2;
inline constexpr DWORD SIMCONNECT_PERIOD_SIM_FRAME = 3;
inline constexpr DWORD SIMCONNECT_PERIOD_SECOND = 4;

// SIMCONNECT_SIMOBJECT_TYPE (USER = 0, then counted on).
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_USER = 0;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_ALL = 1;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER = 3;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_BOAT = 4;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_GROUND = 5;

// ---- Structures

#pragma pack(push, 1)

struct SIMCONNECT_RECV {
    DWORD dwSize;     // of the whole message, the derived structure's members included
    DWORD dwVersion;  // of the server
    DWORD dwID;       // SIMCONNECT_RECV_ID_*
};

struct SIMCONNECT_RECV_EXCEPTION {
    SIMCONNECT_RECV base;
    DWORD dwException;
    DWORD dwSendID;  // the packet id of the call that failed (SimConnect_GetLastSentPacketID)
    DWORD dwIndex;   // the 1-based index of the offending parameter
};

struct SIMCONNECT_RECV_OPEN {
    SIMCONNECT_RECV base;
    char szApplicationName[256];
    DWORD dwApplicationVersionMajor;
    DWORD dwApplicationVersionMinor;
    DWORD dwApplicationBuildMajor;
    DWORD dwApplicationBuildMinor;
    DWORD dwSimConnectVersionMajor;
    DWORD dwSimConnectVersionMinor;
    DWORD dwSimConnectBuildMajor;
    DWORD dwSimConnectBuildMinor;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

struct SIMCONNECT_RECV_QUIT {
    SIMCONNECT_RECV base;
};

struct SIMCONNECT_RECV_EVENT {
    SIMCONNECT_RECV base;
    DWORD uGroupID;  // SIMCONNECT_UNUSED for an event outside a group
    DWORD uEventID;
    DWORD dwData;    // the object id for ObjectAdded/ObjectRemoved, 1/0 for Sim
};

struct SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE {
    SIMCONNECT_RECV_EVENT base;
    DWORD eObjType;  // SIMCONNECT_SIMOBJECT_TYPE_*
};

struct SIMCONNECT_RECV_EVENT_FILENAME {
    SIMCONNECT_RECV_EVENT base;
    char szFileName[260];  // MAX_PATH
    DWORD dwFlags;
};

struct SIMCONNECT_RECV_EVENT_FRAME {
    SIMCONNECT_RECV_EVENT base;
    float fFrameRate;
    float fSimSpeed;
};

struct SIMCONNECT_RECV_ASSIGNED_OBJECT_ID {
    SIMCONNECT_RECV base;
    DWORD dwRequestID;
    DWORD dwObjectID;
};

// The data of the request's definition begins at dwData and runs to dwSize: the structure's
// size counts its first DWORD only.
struct SIMCONNECT_RECV_SIMOBJECT_DATA {
    SIMCONNECT_RECV base;
    DWORD dwRequestID;
    DWORD dwObjectID;
    DWORD dwDefineID;
    DWORD dwFlags;
    DWORD dwentrynumber;  // 1-based
    DWORD dwoutof;
    DWORD dwDefineCount;
    DWORD dwData;
};

// Identical to SIMCONNECT_RECV_SIMOBJECT_DATA, under its own message id.
struct SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE {
    SIMCONNECT_RECV_SIMOBJECT_DATA base;
};

// Degrees, feet, knots; OnGround 1 or 0.
struct SIMCONNECT_DATA_INITPOSITION {
    double Latitude;
    double Longitude;
    double Altitude;
    double Pitch;
    double Bank;
    double Heading;
    DWORD OnGround;
    DWORD Airspeed;
};

#pragma pack(pop)

// Where the data of a data message begins.
inline constexpr DWORD kSimObjectDataOffset = 40;

// ---- Functions, as loaded by name from the library

using DispatchProc = void(VURN_SIMCONNECT_CALL*)(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

using PfnOpen = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE* phSimConnect, const char* szName, void* hWnd,
                                                DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex);
using PfnClose = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect);
using PfnCallDispatch = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DispatchProc pfcnDispatch,
                                                        void* pContext);
using PfnGetLastSentPacketID = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD* pdwSendID);
using PfnSubscribeToSystemEvent = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD EventID,
                                                                  const char* SystemEventName);
using PfnUnsubscribeFromSystemEvent = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD EventID);
using PfnAddToDataDefinition = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD DefineID,
                                                               const char* DatumName, const char* UnitsName,
                                                               DWORD DatumType, float fEpsilon, DWORD DatumID);
using PfnClearDataDefinition = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD DefineID);
using PfnMapClientEventToSimEvent = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD EventID,
                                                                    const char* EventName);
using PfnAddClientEventToNotificationGroup = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD GroupID,
                                                                             DWORD EventID, BOOL bMaskable);
using PfnSetNotificationGroupPriority = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD GroupID,
                                                                        DWORD uPriority);
using PfnRequestDataOnSimObject = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD RequestID,
                                                                  DWORD DefineID, DWORD ObjectID, DWORD Period,
                                                                  DWORD Flags, DWORD origin, DWORD interval,
                                                                  DWORD limit);
using PfnRequestDataOnSimObjectType = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD RequestID,
                                                                      DWORD DefineID, DWORD dwRadiusMeters,
                                                                      DWORD type);
using PfnSetDataOnSimObject = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID,
                                                              DWORD Flags, DWORD ArrayCount, DWORD cbUnitSize,
                                                              void* pDataSet);
using PfnTransmitClientEvent = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID,
                                                               DWORD dwData, DWORD GroupID, DWORD Flags);
using PfnAICreateNonATCAircraft = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, const char* szContainerTitle,
                                                                  const char* szTailNumber,
                                                                  SIMCONNECT_DATA_INITPOSITION InitPos,
                                                                  DWORD RequestID);
using PfnAIReleaseControl = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
using PfnAIRemoveObject = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
using PfnAISetAircraftFlightPlan = HRESULT(VURN_SIMCONNECT_CALL*)(HANDLE hSimConnect, DWORD ObjectID,
                                                                   const char* szFlightPlanPath, DWORD RequestID);

// Every function the program calls; all are needed.
struct SimConnectFunctions {
    PfnOpen Open = nullptr;
    PfnClose Close = nullptr;
    PfnCallDispatch CallDispatch = nullptr;
    PfnGetLastSentPacketID GetLastSentPacketID = nullptr;
    PfnSubscribeToSystemEvent SubscribeToSystemEvent = nullptr;
    PfnUnsubscribeFromSystemEvent UnsubscribeFromSystemEvent = nullptr;
    PfnAddToDataDefinition AddToDataDefinition = nullptr;
    PfnClearDataDefinition ClearDataDefinition = nullptr;
    PfnMapClientEventToSimEvent MapClientEventToSimEvent = nullptr;
    PfnAddClientEventToNotificationGroup AddClientEventToNotificationGroup = nullptr;
    PfnSetNotificationGroupPriority SetNotificationGroupPriority = nullptr;
    PfnRequestDataOnSimObject RequestDataOnSimObject = nullptr;
    PfnRequestDataOnSimObjectType RequestDataOnSimObjectType = nullptr;
    PfnSetDataOnSimObject SetDataOnSimObject = nullptr;
    PfnTransmitClientEvent TransmitClientEvent = nullptr;
    PfnAICreateNonATCAircraft AICreateNonATCAircraft = nullptr;
    PfnAIReleaseControl AIReleaseControl = nullptr;
    PfnAIRemoveObject AIRemoveObject = nullptr;
    PfnAISetAircraftFlightPlan AISetAircraftFlightPlan = nullptr;
};

}  // namespace platform::abi
