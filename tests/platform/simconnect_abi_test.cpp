// The declared ids and structures of the simulator's library held to its SDK documentation.
//
// What the documentation says is transcribed here apart from the header, as the
// documentation's pages give it and in their order: each enumeration as the list of its
// member names (the pages give no values, so a member's value is its place in the list,
// counted from 0), each structure as its base and its members with their documented types.
// The ids, offsets and sizes are derived from these transcriptions, never typed from the
// header's reading, so a misreading of the header (such as an id counted without a member
// before it) shows here. The library itself cannot run on these machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/simconnect/simconnect_abi.h"

namespace {

namespace abi = platform::abi;

// ---- The documentation, transcribed

// The enumeration pages, in the order they list their members. Members after the last one
// written here come after it, so they change none of the values above them.
const std::vector<std::string_view> kDocumentedRecvIds = {
    "SIMCONNECT_RECV_ID_NULL",
    "SIMCONNECT_RECV_ID_EXCEPTION",
    "SIMCONNECT_RECV_ID_OPEN",
    "SIMCONNECT_RECV_ID_QUIT",
    "SIMCONNECT_RECV_ID_EVENT",
    "SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE",
    "SIMCONNECT_RECV_ID_EVENT_FILENAME",
    "SIMCONNECT_RECV_ID_EVENT_FRAME",
    "SIMCONNECT_RECV_ID_SIMOBJECT_DATA",
    "SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE",
    "SIMCONNECT_RECV_ID_WEATHER_OBSERVATION",
    "SIMCONNECT_RECV_ID_CLOUD_STATE",
    "SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID",
    "SIMCONNECT_RECV_ID_RESERVED_KEY",
    "SIMCONNECT_RECV_ID_CUSTOM_ACTION",
    "SIMCONNECT_RECV_ID_SYSTEM_STATE",
    "SIMCONNECT_RECV_ID_CLIENT_DATA",
    "SIMCONNECT_RECV_ID_EVENT_WEATHER_MODE",
    "SIMCONNECT_RECV_ID_AIRPORT_LIST",
    "SIMCONNECT_RECV_ID_VOR_LIST",
    "SIMCONNECT_RECV_ID_NDB_LIST",
    "SIMCONNECT_RECV_ID_WAYPOINT_LIST",
    "SIMCONNECT_RECV_ID_EVENT_MULTIPLAYER_SERVER_STARTED",
    "SIMCONNECT_RECV_ID_EVENT_MULTIPLAYER_CLIENT_STARTED",
    "SIMCONNECT_RECV_ID_EVENT_MULTIPLAYER_SESSION_ENDED",
    "SIMCONNECT_RECV_ID_EVENT_RACE_END",
    "SIMCONNECT_RECV_ID_EVENT_RACE_LAP",
    "SIMCONNECT_RECV_ID_PICK",
    "SIMCONNECT_RECV_ID_EVENT_EX1",
    "SIMCONNECT_RECV_ID_FACILITY_DATA",
    "SIMCONNECT_RECV_ID_FACILITY_DATA_END",
    "SIMCONNECT_RECV_ID_FACILITY_MINIMAL_LIST",
    "SIMCONNECT_RECV_ID_JETWAY_DATA",
};

// An exception's position is its expected value: UNRECOGNIZED_ID is 3, TOO_MANY_OBJECTS 11 and
// CREATE_OBJECT_FAILED 22. Members the header does not declare must stay in the list, because
// dropping one would lower the expected value of every member after it.
const std::vector<std::string_view> kDocumentedExceptions = {
    "SIMCONNECT_EXCEPTION_NONE",
    "SIMCONNECT_EXCEPTION_ERROR",
    "SIMCONNECT_EXCEPTION_SIZE_MISMATCH",
    "SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID",
    "SIMCONNECT_EXCEPTION_UNOPENED",
    "SIMCONNECT_EXCEPTION_VERSION_MISMATCH",
    "SIMCONNECT_EXCEPTION_TOO_MANY_GROUPS",
    "SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED",
    "SIMCONNECT_EXCEPTION_TOO_MANY_EVENT_NAMES",
    "SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE",
    "SIMCONNECT_EXCEPTION_TOO_MANY_MAPS",
    "SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS",
    "SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS",
    "SIMCONNECT_EXCEPTION_WEATHER_INVALID_PORT",
    "SIMCONNECT_EXCEPTION_WEATHER_INVALID_METAR",
    "SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_GET_OBSERVATION",
    "SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_CREATE_STATION",
    "SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_REMOVE_STATION",
    "SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE",
    "SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE",
    "SIMCONNECT_EXCEPTION_DATA_ERROR",
    "SIMCONNECT_EXCEPTION_INVALID_ARRAY",
    "SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED",
    "SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED",
    "SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE",
    "SIMCONNECT_EXCEPTION_ILLEGAL_OPERATION",
    "SIMCONNECT_EXCEPTION_ALREADY_SUBSCRIBED",
    "SIMCONNECT_EXCEPTION_INVALID_ENUM",
    "SIMCONNECT_EXCEPTION_DEFINITION_ERROR",
};

// The order runs along each row and then down, so FLOAT64 is 4, STRING8 is 5 and STRINGV is 11.
// Reformatting the columns is harmless as long as that reading order is kept.
const std::vector<std::string_view> kDocumentedDataTypes = {
    "SIMCONNECT_DATATYPE_INVALID",     "SIMCONNECT_DATATYPE_INT32",        "SIMCONNECT_DATATYPE_INT64",
    "SIMCONNECT_DATATYPE_FLOAT32",     "SIMCONNECT_DATATYPE_FLOAT64",      "SIMCONNECT_DATATYPE_STRING8",
    "SIMCONNECT_DATATYPE_STRING32",    "SIMCONNECT_DATATYPE_STRING64",     "SIMCONNECT_DATATYPE_STRING128",
    "SIMCONNECT_DATATYPE_STRING256",   "SIMCONNECT_DATATYPE_STRING260",    "SIMCONNECT_DATATYPE_STRINGV",
    "SIMCONNECT_DATATYPE_INITPOSITION", "SIMCONNECT_DATATYPE_MARKERSTATE", "SIMCONNECT_DATATYPE_WAYPOINT",
    "SIMCONNECT_DATATYPE_LATLONALT",   "SIMCONNECT_DATATYPE_XYZ",
};

// NEVER is 0 and SECOND is 4 by position.
const std::vector<std::string_view> kDocumentedPeriods = {
    "SIMCONNECT_PERIOD_NEVER",       "SIMCONNECT_PERIOD_ONCE",   "SIMCONNECT_PERIOD_VISUAL_FRAME",
    "SIMCONNECT_PERIOD_SIM_FRAME",   "SIMCONNECT_PERIOD_SECOND",
};

// As the 2020 simulator's page lists it; the 2024 page names USER_AIRCRAFT as a second name
// of USER (both 0) and goes on with the same members in the same order.
const std::vector<std::string_view> kDocumentedObjectTypes = {
    "SIMCONNECT_SIMOBJECT_TYPE_USER",       "SIMCONNECT_SIMOBJECT_TYPE_ALL",  "SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT",
    "SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER", "SIMCONNECT_SIMOBJECT_TYPE_BOAT", "SIMCONNECT_SIMOBJECT_TYPE_GROUND",
};

// Constants whose value a page states: "UNKNOWN_GROUP (which equals DWORD_MAX)", the user's
// aircraft as object 0, and the priorities' table.
struct DocumentedValue {
    // Must be spelled exactly as the constant in the header, since the test pairs the two by this
    // text.
    std::string_view name;
    abi::DWORD value;
};
// These constants belong to no transcribed enumeration, so their values cannot be derived from a
// position and are written out. A constant added to the test that reads this table needs a row
// here, or that test stops at it.
const DocumentedValue kDocumentedValues[] = {
    {"SIMCONNECT_UNUSED", 0xFFFFFFFFu},
    {"SIMCONNECT_OBJECT_ID_USER", 0},
    {"SIMCONNECT_GROUP_PRIORITY_HIGHEST", 1},
};

// The structure pages: each one's base ("" for none) and its members in the order of its
// syntax block, with their documented types; `count` is the length of a char array.
struct DocumentedMember {
    // The type is kept as text and turned into a width by typeWidth, so a type not used before
    // needs a width there too.
    std::string_view type;
    std::string_view name;
    // Multiplies the width of one element: char with 256 takes 256 bytes, while a member that
    // leaves it out takes the width of its type once.
    std::size_t count = 1;
};
// Holds only what the structure's own page adds. The members it takes over from its base are left
// out here and put in front by documentedLayout, so repeating them in the list would count them
// twice.
struct DocumentedStructure {
    std::string_view name;
    std::string_view base;
    std::vector<DocumentedMember> members;
};

// It sets where the file name structure ends: szFileName starts at 24, after the event's 24 bytes,
// so dwFlags falls at 284 and the whole is 288 bytes.
constexpr std::size_t kMaxPath = 260;  // Windows' MAX_PATH, the length the file name page gives

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid between calls. An empty member list is a complete entry, not a gap:
// such a structure has exactly the layout of its base.
const std::vector<DocumentedStructure>& documentedStructures() {
    static const std::vector<DocumentedStructure> pages = {
        {"SIMCONNECT_RECV", "", {{"DWORD", "dwSize"}, {"DWORD", "dwVersion"}, {"DWORD", "dwID"}}},
        {"SIMCONNECT_RECV_EXCEPTION",
         "SIMCONNECT_RECV",
         {{"DWORD", "dwException"}, {"DWORD", "dwSendID"}, {"DWORD", "dwIndex"}}},
        {"SIMCONNECT_RECV_OPEN",
         "SIMCONNECT_RECV",
         {{"char", "szApplicationName", 256},
          {"DWORD", "dwApplicationVersionMajor"},
          {"DWORD", "dwApplicationVersionMinor"},
          {"DWORD", "dwApplicationBuildMajor"},
          {"DWORD", "dwApplicationBuildMinor"},
          {"DWORD", "dwSimConnectVersionMajor"},
          {"DWORD", "dwSimConnectVersionMinor"},
          {"DWORD", "dwSimConnectBuildMajor"},
          {"DWORD", "dwSimConnectBuildMinor"},
          {"DWORD", "dwReserved1"},
          {"DWORD", "dwReserved2"}}},
        // "inherited by SIMCONNECT_RECV_QUIT, which does not add any new members"
        {"SIMCONNECT_RECV_QUIT", "SIMCONNECT_RECV", {}},
        {"SIMCONNECT_RECV_EVENT",
         "SIMCONNECT_RECV",
         {{"DWORD", "uGroupID"}, {"DWORD", "uEventID"}, {"DWORD", "dwData"}}},
        {"SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE",
         "SIMCONNECT_RECV_EVENT",
         {{"SIMCONNECT_SIMOBJECT_TYPE", "eObjType"}}},
        {"SIMCONNECT_RECV_EVENT_FILENAME",
         "SIMCONNECT_RECV_EVENT",
         {{"char", "szFileName", kMaxPath}, {"DWORD", "dwFlags"}}},
        {"SIMCONNECT_RECV_EVENT_FRAME", "SIMCONNECT_RECV_EVENT", {{"float", "fFrameRate"}, {"float", "fSimSpeed"}}},
        {"SIMCONNECT_RECV_ASSIGNED_OBJECT_ID",
         "SIMCONNECT_RECV",
         {{"DWORD", "dwRequestID"}, {"DWORD", "dwObjectID"}}},
        {"SIMCONNECT_RECV_SIMOBJECT_DATA",
         "SIMCONNECT_RECV",
         {{"DWORD", "dwRequestID"},
          {"DWORD", "dwObjectID"},
          {"DWORD", "dwDefineID"},
          {"DWORD", "dwFlags"},
          {"DWORD", "dwentrynumber"},
          {"DWORD", "dwoutof"},
          {"DWORD", "dwDefineCount"},
          {"DWORD", "dwData"}}},
        // "an identical structure to SIMCONNECT_RECV_SIMOBJECT_DATA"
        {"SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE", "SIMCONNECT_RECV_SIMOBJECT_DATA", {}},
        {"SIMCONNECT_DATA_INITPOSITION",
         "",
         {{"double", "Latitude"},
          {"double", "Longitude"},
          {"double", "Altitude"},
          {"double", "Pitch"},
          {"double", "Bank"},
          {"double", "Heading"},
          {"DWORD", "OnGround"},
          {"DWORD", "Airspeed"}}},
    };
    return pages;
}

// ---- Derived from the transcription

// Widths on Windows, 64-bit as 32-bit: DWORD and enumerations are 32 bits.
std::size_t typeWidth(std::string_view type) {
    // The enumeration is listed by name because the transcription holds only text, from which no
    // width could be taken.
    if (type == "DWORD" || type == "float" || type == "SIMCONNECT_SIMOBJECT_TYPE") return 4;
    if (type == "double") return 8;
    if (type == "char") return 1;
    // ADD_FAILURE marks the running test as failed without leaving the function, which a fatal
    // ASSERT could not do here because the function returns a value. The message names the type,
    // so an unknown one is reported at its cause and not only as wrong offsets further on.
    ADD_FAILURE() << "no width known for the documented type " << type;
    return 0;
}

// One member at its computed place, counted in bytes from the start of the outermost structure.
// Size covers the whole array, while alignment is the width of one element: szFileName has size
// 260 but alignment 1.
struct PlacedMember {
    std::string name;
    std::size_t offset;
    std::size_t size;
    std::size_t alignment;
};

// Matches the exact name and gives nullptr when no page has it. The pointer leads into the static
// table, so the caller does not own it and may keep it.
const DocumentedStructure* documentedStructure(std::string_view name) {
    for (const DocumentedStructure& s : documentedStructures())
        if (s.name == name) return &s;
    return nullptr;
}

// The base's members first (a derived structure begins with its base), then the structure's
// own, one after the other.
std::vector<PlacedMember> documentedLayout(std::string_view name) {
    // The layout is worked out from the transcription alone; nothing declared in the header enters
    // it, or the comparison would hold the header to itself.
    const DocumentedStructure* page = documentedStructure(name);
    // A name without a page fails the running test and gives an empty layout, so the caller goes
    // on with no members instead of a null page. This also catches a misspelt base, since bases
    // are looked up through the same call.
    if (page == nullptr) {
        ADD_FAILURE() << "no page transcribed for " << name;
        return {};
    }
    // The recursion ends at a structure whose base is "". For SIMCONNECT_RECV_EVENT_FRAME it goes
    // through SIMCONNECT_RECV_EVENT to SIMCONNECT_RECV, giving three members, then six, then
    // eight. The base's offsets need no shift because the base starts at 0.
    std::vector<PlacedMember> placed = page->base.empty() ? std::vector<PlacedMember>{} : documentedLayout(page->base);
    // The first own member follows directly on the base's last one. In SIMCONNECT_RECV_EVENT the
    // base ends with dwID at 8, 4 bytes wide, so uGroupID goes to 12.
    std::size_t offset = placed.empty() ? 0 : placed.back().offset + placed.back().size;
    for (const DocumentedMember& m : page->members) {
        const std::size_t width = typeWidth(m.type);
        // No padding is ever put between members, which matches the header's 1-byte packing. In
        // SIMCONNECT_RECV_OPEN szApplicationName is placed at 12 with 256 bytes, so
        // dwApplicationVersionMajor comes at 268.
        placed.push_back({std::string(m.name), offset, width * m.count, width});
        offset += width * m.count;
    }
    return placed;
}

// The size is where the last member ends, with no padding at the tail.
// SIMCONNECT_DATA_INITPOSITION has six doubles and two DWORDs, so 48 + 8 = 56 bytes;
// SIMCONNECT_RECV_OPEN comes to 12 + 256 + 40 = 308. An empty layout gives 0, which no declared
// structure can have as its sizeof.
std::size_t documentedSize(std::string_view name) {
    const std::vector<PlacedMember> placed = documentedLayout(name);
    return placed.empty() ? 0 : placed.back().offset + placed.back().size;
}

// Turns a name into the value its position stands for. A name that is not in the list gives
// nullopt and not a number, because 0 is itself the value of each list's first member and could
// not mark a miss.
std::optional<abi::DWORD> documentedPlace(const std::vector<std::string_view>& list, std::string_view name) {
    const auto at = std::find(list.begin(), list.end(), name);
    if (at == list.end()) return std::nullopt;
    return static_cast<abi::DWORD>(at - list.begin());
}

// ---- The header, as declared

struct DeclaredConstant {
    // The bare name without its namespace, so that it can be compared with the transcribed text.
    std::string_view name;
    abi::DWORD value;
};
// Takes name and value from one token, so the text looked up in the documentation cannot drift
// from the constant being read. For SIMCONNECT_RECV_ID_OPEN it gives that text and the value of
// abi::SIMCONNECT_RECV_ID_OPEN, which is expected to be 2.
#define VURN_DECLARED(c) DeclaredConstant{#c, abi::c}

// A member as the compiler laid it out from the header, the counterpart of PlacedMember. It needs
// no string of its own, because the path views a literal made by the macro.
struct DeclaredMember {
    std::string_view path;  // as written in the header: base members through `base`
    std::size_t offset;
    std::size_t size;
    // Keeps what follows the last dot: "base.base.dwSize" gives "dwSize". A path without a dot
    // works as well, because rfind then returns npos and npos + 1 wraps round to 0, so the whole
    // path is taken.
    std::string_view name() const { return path.substr(path.rfind('.') + 1); }
};
// Unlike DocumentedStructure it lists the base's members too, since the header holds the base as a
// member named base and each of its fields is reached through that path.
struct DeclaredStructure {
    std::string_view name;
    std::size_t size;
    std::vector<DeclaredMember> members;
};
// The size comes from sizeof on the real type, not from the listed members, so a member left out
// of the list cannot hide from the size check. The members pass through as variadic arguments and
// keep their order.
#define VURN_STRUCTURE(T, ...) DeclaredStructure{#T, sizeof(abi::T), {__VA_ARGS__}}
// The null pointer is never followed: sizeof does not evaluate its operand and only needs the type
// of the member. For an array member that gives the full length, such as 256 for
// szApplicationName. The path may contain dots, so offsetof counts from the start of the outer
// structure and includes the base's own offset.
#define VURN_MEMBER(T, path) DeclaredMember{#path, offsetof(abi::T, path), sizeof(static_cast<abi::T*>(nullptr)->path)}

// Every member of every declared structure, its base's members included.
const std::vector<DeclaredStructure>& declaredStructures() {
    // The order in each entry matters, because the layout test compares by index: the innermost
    // base's members first, then each level's own, as documentedLayout places them. C++ cannot
    // list a structure's members by itself, so a member added to the header has to be added here
    // by hand, and the size and member count checks show when that was forgotten.
    static const std::vector<DeclaredStructure> header = {
        VURN_STRUCTURE(SIMCONNECT_RECV, VURN_MEMBER(SIMCONNECT_RECV, dwSize), VURN_MEMBER(SIMCONNECT_RECV, dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV, dwID)),
        VURN_STRUCTURE(SIMCONNECT_RECV_EXCEPTION, VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, dwException),
                       VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, dwSendID),
                       VURN_MEMBER(SIMCONNECT_RECV_EXCEPTION, dwIndex)),
        VURN_STRUCTURE(SIMCONNECT_RECV_OPEN, VURN_MEMBER(SIMCONNECT_RECV_OPEN, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, base.dwVersion), VURN_MEMBER(SIMCONNECT_RECV_OPEN, base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, szApplicationName),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwApplicationVersionMajor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwApplicationVersionMinor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwApplicationBuildMajor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwApplicationBuildMinor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwSimConnectVersionMajor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwSimConnectVersionMinor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwSimConnectBuildMajor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwSimConnectBuildMinor),
                       VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwReserved1), VURN_MEMBER(SIMCONNECT_RECV_OPEN, dwReserved2)),
        VURN_STRUCTURE(SIMCONNECT_RECV_QUIT, VURN_MEMBER(SIMCONNECT_RECV_QUIT, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_QUIT, base.dwVersion), VURN_MEMBER(SIMCONNECT_RECV_QUIT, base.dwID)),
        VURN_STRUCTURE(SIMCONNECT_RECV_EVENT, VURN_MEMBER(SIMCONNECT_RECV_EVENT, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT, base.dwVersion), VURN_MEMBER(SIMCONNECT_RECV_EVENT, base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT, uGroupID), VURN_MEMBER(SIMCONNECT_RECV_EVENT, uEventID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT, dwData)),
        VURN_STRUCTURE(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE,
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.uGroupID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.uEventID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.dwData),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, eObjType)),
        VURN_STRUCTURE(SIMCONNECT_RECV_EVENT_FILENAME, VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.uGroupID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.uEventID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, base.dwData),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, szFileName),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FILENAME, dwFlags)),
        VURN_STRUCTURE(SIMCONNECT_RECV_EVENT_FRAME, VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.uGroupID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.uEventID),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, base.dwData),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, fFrameRate),
                       VURN_MEMBER(SIMCONNECT_RECV_EVENT_FRAME, fSimSpeed)),
        VURN_STRUCTURE(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, VURN_MEMBER(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwRequestID),
                       VURN_MEMBER(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwObjectID)),
        VURN_STRUCTURE(SIMCONNECT_RECV_SIMOBJECT_DATA, VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwRequestID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwObjectID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwFlags),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwentrynumber),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwoutof),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineCount),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA, dwData)),
        VURN_STRUCTURE(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE,
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.base.dwSize),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.base.dwVersion),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.base.dwID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwRequestID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwObjectID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwDefineID),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwFlags),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwentrynumber),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwoutof),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwDefineCount),
                       VURN_MEMBER(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwData)),
        VURN_STRUCTURE(SIMCONNECT_DATA_INITPOSITION, VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Latitude),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Longitude),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Altitude),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Pitch), VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Bank),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Heading),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, OnGround),
                       VURN_MEMBER(SIMCONNECT_DATA_INITPOSITION, Airspeed)),
    };
    return header;
}

