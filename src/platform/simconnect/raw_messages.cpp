/*
 * Copies one raw message out of its byte buffer and rebuilds it as a newly allocated structure of
 * the layer. gf_translateRawMessage reads the common head, cuts the span to the bytes that may be
 * read and picks a builder by dwID. Builders with members of their own first copy the raw fixed
 * part, give null when bytes are missing, and then fill the layer's structure member by member.
 * The result owns its contents, so the raw buffer need not outlive the call.
 */
#include "platform/simconnect/raw_messages.h"

#include <algorithm>
#include <cstring>

#include "platform/simconnect/simconnect_abi.h"

namespace platform {
namespace {

using LayerMessage = std::shared_ptr<SIMCONNECT_RECV>;

// The raw bytes of one message, cut to what may be read.
struct RawBytes {
    // A view only: the buffer must stay alive while a builder runs.
    std::span<const std::byte> bytes;

    // The raw structure T from the start, when the message holds all of it.
    template <typename T>
    bool read(T& out) const {
        // The size is tested before anything is copied, so on false `out` is untouched. Bytes
        // beyond sizeof(T) are ignored. The copy goes through memcpy because the buffer need not
        // be aligned for T.
        if (bytes.size() < sizeof(T)) return false;
        std::memcpy(&out, bytes.data(), sizeof(T));
        return true;
    }
};

template <typename T>
std::shared_ptr<T> layerMessage(const abi::SIMCONNECT_RECV& head) {
    auto message = std::make_shared<T>();
    // The size is that of the layer's structure, not head.dwSize, as the raw layout may have
    // another length.
    message->dwSize = sizeof(T);
    message->dwVersion = head.dwVersion;
    message->dwID = head.dwID;
    return message;
}

// A char array of the raw message as a terminated string of the layer's array.
template <std::size_t N, std::size_t M>
void copyText(char (&to)[N], const char (&from)[M]) {
    static_assert(N >= 1 && M >= 1);
    // Without a terminator in the source the search ends at M, and one place of the target is kept
    // for the new terminator. With N = 4 and the text "ABCDEF", length is min(3, 6) = 3 and the
    // result is "ABC".
    const std::size_t length = std::min(N - 1, static_cast<std::size_t>(std::find(from, from + M, '\0') - from));
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// A template so that the event, add/remove, file name and frame structures share it; the latter
// three pass the `base` of their raw structure.
template <typename Layer>
void copyEvent(Layer& to, const abi::SIMCONNECT_RECV_EVENT& from) {
    to.uGroupID = from.uGroupID;
    to.uEventID = from.uEventID;
    to.dwData = from.dwData;
}

LayerMessage exceptionMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_EXCEPTION in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_EXCEPTION>(head);
    out->dwException = in.dwException;
    out->dwSendID = in.dwSendID;
    out->dwIndex = in.dwIndex;
    return out;
}

LayerMessage openMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_OPEN in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_OPEN>(head);
    copyText(out->szApplicationName, in.szApplicationName);
    out->dwApplicationVersionMajor = in.dwApplicationVersionMajor;
    out->dwApplicationVersionMinor = in.dwApplicationVersionMinor;
    out->dwApplicationBuildMajor = in.dwApplicationBuildMajor;
    out->dwApplicationBuildMinor = in.dwApplicationBuildMinor;
    out->dwSimConnectVersionMajor = in.dwSimConnectVersionMajor;
    out->dwSimConnectVersionMinor = in.dwSimConnectVersionMinor;
    out->dwSimConnectBuildMajor = in.dwSimConnectBuildMajor;
    out->dwSimConnectBuildMinor = in.dwSimConnectBuildMinor;
    return out;
}

LayerMessage eventMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_EVENT in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_EVENT>(head);
    copyEvent(*out, in);
    return out;
}

LayerMessage addRemoveMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(head);
    copyEvent(*out, in.base);
    // The number is carried over unchanged, so both enumerations must number the object types
    // alike.
    out->eObjType = static_cast<SIMCONNECT_SIMOBJECT_TYPE>(in.eObjType);
    return out;
}

