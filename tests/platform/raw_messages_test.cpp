// The library's raw messages, made by hand byte by byte as the documentation lays them out,
// turned into the layer's messages; never read past the bytes handed over.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/simconnect/raw_messages.h"
#include "platform/simconnect/simconnect_library.h"

namespace {

using platform::gf_translateRawMessage;

// A raw message: DWORDs, floats, doubles and fixed char arrays in order, little-endian as on
// Windows. dwSize is the bytes written unless given.
class RawMessage {
public:
    // The first DWORD is a placeholder for dwSize, filled in by bytes() once the length is known.
    // Every message therefore holds at least the 12 header bytes.
    explicit RawMessage(DWORD id, DWORD version = 4) { dword(0).dword(version).dword(id); }

    RawMessage& dword(DWORD v) { return put(&v, sizeof v); }
    RawMessage& single(float v) { return put(&v, sizeof v); }
    RawMessage& real(double v) { return put(&v, sizeof v); }
    // Pads with zeros up to the field's width and cuts longer text. Text that fills the field
    // exactly gets no terminator, which the unterminated name test relies on.
    RawMessage& text(const std::string& s, std::size_t field) {
        std::vector<char> chars(field, '\0');
        std::memcpy(chars.data(), s.data(), std::min(field, s.size()));
        return put(chars.data(), field);
    }
    // dwSize as the message says, whatever was written.
    RawMessage& claimSize(DWORD size) {
        claimed_ = size;
        return *this;
    }

    // The bytes handed over: the first `count` (all by default), in a buffer of exactly that
    // size, so that a read beyond it is a fault the sanitizers see.
    std::vector<std::byte> bytes(std::size_t count = SIZE_MAX) const {
        // Works on a copy, so one message can be handed over several times with different cuts.
        std::vector<std::byte> out(bytes_);
        const DWORD size = claimed_ ? *claimed_ : static_cast<DWORD>(bytes_.size());
        // Written before the cut, so a shortened message still claims its full length: the
        // position answer cut to 39 bytes says 56.
        std::memcpy(out.data(), &size, sizeof size);
        // The smaller of the two keeps resize from growing the buffer with zeros that were never
        // part of the message.
        out.resize(std::min(count, out.size()));
        out.shrink_to_fit();
        return out;
    }

private:
    RawMessage& put(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::byte*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<std::byte> bytes_;
    // Empty means the true length is used; a value makes dwSize disagree with the bytes on
    // purpose.
    std::optional<DWORD> claimed_;
};

std::shared_ptr<SIMCONNECT_RECV> translate(const std::vector<std::byte>& bytes) {
    return gf_translateRawMessage(bytes);
}

// The cast is not checked: the caller must have made sure that the message is not null and is of
// kind T. The reference is good only while the shared pointer keeps the message alive.
template <typename T>
const T& as(const std::shared_ptr<SIMCONNECT_RECV>& message) {
    return *static_cast<const T*>(message.get());
}

// A data answer of two doubles (a position: 52.3, 4.76) for request 7, object 1001, definition 3.
RawMessage positionAnswer(DWORD id = SIMCONNECT_RECV_ID_SIMOBJECT_DATA, DWORD entry = 1, DWORD outOf = 1) {
    RawMessage m(id);
    // Seven DWORDs after the 12 header bytes make 40 fixed bytes, and the two doubles bring the
    // message to 56. The sizes in the cut and claimed cases below are counted from these.
    m.dword(7).dword(1001).dword(3).dword(0).dword(entry).dword(outOf).dword(2);
    m.real(52.3).real(4.76);
    return m;
}

// Copies instead of casting, since the data bytes need not be aligned for a double. Bytes left
// over after the last whole double are dropped.
std::vector<double> doublesOf(const SIMCONNECT_RECV_SIMOBJECT_DATA& data) {
    std::vector<double> out(data.bytes().size() / sizeof(double));
    std::memcpy(out.data(), data.bytes().data(), out.size() * sizeof(double));
    return out;
}

TEST(RawMessages, DataAnswerCarriesItsVariableTail) {
    const auto message = translate(positionAnswer().bytes());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->dwID, SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
    EXPECT_EQ(message->dwVersion, 4u);
    const auto& data = as<SIMCONNECT_RECV_SIMOBJECT_DATA>(message);
    EXPECT_EQ(data.dwRequestID, 7u);
    EXPECT_EQ(data.dwObjectID, 1001u);
    EXPECT_EQ(data.dwDefineID, 3u);
    EXPECT_EQ(data.dwentrynumber, 1u);
    EXPECT_EQ(data.dwoutof, 1u);
    EXPECT_EQ(data.dwDefineCount, 2u);
    EXPECT_EQ(doublesOf(data), (std::vector<double>{52.3, 4.76}));
    // The size is that of the layer's own struct plus the 16 data bytes, so it describes the
    // translated message and is not copied from the raw one.
    EXPECT_EQ(data.dwSize, sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) + 16);
}

// Both kinds of data answer are read through the same struct, so dwID is the one thing that tells
// them apart afterwards.
TEST(RawMessages, DataByTypeKeepsItsIdAndEntry) {
    const auto message = translate(positionAnswer(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, 2, 3).bytes());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->dwID, SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE);
    const auto& data = as<SIMCONNECT_RECV_SIMOBJECT_DATA>(message);
    EXPECT_EQ(data.dwentrynumber, 2u);
    EXPECT_EQ(data.dwoutof, 3u);
    EXPECT_EQ(doublesOf(data), (std::vector<double>{52.3, 4.76}));
}