#undef VURN_MEMBER
#undef VURN_STRUCTURE

// ---- The header held to the documentation

struct DocumentedEnumeration {
    const char* name;
    // A reference to one of the lists at namespace scope, which outlive the test, so no list is
    // copied.
    const std::vector<std::string_view>& members;
    // May be a selection of the documented members, but each one here must be found among them.
    std::vector<DeclaredConstant> declared;
};

// The header declares only some members of the longer enumerations, and the gaps are where a
// miscounted id would show. SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID must be 12 although the two
// members before it are not checked here, and SIMCONNECT_RECV_ID_EVENT_EX1 must be 28. The check
// runs one way: a documented member that is absent from the declared list is no failure.
TEST(SimConnectAbi, DeclaredIdsAndConstantsAreTheirPlaceInTheDocumentedEnumerations) {
    const DocumentedEnumeration enumerations[] = {
        {"SIMCONNECT_RECV_ID",
         kDocumentedRecvIds,
         {VURN_DECLARED(SIMCONNECT_RECV_ID_NULL), VURN_DECLARED(SIMCONNECT_RECV_ID_EXCEPTION),
          VURN_DECLARED(SIMCONNECT_RECV_ID_OPEN), VURN_DECLARED(SIMCONNECT_RECV_ID_QUIT),
          VURN_DECLARED(SIMCONNECT_RECV_ID_EVENT), VURN_DECLARED(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE),
          VURN_DECLARED(SIMCONNECT_RECV_ID_EVENT_FILENAME), VURN_DECLARED(SIMCONNECT_RECV_ID_EVENT_FRAME),
          VURN_DECLARED(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), VURN_DECLARED(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE),
          VURN_DECLARED(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID), VURN_DECLARED(SIMCONNECT_RECV_ID_CLIENT_DATA),
          VURN_DECLARED(SIMCONNECT_RECV_ID_EVENT_EX1)}},
        {"SIMCONNECT_EXCEPTION",
         kDocumentedExceptions,
         {VURN_DECLARED(SIMCONNECT_EXCEPTION_NONE), VURN_DECLARED(SIMCONNECT_EXCEPTION_ERROR),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID), VURN_DECLARED(SIMCONNECT_EXCEPTION_VERSION_MISMATCH),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED), VURN_DECLARED(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED),
          VURN_DECLARED(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE)}},
        {"SIMCONNECT_DATATYPE",
         kDocumentedDataTypes,
         {VURN_DECLARED(SIMCONNECT_DATATYPE_INVALID), VURN_DECLARED(SIMCONNECT_DATATYPE_INT32),
          VURN_DECLARED(SIMCONNECT_DATATYPE_INT64), VURN_DECLARED(SIMCONNECT_DATATYPE_FLOAT32),
          VURN_DECLARED(SIMCONNECT_DATATYPE_FLOAT64), VURN_DECLARED(SIMCONNECT_DATATYPE_STRING8),
          VURN_DECLARED(SIMCONNECT_DATATYPE_STRING32), VURN_DECLARED(SIMCONNECT_DATATYPE_STRING64),
          VURN_DECLARED(SIMCONNECT_DATATYPE_STRING128), VURN_DECLARED(SIMCONNECT_DATATYPE_STRING256),
          VURN_DECLARED(SIMCONNECT_DATATYPE_STRING260), VURN_DECLARED(SIMCONNECT_DATATYPE_STRINGV)}},
        {"SIMCONNECT_PERIOD",
         kDocumentedPeriods,
         {VURN_DECLARED(SIMCONNECT_PERIOD_NEVER), VURN_DECLARED(SIMCONNECT_PERIOD_ONCE),
          VURN_DECLARED(SIMCONNECT_PERIOD_VISUAL_FRAME), VURN_DECLARED(SIMCONNECT_PERIOD_SIM_FRAME),
          VURN_DECLARED(SIMCONNECT_PERIOD_SECOND)}},
        {"SIMCONNECT_SIMOBJECT_TYPE",
         kDocumentedObjectTypes,
         {VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_USER), VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_ALL),
          VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT), VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER),
          VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_BOAT), VURN_DECLARED(SIMCONNECT_SIMOBJECT_TYPE_GROUND)}},
    };
    for (const DocumentedEnumeration& e : enumerations) {
        for (const DeclaredConstant& c : e.declared) {
            const std::optional<abi::DWORD> place = documentedPlace(e.members, c.name);
            // Fatal, because the next line reads the optional. It ends the whole test, so the
            // constants after an unknown name are not checked in that run.
            ASSERT_TRUE(place.has_value()) << c.name << " is not a member of " << e.name << " as documented";
            // Not fatal, so one run reports each wrong value among the names it reaches. A whole
            // run of values off by one points to a member missed in the header or the
            // transcription.
            EXPECT_EQ(c.value, *place) << c.name << " (" << e.name << ")";
        }
    }
}

