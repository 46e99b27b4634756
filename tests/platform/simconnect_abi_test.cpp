// The declared structures of the simulator's library held to the sizes and offsets its SDK
// documentation gives (every member a DWORD of 4 bytes, a float of 4, a double of 8, the
// application name 256 chars, the file name MAX_PATH = 260): a layout fault shows here,
// although the library itself cannot run on these machines.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/simconnect/simconnect_abi.h"

namespace {

namespace abi = platform::abi;

struct Member {
    const char* name;
    std::size_t offset;  // as declared
    std::size_t size;
    std::size_t documentedOffset;
    std::size_t documentedSize;
};

struct Layout {
    const char* structure;
    std::size_t size;
    std::size_t documentedSize;
    std::vector<Member> members;
};

#define VURN_MEMBER(T, m, offset, size) \
    Member { #m, offsetof(T, m), sizeof(static_cast<T*>(nullptr)->m), offset, size }

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> table = {
        {"SIMCONNECT_RECV", sizeof(abi::SIMCONNECT_RECV), 12,
         {VURN_MEMBER(abi::SIMCONNECT_RECV, dwSize, 0, 4), VURN_MEMBER(abi::SIMCONNECT_RECV, dwVersion, 4, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV, dwID, 8, 4)}},
        {"SIMCONNECT_RECV_EXCEPTION", sizeof(abi::SIMCONNECT_RECV_EXCEPTION), 24,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_EXCEPTION, base.dwSize, 0, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EXCEPTION, base.dwID, 8, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EXCEPTION, dwException, 12, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EXCEPTION, dwSendID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EXCEPTION, dwIndex, 20, 4)}},
        {"SIMCONNECT_RECV_OPEN", sizeof(abi::SIMCONNECT_RECV_OPEN), 308,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, base.dwID, 8, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, szApplicationName, 12, 256),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwApplicationVersionMajor, 268, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwApplicationVersionMinor, 272, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwApplicationBuildMajor, 276, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwApplicationBuildMinor, 280, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwSimConnectVersionMajor, 284, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwSimConnectVersionMinor, 288, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwSimConnectBuildMajor, 292, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwSimConnectBuildMinor, 296, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwReserved1, 300, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_OPEN, dwReserved2, 304, 4)}},
        {"SIMCONNECT_RECV_QUIT", sizeof(abi::SIMCONNECT_RECV_QUIT), 12,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_QUIT, base.dwID, 8, 4)}},
        {"SIMCONNECT_RECV_EVENT", sizeof(abi::SIMCONNECT_RECV_EVENT), 24,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT, base.dwID, 8, 4), VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT, uGroupID, 12, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT, uEventID, 16, 4), VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT, dwData, 20, 4)}},
        {"SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE", sizeof(abi::SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE), 28,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.uEventID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, base.dwData, 20, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, eObjType, 24, 4)}},
        {"SIMCONNECT_RECV_EVENT_FILENAME", sizeof(abi::SIMCONNECT_RECV_EVENT_FILENAME), 288,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FILENAME, base.uEventID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FILENAME, szFileName, 24, 260),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FILENAME, dwFlags, 284, 4)}},
        {"SIMCONNECT_RECV_EVENT_FRAME", sizeof(abi::SIMCONNECT_RECV_EVENT_FRAME), 32,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FRAME, base.uEventID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FRAME, fFrameRate, 24, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_EVENT_FRAME, fSimSpeed, 28, 4)}},
        {"SIMCONNECT_RECV_ASSIGNED_OBJECT_ID", sizeof(abi::SIMCONNECT_RECV_ASSIGNED_OBJECT_ID), 20,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwRequestID, 12, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwObjectID, 16, 4)}},
        {"SIMCONNECT_RECV_SIMOBJECT_DATA", sizeof(abi::SIMCONNECT_RECV_SIMOBJECT_DATA), 44,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, base.dwSize, 0, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwRequestID, 12, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwObjectID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineID, 20, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwFlags, 24, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwentrynumber, 28, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwoutof, 32, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineCount, 36, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwData, 40, 4)}},
        {"SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE", sizeof(abi::SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE), 44,
         {VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwObjectID, 16, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwentrynumber, 28, 4),
          VURN_MEMBER(abi::SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, base.dwData, 40, 4)}},
        {"SIMCONNECT_DATA_INITPOSITION", sizeof(abi::SIMCONNECT_DATA_INITPOSITION), 56,
         {VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Latitude, 0, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Longitude, 8, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Altitude, 16, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Pitch, 24, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Bank, 32, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Heading, 40, 8),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, OnGround, 48, 4),
          VURN_MEMBER(abi::SIMCONNECT_DATA_INITPOSITION, Airspeed, 52, 4)}},
    };
    return table;
}