// The data length is the smaller of the two sizes less the 40 fixed bytes: 56 gives 16, 50 gives
// 10, 48 gives 8 and 40 gives 0. A partly cut double is passed on as bytes, and an answer without
// data is still a message.
TEST(RawMessages, DataAnswerIsReadToTheShorterOfItsSizeAndTheBytesHandedOver) {
    struct Case {
        const char* name;
        DWORD claimedSize;
        std::size_t handedOver;
        std::size_t dataBytes;
    };
    const Case cases[] = {
        {"dwSize beyond the bytes handed over", 4000, 56, 16},
        {"dwSize beyond, the bytes cut in the second double", 4000, 50, 10},
        {"dwSize short of the bytes handed over", 48, 56, 8},
        {"no data at all", 40, 56, 0},
    };
    for (const Case& c : cases) {
        const auto message = translate(positionAnswer().claimSize(c.claimedSize).bytes(c.handedOver));
        ASSERT_TRUE(message) << c.name;
        EXPECT_EQ(as<SIMCONNECT_RECV_SIMOBJECT_DATA>(message).bytes().size(), c.dataBytes) << c.name;
    }
}

// A message is dropped when either the bytes handed over or its dwSize ends before the fixed
// members do. Several cases sit just under the limit: 11 of the 12 header bytes, 39 of the data
// answer's 40 and 23 of the exception's 24.
TEST(RawMessages, MessagesTooShortForTheirKindAreDropped) {
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    RawMessage exception(SIMCONNECT_RECV_ID_EXCEPTION);
    exception.dword(22).dword(77).dword(3);
    RawMessage addRemove(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    addRemove.dword(SIMCONNECT_UNUSED).dword(202).dword(1234).dword(SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    // Copying the exception before claiming a size leaves the shared one unchanged. The add/remove
    // event is 28 bytes, so 24 lose exactly its last DWORD, the object type; the frame event ends
    // after its first float, 4 bytes short.
    const Case cases[] = {
        {"no whole header", RawMessage(SIMCONNECT_RECV_ID_QUIT).bytes(11)},
        {"nothing", {}},
        {"dwSize shorter than the header", RawMessage(SIMCONNECT_RECV_ID_QUIT).claimSize(8).bytes()},
        {"data answer cut in its fixed members", positionAnswer().bytes(39)},
        {"data answer whose dwSize ends in its fixed members", positionAnswer().claimSize(36).bytes()},
        {"exception cut", exception.bytes(23)},
        {"exception whose dwSize is short", RawMessage(exception).claimSize(20).bytes()},
        {"add/remove event without its object type", addRemove.bytes(24)},
        {"open without its versions", RawMessage(SIMCONNECT_RECV_ID_OPEN).text("KittyHawk", 256).bytes()},
        {"frame without the simulation speed",
         RawMessage(SIMCONNECT_RECV_ID_EVENT_FRAME).dword(0).dword(204).dword(0).single(30).bytes()},
    };
    for (const Case& c : cases) EXPECT_FALSE(translate(c.bytes)) << c.name;
}

TEST(RawMessages, AddRemoveEventNamesTheObjectAndItsType) {
    RawMessage raw(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    raw.dword(SIMCONNECT_UNUSED).dword(203).dword(1234).dword(SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER);
    const auto message = translate(raw.bytes());
    ASSERT_TRUE(message);
    const auto& event = as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(message);
    EXPECT_EQ(event.dwID, SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    EXPECT_EQ(event.uGroupID, SIMCONNECT_UNUSED);
    EXPECT_EQ(event.uEventID, 203u);
    EXPECT_EQ(event.dwData, 1234u);
    EXPECT_EQ(event.eObjType, SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER);
    // Nothing variable follows this event, so its size is exactly the layer's struct.
    EXPECT_EQ(event.dwSize, sizeof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE));
}

TEST(RawMessages, ExceptionNamesTheFailedPacketAndParameter) {
    RawMessage raw(SIMCONNECT_RECV_ID_EXCEPTION);
    raw.dword(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED).dword(77).dword(3);
    const auto message = translate(raw.bytes());
    ASSERT_TRUE(message);
    const auto& exception = as<SIMCONNECT_RECV_EXCEPTION>(message);
    EXPECT_EQ(exception.dwException, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
    EXPECT_EQ(exception.dwSendID, 77u);
    EXPECT_EQ(exception.dwIndex, 3u);
}

RawMessage openMessage(const std::string& name) {
    RawMessage raw(SIMCONNECT_RECV_ID_OPEN);
    raw.text(name, 256);
    // Ten DWORDs follow the name: version major and minor, then build major and minor, first for
    // the application and then for SimConnect, and two more at the end.
    for (DWORD v : {11u, 0u, 282174u, 0u, 11u, 0u, 62651u, 3u, 0u, 0u}) raw.dword(v);
    return raw;
}

TEST(RawMessages, OpenCarriesTheSimulatorNameAndVersions) {
    const auto message = translate(openMessage("KittyHawk").bytes());
    ASSERT_TRUE(message);
    const auto& open = as<SIMCONNECT_RECV_OPEN>(message);
    EXPECT_STREQ(open.szApplicationName, "KittyHawk");
    EXPECT_EQ(open.dwApplicationVersionMajor, 11u);
    EXPECT_EQ(open.dwApplicationBuildMajor, 282174u);
    EXPECT_EQ(open.dwSimConnectVersionMajor, 11u);
    EXPECT_EQ(open.dwSimConnectBuildMajor, 62651u);
    EXPECT_EQ(open.dwSimConnectBuildMinor, 3u);
}

// The 256 letters fill the raw field with no zero in it. The translated name gives up its last
// char for the terminator, so 255 letters remain and reading it as a C string stops inside the
// field.
TEST(RawMessages, AnUnterminatedNameEndsAtTheLayersLastChar) {
    const auto message = translate(openMessage(std::string(256, 'A')).bytes());
    ASSERT_TRUE(message);
    EXPECT_EQ(std::string(as<SIMCONNECT_RECV_OPEN>(message).szApplicationName), std::string(255, 'A'));
}

TEST(RawMessages, QuitFrameFileNameAndAssignedIdComeThrough) {
    const auto quit = translate(RawMessage(SIMCONNECT_RECV_ID_QUIT).bytes());
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->dwID, SIMCONNECT_RECV_ID_QUIT);

    const auto frame = translate(
        RawMessage(SIMCONNECT_RECV_ID_EVENT_FRAME).dword(SIMCONNECT_UNUSED).dword(204).dword(0).single(29.5f).single(4).bytes());
    ASSERT_TRUE(frame);
    EXPECT_EQ(as<SIMCONNECT_RECV_EVENT_FRAME>(frame).uEventID, 204u);
    EXPECT_EQ(as<SIMCONNECT_RECV_EVENT_FRAME>(frame).fFrameRate, 29.5f);
    EXPECT_EQ(as<SIMCONNECT_RECV_EVENT_FRAME>(frame).fSimSpeed, 4.0f);

    RawMessage fileRaw(SIMCONNECT_RECV_ID_EVENT_FILENAME);
    // One more DWORD follows the 260 chars of the name; it is part of the message's fixed length,
    // though the test does not look at its value.
    fileRaw.dword(SIMCONNECT_UNUSED).dword(205).dword(0).text("flights\\EHAM.FLT", 260).dword(0);
    const auto file = translate(fileRaw.bytes());
    ASSERT_TRUE(file);
    EXPECT_EQ(as<SIMCONNECT_RECV_EVENT_FILENAME>(file).uEventID, 205u);
    EXPECT_STREQ(as<SIMCONNECT_RECV_EVENT_FILENAME>(file).szFileName, "flights\\EHAM.FLT");

    const auto assigned = translate(RawMessage(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID).dword(12).dword(1003).bytes());
    ASSERT_TRUE(assigned);
    EXPECT_EQ(as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(assigned).dwRequestID, 12u);
    EXPECT_EQ(as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(assigned).dwObjectID, 1003u);
}

// An id outside the translated kinds is not an error: the header comes through with its id, and
// the 12 bytes after it are left out. The size then covers the header alone, so a receiver is not
// led to expect data.
TEST(RawMessages, KindsTheProgramDoesNotReadComeThroughBare) {
    for (DWORD id : {16u, 27u, 31u, 4000u}) {
        const auto message = translate(RawMessage(id).dword(1).dword(2).dword(3).bytes());
        ASSERT_TRUE(message) << id;
        EXPECT_EQ(message->dwID, id);
        EXPECT_EQ(message->dwSize, sizeof(SIMCONNECT_RECV));
    }
}

// ---- The relay the library calls with each raw message

struct Received {
    // Filled together with the sizes, one entry for each message accepted, so the same index in
    // both belongs to the same message.
    std::vector<DWORD> ids;
    std::vector<DWORD> sizes;
    // The default of -1 can never equal a count of messages, so the procedure does not throw
    // unless a test asks for it.
    int throwAt = -1;  // the procedure throws on this message (0-based)
};

// The context pointer comes back untyped, so it must be the Received that was put into the relay.
// Just the id and size are copied out; the message itself is not kept.
void recordMessage(SIMCONNECT_RECV* message, DWORD size, void* context) {
    auto& received = *static_cast<Received*>(context);
    // Throws before recording, so the message that caused the exception leaves no entry.
    if (static_cast<int>(received.ids.size()) == received.throwAt) throw std::runtime_error("wrong simulator");
    received.ids.push_back(message->dwID);
    received.sizes.push_back(size);
}

// Takes the bytes by value because the callback wants a pointer to non-const. That buffer ends
// with this call, so nothing may hold on to the raw message afterwards.
void relay(platform::DispatchRelay& relay, std::vector<std::byte> bytes) {
    platform::gf_relayRawMessage(reinterpret_cast<platform::abi::SIMCONNECT_RECV*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()), &relay);
}

TEST(RawMessageRelay, HandsTheLayersMessagesToTheProgramAndDropsBrokenOnes) {
    Received received;
    platform::DispatchRelay r{recordMessage, &received, nullptr};
    relay(r, openMessage("SunRise").bytes());
    relay(r, positionAnswer().bytes(30));  // broken: dropped
    relay(r, positionAnswer().bytes());
    relay(r, RawMessage(SIMCONNECT_RECV_ID_QUIT).bytes());
    // A null message of size 0 must be ignored: it neither reaches the procedure nor counts as a
    // failure.
    platform::gf_relayRawMessage(nullptr, 0, &r);
    EXPECT_EQ(received.ids, (std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_SIMOBJECT_DATA,
                                                SIMCONNECT_RECV_ID_QUIT}));
    // Index 1 is the whole data answer, since the broken one before it left no entry. The size
    // handed to the procedure is that of the translated message, not the 56 raw bytes.
    EXPECT_EQ(received.sizes[1], sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) + 16);
    EXPECT_FALSE(r.failure);
}

// The exception must not travel out through the library's callback, so the relay stores it and
// returns normally. The caller can throw it again later, once the library's call is over.
TEST(RawMessageRelay, KeepsTheProceduresExceptionAndHandsOnNothingMore) {
    Received received;
    received.throwAt = 0;
    platform::DispatchRelay r{recordMessage, &received, nullptr};
    relay(r, openMessage("Other").bytes());
    relay(r, RawMessage(SIMCONNECT_RECV_ID_QUIT).bytes());
    ASSERT_TRUE(r.failure);
    // Rethrowing shows that the stored exception kept its own type.
    EXPECT_THROW(std::rethrow_exception(r.failure), std::runtime_error);
    EXPECT_TRUE(received.ids.empty());
}

}  // namespace
