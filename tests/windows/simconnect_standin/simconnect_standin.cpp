// A stand-in of the simulator's client library, built as SimConnect.dll for the Windows tests
// of the library backend (run under Wine): it exports the functions the program calls, writes
// down each call with its arguments as they arrived, and dispatches a fixed series of raw
// messages laid out as the documentation gives them (simconnect_abi.h), some of them broken.
// StandIn_CallLog hands the test what was written down.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/simconnect/simconnect_abi.h"

using namespace platform::abi;

// extern "C" keeps C++ name mangling off the exports, so they can be found under their C names.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

// Filled by note and emptied by StandIn_CallLog. No lock guards it or g_inbox, so the calls have
// to come from one thread at a time.
std::string g_calls;  // one line a call
// Raw bytes of the messages waiting for the next SimConnect_CallDispatch, in the order they were
// queued.
std::vector<std::vector<unsigned char>> g_inbox;
// Only compared in known and not dereferenced, so any value other than null would do.
HANDLE const kHandle = reinterpret_cast<HANDLE>(0x5C);

void note(const std::string& line) { g_calls += line + "\n"; }

// %g keeps six significant digits and drops trailing zeros: 52.3 is written as 52.3, where
// std::to_string would give 52.300000. Expected log lines depend on this form.
std::string num(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Builds one message by appending fields in call order without padding, so the chain of calls is
// the layout. Nothing reaches the inbox until queue is called.
class Raw {
public:
    // The header is three DWORDs, 12 bytes: the size, left 0 until queue fills it in, a version of
    // 6 and the message id.
    explicit Raw(DWORD id) { dword(0).dword(6).dword(id); }
    Raw& dword(DWORD v) { return put(&v, sizeof v); }
    Raw& single(float v) { return put(&v, sizeof v); }
    Raw& real(double v) { return put(&v, sizeof v); }
    // A field of fixed width filled up with zeros. At most field - 1 characters are copied, so the
    // last byte stays zero and a long text is cut; field has to be at least 1.
    Raw& text(const char* s, std::size_t field) {
        std::vector<char> chars(field, '\0');
        std::strncpy(chars.data(), s, field - 1);
        return put(chars.data(), field);
    }
    // Queues the message; its dwSize as given (0: the bytes written), and only the first
    // `handed` bytes handed over (0: all).
    void queue(DWORD size = 0, std::size_t handed = 0) {
        // The size is written before the bytes are cut, so a shortened message still claims its
        // full length.
        const DWORD dwSize = size ? size : static_cast<DWORD>(bytes_.size());
        std::memcpy(bytes_.data(), &dwSize, sizeof dwSize);
        if (handed) bytes_.resize(handed);
        g_inbox.push_back(bytes_);
    }

private:
    Raw& put(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<unsigned char> bytes_;
};

// What a simulator sends after an open: who it is, an aircraft added, a data answer that
// claims more than it hands over, an exception, a message cut inside its header, a frame.
void queueAfterOpen() {
    // 12 bytes of header, 256 of name and ten DWORDs make 308 bytes.
    Raw open(SIMCONNECT_RECV_ID_OPEN);
    open.text("KittyHawk", 256);
    for (DWORD v : {11u, 0u, 282174u, 0u, 11u, 0u, 62651u, 3u, 0u, 0u}) open.dword(v);
    open.queue();
    Raw(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE).dword(SIMCONNECT_UNUSED).dword(202).dword(1234).dword(
        SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT).queue();
    // Seven DWORDs and two doubles after the header make 56 bytes, while queue(4096) claims 4096.
    // A reader that trusts dwSize would run past the end of the data.
    Raw data(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
    data.dword(7).dword(1234).dword(3).dword(0).dword(1).dword(1).dword(2).real(52.3).real(4.76);
    data.queue(4096);
    // 77 is the id that SimConnect_GetLastSentPacketID hands out, so the program can match this
    // exception to a call it made.
    Raw(SIMCONNECT_RECV_ID_EXCEPTION).dword(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED).dword(77).dword(3).queue();
    // Claims 12 bytes and hands over 8, which ends just before the id. A reader has to check the
    // length before it looks at the id.
    Raw(SIMCONNECT_RECV_ID_QUIT).queue(0, 8);
    // Comes after the broken messages, so a receiver that gives up at one of them would miss this
    // frame.
    Raw(SIMCONNECT_RECV_ID_EVENT_FRAME).dword(SIMCONNECT_UNUSED).dword(204).dword(0).single(30).single(1).queue();
}

bool known(HANDLE h) { return h == kHandle; }

}  // namespace

STANDIN_EXPORT HRESULT __stdcall SimConnect_Open(HANDLE* phSimConnect, const char* szName, void*, DWORD, HANDLE,
                                                 DWORD ConfigIndex) {
    note(std::string("Open ") + szName + " " + std::to_string(ConfigIndex));
    *phSimConnect = kHandle;
    // Only queued here; the program sees the messages at its next CallDispatch. A second open
    // before that queues the series twice.
    queueAfterOpen();
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_Close(HANDLE h) {
    note("Close");
    // 0x80004005 is E_FAIL. Closing leaves the inbox as it is, so messages not yet dispatched stay
    // queued.
    return known(h) ? 0 : static_cast<HRESULT>(0x80004005u);
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_CallDispatch(HANDLE h, DispatchProc proc, void* context) {
    // A foreign handle is turned away before the inbox is touched, and without a line in the log.
    if (!known(h)) return static_cast<HRESULT>(0x80004005u);
    // The inbox is taken over whole before the first callback. If a callback opens again, the new
    // messages go into the emptied g_inbox and wait for the next call instead of changing the list
    // being walked.
    const auto inbox = std::move(g_inbox);
    g_inbox.clear();
    for (const auto& message : inbox) {
        // The program gets a copy of exactly the bytes handed over.
        std::vector<unsigned char> copy(message);
        // The length passed is that of the bytes handed over, not dwSize: 56 for the data answer
        // that claims 4096. The pointer is good only during the callback, as the copy dies with
        // the pass.
        proc(reinterpret_cast<SIMCONNECT_RECV*>(copy.data()), static_cast<DWORD>(copy.size()), context);
    }
    // Written after the callbacks, so calls they make stand before this line. An empty inbox is
    // logged as CallDispatch 0.
    note("CallDispatch " + std::to_string(inbox.size()));
    return 0;
}

// Leaves no line in the log, so asking for the id does not disturb the expected list of calls.
STANDIN_EXPORT HRESULT __stdcall SimConnect_GetLastSentPacketID(HANDLE, DWORD* id) {
    *id = 77;
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_SubscribeToSystemEvent(HANDLE, DWORD EventID, const char* name) {
    note("SubscribeToSystemEvent " + std::to_string(EventID) + " " + name);
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_UnsubscribeFromSystemEvent(HANDLE, DWORD EventID) {
    note("UnsubscribeFromSystemEvent " + std::to_string(EventID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AddToDataDefinition(HANDLE, DWORD DefineID, const char* DatumName,
                                                                const char* UnitsName, DWORD DatumType,
                                                                float fEpsilon, DWORD DatumID) {
    // Name and unit are parted by a bar because both may contain blanks. A null unit is written as
    // nothing, so it looks the same as an empty one.
    note("AddToDataDefinition " + std::to_string(DefineID) + " " + DatumName + "|" + (UnitsName ? UnitsName : "") +
         " " + std::to_string(DatumType) + " " + num(fEpsilon) + " " + std::to_string(DatumID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_ClearDataDefinition(HANDLE, DWORD DefineID) {
    note("ClearDataDefinition " + std::to_string(DefineID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_MapClientEventToSimEvent(HANDLE, DWORD EventID, const char* EventName) {
    note("MapClientEventToSimEvent " + std::to_string(EventID) + " " + EventName);
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AddClientEventToNotificationGroup(HANDLE, DWORD GroupID, DWORD EventID,
                                                                              BOOL bMaskable) {
    note("AddClientEventToNotificationGroup " + std::to_string(GroupID) + " " + std::to_string(EventID) + " " +
         std::to_string(bMaskable));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_SetNotificationGroupPriority(HANDLE, DWORD GroupID, DWORD uPriority) {
    note("SetNotificationGroupPriority " + std::to_string(GroupID) + " " + std::to_string(uPriority));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_RequestDataOnSimObject(HANDLE, DWORD RequestID, DWORD DefineID,
                                                                   DWORD ObjectID, DWORD Period, DWORD Flags,
                                                                   DWORD origin, DWORD interval, DWORD limit) {
    // All eight numbers are written in parameter order, so swapped or shifted arguments show up in
    // the log.
    note("RequestDataOnSimObject " + std::to_string(RequestID) + " " + std::to_string(DefineID) + " " +
         std::to_string(ObjectID) + " " + std::to_string(Period) + " " + std::to_string(Flags) + " " +
         std::to_string(origin) + " " + std::to_string(interval) + " " + std::to_string(limit));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_RequestDataOnSimObjectType(HANDLE, DWORD RequestID, DWORD DefineID,
                                                                       DWORD dwRadiusMeters, DWORD type) {
    note("RequestDataOnSimObjectType " + std::to_string(RequestID) + " " + std::to_string(DefineID) + " " +
         std::to_string(dwRadiusMeters) + " " + std::to_string(type));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_SetDataOnSimObject(HANDLE, DWORD DefineID, DWORD ObjectID, DWORD Flags,
                                                               DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet) {
    double first = 0;
    // Only the first double of the data is logged. A unit smaller than 8 bytes is not read and
    // shows as 0, and memcpy makes no demand on the alignment of pDataSet.
    if (cbUnitSize >= sizeof first) std::memcpy(&first, pDataSet, sizeof first);
    note("SetDataOnSimObject " + std::to_string(DefineID) + " " + std::to_string(ObjectID) + " " +
         std::to_string(Flags) + " " + std::to_string(ArrayCount) + " " + std::to_string(cbUnitSize) + " " +
         num(first));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_TransmitClientEvent(HANDLE, DWORD ObjectID, DWORD EventID, DWORD dwData,
                                                                DWORD GroupID, DWORD Flags) {
    note("TransmitClientEvent " + std::to_string(ObjectID) + " " + std::to_string(EventID) + " " +
         std::to_string(dwData) + " " + std::to_string(GroupID) + " " + std::to_string(Flags));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AICreateNonATCAircraft(HANDLE, const char* szContainerTitle,
                                                                   const char* szTailNumber,
                                                                   SIMCONNECT_DATA_INITPOSITION p, DWORD RequestID) {
    // The position arrives by value, so the caller and this library need the same struct layout.
    // Writing out every field in turn makes a difference between them visible.
    note(std::string("AICreateNonATCAircraft ") + szContainerTitle + "|" + szTailNumber + " " + num(p.Latitude) +
         "," + num(p.Longitude) + "," + num(p.Altitude) + "," + num(p.Pitch) + "," + num(p.Bank) + "," +
         num(p.Heading) + "," + std::to_string(p.OnGround) + "," + std::to_string(p.Airspeed) + " " +
         std::to_string(RequestID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AIReleaseControl(HANDLE, DWORD ObjectID, DWORD RequestID) {
    note("AIReleaseControl " + std::to_string(ObjectID) + " " + std::to_string(RequestID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AIRemoveObject(HANDLE, DWORD ObjectID, DWORD RequestID) {
    note("AIRemoveObject " + std::to_string(ObjectID) + " " + std::to_string(RequestID));
    return 0;
}

STANDIN_EXPORT HRESULT __stdcall SimConnect_AISetAircraftFlightPlan(HANDLE, DWORD ObjectID,
                                                                    const char* szFlightPlanPath, DWORD RequestID) {
    note("AISetAircraftFlightPlan " + std::to_string(ObjectID) + " " + szFlightPlanPath + " " +
         std::to_string(RequestID));
    return 0;
}

// The calls written down so far, one a line; then forgotten.
STANDIN_EXPORT const char* __stdcall StandIn_CallLog() {
    // Static, so that the returned pointer stays good after the return; it holds until the next
    // call, which replaces the text.
    static std::string taken;
    taken = std::move(g_calls);
    // A moved-from string is valid but its content is unspecified, so it is emptied explicitly
    // before new lines are added.
    g_calls.clear();
    return taken.c_str();
}