// Covers the constants whose value is stated outright, so the comparison is with a written number
// and not with a place in a list.
TEST(SimConnectAbi, DeclaredConstantsHaveTheirDocumentedValues) {
    const DeclaredConstant declared[] = {VURN_DECLARED(SIMCONNECT_UNUSED), VURN_DECLARED(SIMCONNECT_OBJECT_ID_USER),
                                         VURN_DECLARED(SIMCONNECT_GROUP_PRIORITY_HIGHEST)};
    for (const DeclaredConstant& c : declared) {
        // The search goes by name, so the rows of the table and of the declared list may stand in
        // different orders.
        const auto documented = std::find_if(std::begin(kDocumentedValues), std::end(kDocumentedValues),
                                             [&](const DocumentedValue& d) { return d.name == c.name; });
        // Guards the next line, which would otherwise read past the end of the table.
        ASSERT_NE(documented, std::end(kDocumentedValues)) << c.name;
        EXPECT_EQ(c.value, documented->value) << c.name;
    }
}

#undef VURN_DECLARED

TEST(SimConnectAbi, StructuresHaveTheDocumentedSizesAndOffsets) {
    // Together with the page lookup for each declared name below, equal counts mean that neither
    // side has a structure the other lacks, as long as no name stands twice. It is fatal because a
    // one-sided list makes the detailed comparison incomplete.
    ASSERT_EQ(declaredStructures().size(), documentedStructures().size()) << "a structure declared or documented only";
    for (const DeclaredStructure& declared : declaredStructures()) {
        // Adds the structure's name to each failure in this round, which the size and count checks
        // do not name themselves.
        SCOPED_TRACE(std::string(declared.name));
        const std::vector<PlacedMember> documented = documentedLayout(declared.name);
        // Compares the compiler's sizeof with the end of the last documented member. This also
        // catches padding after the last member, which the offsets alone would not show.
        EXPECT_EQ(declared.size, documentedSize(declared.name));
        // Must come before the loop and be fatal: the loop runs over the documented members and
        // uses the same index on the declared ones.
        ASSERT_EQ(declared.members.size(), documented.size()) << "members declared against members documented";
        for (std::size_t i = 0; i < documented.size(); ++i) {
            const DeclaredMember& member = declared.members[i];
            // Checking the name as well as the numbers catches two neighbours of the same width
            // that changed places. If dwRequestID and dwObjectID were swapped, the offsets 12 and
            // 16 and the sizes of 4 would still agree.
            EXPECT_EQ(member.name(), documented[i].name) << "member " << i << " in the documented order";
            EXPECT_EQ(member.offset, documented[i].offset) << member.path;
            EXPECT_EQ(member.size, documented[i].size) << member.path;
        }
    }
}