#undef VURN_MEMBER

TEST(SimConnectAbi, StructuresHaveTheDocumentedSizesAndOffsets) {
    for (const Layout& layout : layouts()) {
        EXPECT_EQ(layout.size, layout.documentedSize) << layout.structure;
        for (const Member& m : layout.members) {
            EXPECT_EQ(m.offset, m.documentedOffset) << layout.structure << "::" << m.name;
            EXPECT_EQ(m.size, m.documentedSize) << layout.structure << "::" << m.name;
        }
    }
}

TEST(SimConnectAbi, DataAnswersCarryTheirDataFromTheFirstDataWord) {
    EXPECT_EQ(abi::kSimObjectDataOffset, offsetof(abi::SIMCONNECT_RECV_SIMOBJECT_DATA, dwData));
}

TEST(SimConnectAbi, WindowsTypesHaveTheirWindowsWidths) {
    EXPECT_EQ(sizeof(abi::DWORD), 4u);
    EXPECT_EQ(sizeof(abi::HRESULT), 4u);
    EXPECT_EQ(sizeof(abi::BOOL), 4u);
    EXPECT_EQ(sizeof(float), 4u);
    EXPECT_EQ(sizeof(double), 8u);
    EXPECT_TRUE((std::is_standard_layout_v<abi::SIMCONNECT_RECV_OPEN>));
    EXPECT_TRUE((std::is_trivially_copyable_v<abi::SIMCONNECT_RECV_SIMOBJECT_DATA>));
}

TEST(SimConnectAbi, EnumerationsCountFromZeroInTheDocumentedOrder) {
    struct Constant {
        const char* name;
        abi::DWORD value;
        abi::DWORD documented;
    };
    const Constant constants[] = {
        {"RECV_ID_EXCEPTION", abi::SIMCONNECT_RECV_ID_EXCEPTION, 1},
        {"RECV_ID_OPEN", abi::SIMCONNECT_RECV_ID_OPEN, 2},
        {"RECV_ID_QUIT", abi::SIMCONNECT_RECV_ID_QUIT, 3},
        {"RECV_ID_EVENT", abi::SIMCONNECT_RECV_ID_EVENT, 4},
        {"RECV_ID_EVENT_OBJECT_ADDREMOVE", abi::SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, 5},
        {"RECV_ID_EVENT_FILENAME", abi::SIMCONNECT_RECV_ID_EVENT_FILENAME, 6},
        {"RECV_ID_EVENT_FRAME", abi::SIMCONNECT_RECV_ID_EVENT_FRAME, 7},
        {"RECV_ID_SIMOBJECT_DATA", abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 8},
        {"RECV_ID_SIMOBJECT_DATA_BYTYPE", abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, 9},
        {"RECV_ID_ASSIGNED_OBJECT_ID", abi::SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID, 12},
        {"RECV_ID_CLIENT_DATA", abi::SIMCONNECT_RECV_ID_CLIENT_DATA, 16},
        {"RECV_ID_EVENT_EX1", abi::SIMCONNECT_RECV_ID_EVENT_EX1, 27},
        {"EXCEPTION_UNRECOGNIZED_ID", abi::SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3},
        {"EXCEPTION_VERSION_MISMATCH", abi::SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 5},
        {"EXCEPTION_TOO_MANY_OBJECTS", abi::SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, 11},
        {"EXCEPTION_INVALID_DATA_SIZE", abi::SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, 19},
        {"EXCEPTION_CREATE_OBJECT_FAILED", abi::SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 22},
        {"EXCEPTION_LOAD_FLIGHTPLAN_FAILED", abi::SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, 23},
        {"EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE", abi::SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, 24},
        {"DATATYPE_FLOAT64", abi::SIMCONNECT_DATATYPE_FLOAT64, 4},
        {"DATATYPE_STRING256", abi::SIMCONNECT_DATATYPE_STRING256, 9},
        {"PERIOD_SECOND", abi::SIMCONNECT_PERIOD_SECOND, 4},
        {"SIMOBJECT_TYPE_AIRCRAFT", abi::SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT, 2},
        {"UNUSED", abi::SIMCONNECT_UNUSED, 0xFFFFFFFFu},
    };
    for (const Constant& c : constants) EXPECT_EQ(c.value, c.documented) << c.name;
}

}  // namespace