LayerMessage fileNameMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_EVENT_FILENAME in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_EVENT_FILENAME>(head);
    copyEvent(*out, in.base);
    copyText(out->szFileName, in.szFileName);
    out->dwFlags = in.dwFlags;
    return out;
}

LayerMessage frameMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_EVENT_FRAME in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_EVENT_FRAME>(head);
    copyEvent(*out, in.base);
    out->fFrameRate = in.fFrameRate;
    out->fSimSpeed = in.fSimSpeed;
    return out;
}

LayerMessage assignedIdMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    abi::SIMCONNECT_RECV_ASSIGNED_OBJECT_ID in;
    if (!raw.read(in)) return nullptr;
    auto out = layerMessage<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(head);
    out->dwRequestID = in.dwRequestID;
    out->dwObjectID = in.dwObjectID;
    return out;
}

// A data answer: the fixed members up to dwData, then the definition's data to the end.
template <typename Layer>
LayerMessage dataMessage(const RawBytes& raw, const abi::SIMCONNECT_RECV& head) {
    // Only the part before the data is required, because the data can have any length; a message
    // that ends exactly at the offset gives an empty `data`.
    if (raw.bytes.size() < abi::kSimObjectDataOffset) return nullptr;
    // Zeroed because the copy below fills only the first kSimObjectDataOffset bytes.
    abi::SIMCONNECT_RECV_SIMOBJECT_DATA in{};
    std::memcpy(&in, raw.bytes.data(), abi::kSimObjectDataOffset);
    auto out = layerMessage<Layer>(head);
    out->dwRequestID = in.dwRequestID;
    out->dwObjectID = in.dwObjectID;
    out->dwDefineID = in.dwDefineID;
    out->dwFlags = in.dwFlags;
    out->dwentrynumber = in.dwentrynumber;
    out->dwoutof = in.dwoutof;
    out->dwDefineCount = in.dwDefineCount;
    // raw.bytes already ends at the message's own end, so bytes that follow it in the buffer
    // cannot get into the data.
    const auto data = raw.bytes.subspan(abi::kSimObjectDataOffset);
    out->data.assign(data.begin(), data.end());
    // layerMessage set the structure's own size, so 16 bytes of data give sizeof(Layer) + 16.
    out->dwSize += static_cast<DWORD>(out->data.size());
    return out;
}

LayerMessage bareMessage(const abi::SIMCONNECT_RECV& head) {
    auto out = std::make_shared<SIMCONNECT_RECV>();
    out->dwSize = sizeof(SIMCONNECT_RECV);
    out->dwVersion = head.dwVersion;
    out->dwID = head.dwID;
    return out;
}

}  // namespace

std::shared_ptr<SIMCONNECT_RECV> gf_translateRawMessage(std::span<const std::byte> bytes) {
    abi::SIMCONNECT_RECV head;
    if (bytes.size() < sizeof(head)) return nullptr;
    std::memcpy(&head, bytes.data(), sizeof(head));
    // A declared size too small for the head is refused before it is used to cut the span.
    // Otherwise the smaller size wins: 60 bytes handed over with a dwSize of 40 leave 40 to read.
    if (head.dwSize < sizeof(head)) return nullptr;
    // Neither past what was handed over nor past the message's own end.
    const RawBytes raw{bytes.first(std::min<std::size_t>(bytes.size(), head.dwSize))};
    switch (head.dwID) {
        case abi::SIMCONNECT_RECV_ID_EXCEPTION: return exceptionMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_OPEN: return openMessage(raw, head);
        // Nothing is read beyond the head, so this kind needs no further length check.
        case abi::SIMCONNECT_RECV_ID_QUIT: return layerMessage<SIMCONNECT_RECV_QUIT>(head);
        case abi::SIMCONNECT_RECV_ID_EVENT: return eventMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE: return addRemoveMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_EVENT_FILENAME: return fileNameMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_EVENT_FRAME: return frameMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID: return assignedIdMessage(raw, head);
        case abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA: return dataMessage<SIMCONNECT_RECV_SIMOBJECT_DATA>(raw, head);
        case abi::SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
            return dataMessage<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(raw, head);
        default: return bareMessage(head);
    }
}

}  // namespace platform