// The header declares the structures under 1-byte packing, as the library lays them out; the
// documented members all sit at offsets that are multiples of their width, so a compiler's
// natural alignment would give the same layout.
TEST(SimConnectAbi, DocumentedMembersSitAtTheirNaturalAlignment) {
    // Working from the transcription keeps the result independent of the header's packing. In
    // SIMCONNECT_DATA_INITPOSITION the doubles take 0 to 40 in steps of 8 and the two DWORDs 48
    // and 52. After the file name of 260 bytes dwFlags lands on 284, still a multiple of 4, which
    // an array of odd length would break.
    for (const DocumentedStructure& page : documentedStructures())
        for (const PlacedMember& m : documentedLayout(page.name))
            EXPECT_EQ(m.offset % m.alignment, 0u) << page.name << "::" << m.name;
}

// dwData marks where an answer's values begin and is not a header field before them. It comes
// after the 12 bytes of the base and seven DWORDs, so the data starts at 12 + 28 = 40, while the
// structure itself counts 44 bytes because it includes that first word.
TEST(SimConnectAbi, DataAnswersCarryTheirDataFromTheFirstDataWord) {
    // Stays 0 if no member is named dwData, and the comparison then fails because the base's
    // fields already fill the start of the structure.
    std::size_t dataOffset = 0;
    for (const PlacedMember& m : documentedLayout("SIMCONNECT_RECV_SIMOBJECT_DATA"))
        if (m.name == "dwData") dataOffset = m.offset;
    // The constant is held to the transcription and then to the compiler's own offset, so a
    // constant changed without the structure, or the other way round, shows up.
    EXPECT_EQ(abi::kSimObjectDataOffset, dataOffset);
    EXPECT_EQ(abi::kSimObjectDataOffset, offsetof(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwData));
}

// The other checks take these widths for granted, so a failure here explains failures there. The
// risk is on other platforms: long is 32 bits on Windows but 64 bits on 64-bit Linux, so a DWORD
// or HRESULT declared as long would double in width there.
TEST(SimConnectAbi, WindowsTypesHaveTheirWindowsWidths) {
    EXPECT_EQ(sizeof(abi::DWORD), 4u);
    EXPECT_EQ(sizeof(abi::HRESULT), 4u);
    EXPECT_EQ(sizeof(abi::BOOL), 4u);
    EXPECT_EQ(sizeof(float), 4u);
    EXPECT_EQ(sizeof(double), 8u);
    // offsetof is only guaranteed for standard-layout types, and the member table depends on it.
    // Holding the base as a first member keeps this property, which inheritance with data on both
    // levels would lose.
    EXPECT_TRUE((std::is_standard_layout_v<abi::SIMCONNECT_RECV_OPEN>));
    // Being trivially copyable is what allows a message to be copied to or from raw bytes with
    // memcpy.
    EXPECT_TRUE((std::is_trivially_copyable_v<abi::SIMCONNECT_RECV_SIMOBJECT_DATA>));
}

}  // namespace
