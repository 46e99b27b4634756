/*
 * Allocates SimConnect receive structures with shared ownership and fills in their common header
 * before the specific fields.
 */
#pragma once
// Building the messages the simulated simulator queues.
#include <memory>

#include "platform/simconnect/simconnect.h"

namespace platform {

// The size is taken from T, so T must be the complete structure that the id stands for; a base
// type would announce too few bytes.
template <typename T>
std::shared_ptr<T> gf_makeMessage(SIMCONNECT_RECV_ID id) {
    auto message = std::make_shared<T>();
    message->dwSize = sizeof(T);
    message->dwID = id;
    return message;
}

inline std::shared_ptr<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE> gf_makeAddRemove(DWORD eventId, DWORD objectId,
                                                                               SIMCONNECT_SIMOBJECT_TYPE type) {
    auto message = gf_makeMessage<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    message->uEventID = eventId;
    message->dwData = objectId;
    message->eObjType = type;
    return message;
}

}  // namespace platform
